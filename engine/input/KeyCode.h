#pragma once

#include <string_view>

namespace eng {

/// The keys the game and a desktop player use. Names are the ones scripted input files and debug bindings
/// spell out ("Escape", "L", "Alpha1", "F8"); they compare case-insensitively. Keep kKeyNames in
/// KeyCode.cpp in the same order.
// clang-format off
enum class KeyCode {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Alpha0, Alpha1,
    Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Escape, Return, Space, Backspace, Tab,
    Delete, Insert, Home, End, PageUp, PageDown, UpArrow, DownArrow, LeftArrow, RightArrow, LeftShift,
    RightShift, LeftControl, RightControl, LeftAlt, RightAlt, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11,
    F12, Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadEnter, KeypadPlus, KeypadMinus, Minus, Equals, Comma, Period, Slash, Backslash, Semicolon, Quote,
    LeftBracket, RightBracket, BackQuote, Pause,
};
// clang-format on

/// Number of KeyCode values (for per-key tables).
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Pause) + 1;

/// The key's name as scripts write it ("Escape").
const char* ToString(KeyCode key);
/// Parses a key name, case-insensitively; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

} // namespace eng
