#pragma once

/// The names under which screens are opened.
struct ScreenNames {
    static constexpr const char* HOME = "ScreenHome";
    static constexpr const char* GAME = "ScreenGame";
    /// No scene opens it.
    static constexpr const char* END_GAME = "ScreenEndGame";
};
