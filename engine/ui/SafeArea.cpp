/*
 * Keeps one shared set of insets and turns it into a screen rectangle on demand. SetInsets raises
 * negative values to zero, and rect fits the stored insets to the screen size at each call, so
 * they survive a change of resolution. Parse only converts text; its result takes effect once
 * passed to SetInsets.
 */
#include "engine/ui/SafeArea.h"

#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace eng {

namespace {
SafeAreaInsets current;

// Fits two insets of one axis into the screen, keeping their proportion.
void Fit(float& a, float& b, float size) {
    // One pixel is held back: on a 100 pixel axis, insets of 150 and 50 have room 99, so k is
    // 0.495 and they become 74.25 and 24.75.
    float room = std::max(0.0f, size - 1.0f);
    if (a + b > room) {
        float k = a + b > 0.0f ? room / (a + b) : 0.0f;
        a *= k;
        b *= k;
    }
}
} // namespace

Rect SafeArea::rect() {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    SafeAreaInsets i = current;
    Fit(i.left, i.right, w);
    Fit(i.top, i.bottom, h);
    return {i.left, i.bottom, w - i.left - i.right, h - i.top - i.bottom};
}

SafeAreaInsets SafeArea::insets() {
    return current;
}

void SafeArea::SetInsets(const SafeAreaInsets& value) {
    current = {std::max(0.0f, value.left), std::max(0.0f, value.top), std::max(0.0f, value.right),
               std::max(0.0f, value.bottom)};
}

bool SafeArea::Parse(std::string_view text, SafeAreaInsets& out) {
    std::vector<float> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        float v = 0.0f;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // from_chars may stop early, so the end check rejects trailing text such as "12px". A
        // doubled or trailing comma leaves an empty part, which fails too.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v) ||
            v < 0.0f)
            return false;
        values.push_back(v);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != 4)
        return false;
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

void SafeArea::Reset() {
    current = {};
}

} // namespace eng
