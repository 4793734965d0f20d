/*
 * Turns content text into a Json value in three steps, so that one number too large for a double
 * does not cost the whole file. Scan walks the raw text first, refuses deep nesting and notes
 * where the oversized numbers stand. ParseContentJson then splices string markers over those
 * spots, hands the result to the JSON library and lets RestoreInfinities turn the markers into
 * infinities. Scan has to come first, since its depth limit also bounds the recursion of
 * RestoreInfinities.
 */
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace eng {

namespace {

// Overflowing numbers are swapped for these strings before parsing, and for infinities after it. A string
// in a content file cannot clash by accident: it would have to spell the NUL character as "\u0000".
constexpr std::string_view kPlusInf = "\"\\u0000overflow+\"";
constexpr std::string_view kMinusInf = "\"\\u0000overflow-\"";
// The length 10 counts the leading NUL and the nine characters after it; without it the
// constructor would stop at the NUL.
const std::string kPlusInfValue = std::string("\0overflow+", 10);
const std::string kMinusInfValue = std::string("\0overflow-", 10);

struct Overflow {
    size_t start = 0;
    size_t length = 0;
    bool negative = false;
};

std::string Where(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// One pass over the text outside strings: the nesting depth, and the numbers a double cannot hold.
bool Scan(std::string_view text, std::vector<Overflow>& overflows, std::string& error) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                error = Where(text, i) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            // A stray closing bracket must not wrap the unsigned depth; the parser reports it.
            if (depth > 0)
                --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = i;
            bool exponent = false;
            while (i < text.size() && IsNumberChar(text[i])) {
                exponent = exponent || text[i] == 'e' || text[i] == 'E';
                ++i;
            }
            size_t length = i - start;
            // Steps back onto the number's last character because the loop adds one; otherwise the
            // bracket after the 1 in [1] would go uncounted.
            --i;
            // Only a long number or one with an exponent can leave the range of a double.
            if (!exponent && length < 300)
                continue;
            std::string token(text.substr(start, length));
            errno = 0;
            char* end = nullptr;
            double value = std::strtod(token.c_str(), &end);
            // A token that strtod reads only in part, such as 1-2, is no number and stays for the
            // parser to refuse.
            if (end == token.c_str() + token.size() && std::isinf(value))
                overflows.push_back({start, length, value < 0});
        }
    }
    return true;
}

void RestoreInfinities(Json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == kPlusInfValue)
            j = std::numeric_limits<double>::infinity();
        else if (s == kMinusInfValue)
            j = -std::numeric_limits<double>::infinity();
        return;
    }
    if (j.is_array() || j.is_object())
        for (auto& e : j)
            RestoreInfinities(e);
}

std::string WithoutTag(std::string what) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    std::replace(what.begin(), what.end(), '\n', ' ');
    std::replace(what.begin(), what.end(), '\r', ' ');
    return what;
}

} // namespace

bool ParseContentJson(std::string_view text, Json& out, std::string& error) {
    std::vector<Overflow> overflows;
    if (!Scan(text, overflows, error))
        return false;
    std::string patched;
    if (!overflows.empty()) {
        patched.reserve(text.size() + overflows.size() * kPlusInf.size());
        size_t at = 0;
        // For [1,1e400] the overflow has start 3 and length 5: the first three characters are
        // copied, the marker follows, and at becomes 8, where the closing bracket waits.
        for (const Overflow& o : overflows) {
            patched.append(text.substr(at, o.start - at));
            patched.append(o.negative ? kMinusInf : kPlusInf);
            at = o.start + o.length;
        }
        patched.append(text.substr(at));
        // The view now points into patched, which therefore has to live until the parse is over.
        text = patched;
    }
    try {
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = WithoutTag(e.what());
        return false;
    }
    if (!overflows.empty())
        RestoreInfinities(out);
    return true;
}

} // namespace eng
