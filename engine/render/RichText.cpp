/*
 * Turns marked-up text into a flat list of text runs, line breaks and sprites, each carrying the
 * colour and size in force where it stands. The parser scans left to right and gathers plain
 * characters in a pending buffer; a recognised tag or break first flushes that buffer under the
 * old style, then changes the style or appends its own item. Colour, size and bold are tracked
 * separately, so tags of different kinds may overlap without being nested. A tag that is not
 * understood changes nothing and stays in the text.
 */
#include "engine/render/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};

// Names are lower case and compared exactly, so a caller lowers its input first, as the colour tag
// does.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"orange", {1, 0.5f, 0, 1}},
    {"purple", {0.63f, 0.13f, 0.94f, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"lightblue", {0.68f, 0.85f, 0.9f, 1}},
};

// Works byte by byte, so the result has the same length as the input and an offset found in one is
// valid in the other; Tag relies on that. The cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values, which is undefined.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // The size check keeps a lone quote from counting as both opening and closing. Unmatched or
    // mixed quotes are left in place.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

bool ParseFloat(std::string_view s, float& out) {
    s = Trim(s);
    if (s.empty())
        return false;
    // from_chars for float is not in every standard library yet; the strings here are short.
    std::string copy(s);
    // The view need not end in a null character, hence the copy for strtof. The whole string must
    // be consumed, so "12px" fails, and isfinite turns away "inf", "nan" and overflow. On failure
    // `out` may already have been overwritten.
    char* end = nullptr;
    out = std::strtof(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(out);
}

// Fails on empty input, trailing characters and values beyond int. from_chars takes a minus sign
// but no plus, so callers check for negative results themselves.
bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

struct Style {
    Color color;
    float size;
    int bold;
};

class Parser {
public:
    Parser(Color c, float s, bool b, bool r) : rich(r) { styles.push_back({c, s, b ? 1 : 0}); }

    std::vector<RichTextItem> Run(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            char ch = text[i];
            if (ch == '\n') {
                Break();
                ++i;
                continue;
            }
            // Dropped so that "\r\n" gives a single break, through its '\n'.
            if (ch == '\r') {
                ++i;
                continue;
            }
            // A backslash followed by the letter n, as two characters, also breaks the line, even
            // when tags are switched off.
            if (ch == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                Break();
                i += 2;
                continue;
            }
            if (rich && ch == '<') {
                size_t close = text.find('>', i + 1);
                // When Tag refuses, only the '<' is taken as text and scanning goes on right after
                // it. In "1 < 2 <b>x" the first try sees " 2 <b" and fails, yet the real tag is
                // still found at the second '<'.
                if (close != std::string_view::npos && Tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            pending += ch;
            ++i;
        }
        Flush();
        // The move empties the member, so a Parser serves for one Run.
        return std::move(items);
    }

private:
    const Style& Top() const { return styles.back(); }

    // Closes the current run. It must be called before any style change, since the pending text
    // takes the style in force at this moment.
    void Flush() {
        if (pending.empty())
            return;
        RichTextItem item;
        item.kind = RichTextItem::Kind::Text;
        item.text = std::move(pending);
        item.color = colorStack.empty() ? Top().color : colorStack.back();
        item.size = sizeStack.empty() ? Top().size : sizeStack.back();
        // The base bold (0 or 1) and the tag depth are added before the comparison, so closing
        // tags cannot switch off a bold base.
        item.bold = Top().bold + boldDepth > 0;
        // Runs in the same style merge, so "a<b></b>c" stays one run.
        if (!items.empty()) {
            RichTextItem& last = items.back();
            if (last.kind == RichTextItem::Kind::Text && last.color == item.color && last.size == item.size &&
                last.bold == item.bold) {
                last.text += item.text;
                // A moved-from string has an unspecified value, so it is cleared explicitly before
                // more text is gathered.
                pending.clear();
                return;
            }
        }
        items.push_back(std::move(item));
        pending.clear();
    }

    // The break item also keeps text on its two sides apart, because Flush merges only with the
    // last item.
    void Break() {
        Flush();
        RichTextItem item;
        item.kind = RichTextItem::Kind::LineBreak;
        item.size = sizeStack.empty() ? Top().size : sizeStack.back();
        item.color = colorStack.empty() ? Top().color : colorStack.back();
        items.push_back(std::move(item));
    }

    /// Applies the tag inside < >; false when it is not one we know (then it stays as text).
    bool Tag(std::string_view body) {
        std::string_view t = Trim(body);
        if (t.empty())
            return false;
        // Tag names and attribute names are matched on the lowered copy, while values are cut from
        // `t`, so a sprite name keeps its case.
        std::string lower = Lower(t);
        if (lower == "br" || lower == "br/" || lower == "br /") {
            Break();
            return true;
        }
        if (lower == "b") {
            Flush();
            ++boldDepth;
            return true;
        }
        // Bold is a depth, so after two opening tags one closing tag leaves the text bold. A
        // closing tag with nothing open is still swallowed, here and for colour and size.
        if (lower == "/b") {
            Flush();
            if (boldDepth > 0)
                --boldDepth;
            return true;
        }
        if (lower == "/color") {
            Flush();
            if (!colorStack.empty())
                colorStack.pop_back();
            return true;
        }
        if (lower == "/size") {
            Flush();
            if (!sizeStack.empty())
                sizeStack.pop_back();
            return true;
        }
        if (lower.rfind("color=", 0) == 0) {
            std::string_view value = Unquote(t.substr(6));
            Color c;
            if (!value.empty() && value[0] == '#') {
                std::string hex(value);
                // The length includes the '#'. Each digit is doubled: "#f80" becomes "#ff8800".
                if (hex.size() == 4 || hex.size() == 5) {
                    // #RGB and #RGBA short forms.
                    std::string longForm = "#";
                    for (size_t k = 1; k < hex.size(); ++k)
                        longForm += std::string(2, hex[k]);
                    hex = longForm;
                }
                if (!Color::FromHex(hex.c_str(), c))
                    return false;
            } else if (!NamedRichTextColor(Lower(value), c)) {
                return false;
            }
            // Reached only once the value has parsed; a refused tag returns earlier, leaving the
            // pending text and the stacks as they were.
            Flush();
            colorStack.push_back(c);
            return true;
        }
        if (lower.rfind("size=", 0) == 0) {
            std::string_view value = Unquote(t.substr(5));
            // Relative sizes start from the innermost open size, not from the base. With 20 in
            // force, "50%" gives 10, "+4" gives 24 and "-4" gives 16; a plain "30" gives 30
            // whatever was open.
            float base = sizeStack.empty() ? Top().size : sizeStack.back();
            float v = 0;
            float size = 0;
            if (!value.empty() && value.back() == '%') {
                if (!ParseFloat(value.substr(0, value.size() - 1), v))
                    return false;
                size = base * v / 100.0f;
            } else if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
                if (!ParseFloat(value.substr(1), v))
                    return false;
                size = base + (value[0] == '+' ? v : -v);
            } else {
                if (!ParseFloat(value, v))
                    return false;
                size = v;
            }
            // Catches relative results too: "-30" at size 20 would be -10, so that tag stays as
            // text.
            if (size <= 0.0f)
                return false;
            Flush();
            sizeStack.push_back(size);
            return true;
        }
        // Three forms are accepted: an index straight after '=', a "name=" attribute, or an
        // "index=" attribute. The name is looked for first, so the index attribute counts only
        // when there is no name.
        if (lower.rfind("sprite", 0) == 0) {
            std::string_view rest = Trim(t.substr(6));
            RichTextItem item;
            item.kind = RichTextItem::Kind::Sprite;
            if (!rest.empty() && rest[0] == '=') {
                int index = -1;
                if (!ParseInt(Unquote(rest.substr(1)), index) || index < 0)
                    return false;
                item.spriteIndex = index;
            } else {
                std::string restLower = Lower(rest);
                size_t at = restLower.find("name=");
                if (at == std::string::npos) {
                    size_t idx = restLower.find("index=");
                    if (idx == std::string::npos)
                        return false;
                    int index = -1;
                    if (!ParseInt(Unquote(rest.substr(idx + 6)), index) || index < 0)
                        return false;
                    item.spriteIndex = index;
                } else {
                    std::string_view name = Unquote(rest.substr(at + 5));
                    if (name.empty())
                        return false;
                    item.spriteName = std::string(name);
                }
            }
            // The item was filled in beforehand so that every refusal could return without
            // touching the output; from here on the tag is certain to be accepted.
            Flush();
            item.size = sizeStack.empty() ? Top().size : sizeStack.back();
            item.color = colorStack.empty() ? Top().color : colorStack.back();
            items.push_back(std::move(item));
            return true;
        }
        return false;
    }

    bool rich;
    // Holds just the base style given to the constructor; open tags live in the two stacks and the
    // bold depth below, which take precedence over it or add to it.
    std::vector<Style> styles;
    std::vector<Color> colorStack;
    std::vector<float> sizeStack;
    int boldDepth = 0;
    std::string pending;
    std::vector<RichTextItem> items;
};

} // namespace

// Leaves `out` untouched when the name is not in the table.
bool NamedRichTextColor(std::string_view name, Color& out) {
    for (const auto& n : kNamedColors)
        if (name == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

std::vector<RichTextItem> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold,
                                        bool rich) {
    return Parser(baseColor, baseSize, baseBold, rich).Run(text);
}

// Joins the text runs again; every break, however it was written, comes out as one '\n', and
// sprites leave nothing behind.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& item : ParseRichText(text, Color::White(), 1.0f)) {
        if (item.kind == RichTextItem::Kind::Text)
            out += item.text;
        if (item.kind == RichTextItem::Kind::LineBreak)
            out += '\n';
    }
    return out;
}

} // namespace eng
