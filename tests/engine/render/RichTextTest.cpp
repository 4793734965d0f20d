/*
 * Checks the rich text parser by flattening its items into one short string per input. Summary
 * writes the items in order, with Hex for the colours, and the table compares that string with the
 * expected one. What the string leaves out, such as alpha, has a test of its own. Stripping tags
 * to plain text is checked separately.
 */
#include "engine/render/RichText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace eng;

namespace {

// The shift drops the alpha byte, so 0x00FF0080 prints as "00FF00" and a half-transparent colour
// looks the same as an opaque one here.
std::string Hex(Color c) {
    std::uint32_t v = c.ToRGBA8();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", v >> 8);
    return buf;
}

/// One line per item: T[text|RRGGBB|size|b], S[index or name], BR.
std::string Summary(const std::vector<RichTextItem>& items) {
    std::ostringstream out;
    for (const auto& i : items) {
        if (!out.str().empty())
            out << ' ';
        switch (i.kind) {
        case RichTextItem::Kind::Text:
            // Sizes are rounded to whole numbers, so a fractional difference does not show in the
            // summary.
            out << "T[" << i.text << '|' << Hex(i.color) << '|' << std::lround(i.size) << (i.bold ? "|b" : "")
                << ']';
            break;
        case RichTextItem::Kind::Sprite:
            // A negative index means the tag gave a name instead.
            out << "S[" << (i.spriteIndex >= 0 ? std::to_string(i.spriteIndex) : i.spriteName) << ']';
            break;
        case RichTextItem::Kind::LineBreak:
            out << "BR";
            break;
        }
    }
    return out.str();
}

TEST(RichText, ParseTable) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each row starts from white at size 40, so "50%" gives 20 and "+10" gives 50. A closing tag
    // brings back the enclosing value, and neighbouring runs of equal style come out as one item,
    // as "a<b></b>b" shows. A typed backslash and n breaks the line just like a real newline, and
    // "\r\n" counts as one break.
    const Case cases[] = {
        {"plain", "T[plain|FFFFFF|40]"},
        // The level button's format, as the home screen fills it.
        {"<color=#F4E3C1>Lv</color>\n<size=75><color=#FFFFFF>01</color></size>",
         "T[Lv|F4E3C1|40] BR T[01|FFFFFF|75]"},
        {"<color=red>x</color>y", "T[x|FF0000|40] T[y|FFFFFF|40]"},
        {"<color=\"yellow\">x", "T[x|FFFF00|40]"},
        {"<color=#00FF0080>x", "T[x|00FF00|40]"},
        {"<color=#F00>x", "T[x|FF0000|40]"},
        {"<b>bold</b> not", "T[bold|FFFFFF|40|b] T[ not|FFFFFF|40]"},
        {"<B>up</B>", "T[up|FFFFFF|40|b]"},
        {"Get 200 <sprite=1>", "T[Get 200 |FFFFFF|40] S[1]"},
        {"<sprite=0> x3 Reward", "S[0] T[ x3 Reward|FFFFFF|40]"},
        {"<sprite name=\"coin\">", "S[coin]"},
        {"<sprite index=2>", "S[2]"},
        {"<size=50%>half</size><size=+10>more</size>", "T[half|FFFFFF|20] T[more|FFFFFF|50]"},
        {"<size=40>Get\n</size>200", "T[Get|FFFFFF|40] BR T[200|FFFFFF|40]"},
        {"a<br>b", "T[a|FFFFFF|40] BR T[b|FFFFFF|40]"},
        {"a\\nb", "T[a|FFFFFF|40] BR T[b|FFFFFF|40]"},
        {"a\r\nb", "T[a|FFFFFF|40] BR T[b|FFFFFF|40]"},
        {"<color=red><size=20>in</size>out</color>end", "T[in|FF0000|20] T[out|FF0000|40] T[end|FFFFFF|40]"},
        // Not ours, or malformed: kept as text.
        {"<unknown>tag", "T[<unknown>tag|FFFFFF|40]"},
        {"<color=nonsense>x", "T[<color=nonsense>x|FFFFFF|40]"},
        {"<sprite=x>", "T[<sprite=x>|FFFFFF|40]"},
        {"<size=-50>x", "T[<size=-50>x|FFFFFF|40]"},
        {"1 < 2 > 0", "T[1 < 2 > 0|FFFFFF|40]"},
        {"open <b", "T[open <b|FFFFFF|40]"},
        // A stray closing tag is dropped; an unclosed one runs to the end.
        {"</color>x</size></b>", "T[x|FFFFFF|40]"},
        {"<b>to the end", "T[to the end|FFFFFF|40|b]"},
        {"a<b></b>b", "T[ab|FFFFFF|40]"},
        {"", ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the printed input tells which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Summary(ParseRichText(c.text, Color::White(), 40.0f)), c.expected) << "input: " << c.text;
}

TEST(RichText, PlainModeKeepsTagsButBreaksLines) {
    EXPECT_EQ(Summary(ParseRichText("<b>x</b>\ny", Color::White(), 10.0f, false, false)),
              "T[<b>x</b>|FFFFFF|10] BR T[y|FFFFFF|10]");
}

TEST(RichText, AlphaOfColourTagIsKept) {
    auto items = ParseRichText("<color=#FF000080>x", Color::White(), 10.0f);
    ASSERT_EQ(items.size(), 1u);
    // 0x80 is 128 of 255, about 0.502. The tolerance is finer than one step of 1/255, so 127 or
    // 129 would fail.
    EXPECT_NEAR(items[0].color.a, 128.0f / 255.0f, 1e-3f);
}

TEST(RichText, StripLeavesTheVisibleText) {
    EXPECT_EQ(StripRichText("<color=red>Level data is null!!!</color>"), "Level data is null!!!");
    // The newline survives, but the sprite adds no text, which leaves the space before it at the
    // end.
    EXPECT_EQ(StripRichText("<size=40>Get\n</size>200 <sprite=1>"), "Get\n200 ");
}

} // namespace
