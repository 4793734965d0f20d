/*
 * Converts between hex text, float channels from 0 to 1 and a packed 32-bit value with red in the
 * top byte and alpha in the lowest.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
std::uint32_t Channel(float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
} // namespace

bool Color::FromHex(const char* text, Color& out) {
    // Each failure returns before `out` is written, so the caller's colour survives bad text.
    if (!text || text[0] != '#')
        return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8)
        return false;
    // Alpha stays 1 when only six digits follow the #.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(text[1 + i * 2]);
        int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits "80" give 8 * 16 + 0 = 128, stored as 128 / 255.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

std::uint32_t Color::ToRGBA8() const {
    return (Channel(r) << 24) | (Channel(g) << 16) | (Channel(b) << 8) | Channel(a);
}

} // namespace eng
