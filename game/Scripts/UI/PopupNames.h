/*
 * Fixed popup names shared by the code that compares them; the "Popup" prefix matters, because
 * QorController's event log tells popups from screens by it.
 */
#pragma once

/// The names under which popups are opened.
struct PopupNames {
    static constexpr const char* SETTINGS = "PopupSettings";
    static constexpr const char* PAUSE = "PopupPause";
    static constexpr const char* QUIT = "PopupQuit";
    static constexpr const char* REVIVE = "PopupRevive";
    static constexpr const char* WIN = "PopupWin";
    static constexpr const char* LOSE = "PopupLose";
    static constexpr const char* REWARD = "PopupReward";
    static constexpr const char* DISCONNECTED = "PopupNoInternet";
    static constexpr const char* RATE = "PopupRate";
};
