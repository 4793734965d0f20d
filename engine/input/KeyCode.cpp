/*
 * Maps key codes to names and back through one table indexed by the enum's numeric value. ToString
 * reads the table directly, while KeyCodeFromName scans it and then falls back to bare digits. The
 * static_assert catches a missing or extra name but not two swapped ones, so the table and the
 * enum have to be edited together.
 */
#include "engine/input/KeyCode.h"

#include <cctype>

namespace eng {

namespace {

// clang-format off
constexpr const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Alpha7", "Alpha8", "Alpha9", "Escape", "Return", "Space", "Backspace", "Tab", "Delete", "Insert",
    "Home", "End", "PageUp", "PageDown", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
    "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "F11", "F12", "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5",
    "Keypad6", "Keypad7", "Keypad8", "Keypad9", "KeypadEnter", "KeypadPlus", "KeypadMinus", "Minus",
    "Equals", "Comma", "Period", "Slash", "Backslash", "Semicolon", "Quote", "LeftBracket", "RightBracket",
    "BackQuote", "Pause",
};
// clang-format on
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeyCodeCount);

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The loop indexes both views with the same i, so the lengths must match first.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const char* ToString(KeyCode key) {
    int index = static_cast<int>(key);
    return index >= 0 && index < kKeyCodeCount ? kKeyNames[index] : "None";
}

// A bare digit matches no table entry, so "7" becomes Alpha0 + 7, which is Alpha7; this needs
// Alpha0 to Alpha9 to stay consecutive in the enum.
KeyCode KeyCodeFromName(std::string_view name) {
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (SameIgnoringCase(name, kKeyNames[i]))
            return static_cast<KeyCode>(i);
    // Digits on their own are the number-row keys, as a player would type them.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    return KeyCode::None;
}

} // namespace eng
