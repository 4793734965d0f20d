#pragma once

#include "engine/math/Rect.h"

#include <string_view>

namespace eng {

/// Insets of the safe area from each edge of the screen, in pixels.
struct SafeAreaInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool operator==(const SafeAreaInsets&) const = default;
};

/// The simulated safe area of the game screen: the part that no notch or rounded corner covers. Desktop
/// screens have none of those, so it is the whole screen (Screen::width x Screen::height, from the render
/// module) unless insets are given (the --safe-area L,T,R,B flag or the "safeArea" UI setting).
class SafeArea {
public:
    /// The safe rectangle in screen pixels, origin bottom-left (x, y, width, height). Insets larger than the
    /// screen are shrunk so at least one pixel stays safe each way.
    static Rect rect();
    static SafeAreaInsets insets();
    /// Negative insets become 0.
    static void SetInsets(const SafeAreaInsets& insets);

    /// Parses "L,T,R,B" (four non-negative numbers of pixels, separated by commas). False, leaving `out`
    /// alone, on any other text.
    static bool Parse(std::string_view text, SafeAreaInsets& out);

    /// No insets (tests).
    static void Reset();
};

} // namespace eng
