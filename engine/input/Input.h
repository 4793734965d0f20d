#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vec2.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace eng {

class Engine;

struct InputOptions {
    /// Off: only the first finger down is tracked until it lifts; later fingers stay ignored for their life.
    bool multiTouchEnabled = true;
    /// A scripted input file to play (the --input flag); empty for none.
    std::string scriptFile;
    /// Size of the game screen in pixels; the default window mapping flips y with its height.
    Vec2 screenSize{540.0f, 960.0f};
};

/// Resets input, applies the options and adds the snapshot to FramePhase::Input. Returns false when the
/// script file cannot be read or has bad lines (each reported in the log); the good lines still play.
bool InitInput(Engine& engine, const InputOptions& options);

/// The input facade: touches, keys and the mouse as of this frame's snapshot. Events arrive any time from
/// the app's event pump (FeedEvent), a script, or injection; the snapshot taken in FramePhase::Input turns
/// them into this frame's state, so every reader in a frame sees the same picture.
///
/// A press and a release that both arrive before one snapshot are spread over two frames (down in the first,
/// up in the next), so a quick tap or key press is never lost.
class Input {
public:
    /// The back key (Android's back button arrives as this key too).
    static constexpr KeyCode kBackKey = KeyCode::Escape;

    static int touchCount();
    /// Touch `index` (0 .. touchCount-1), oldest first. Out of range: an error line and a Canceled touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    /// True in the frame the key went down / while it is held / in the frame it was released.
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetBackKeyDown() { return GetKeyDown(kBackKey); }
    /// Some key went down this frame.
    static bool anyKeyDown();

    /// Mouse buttons: 0 left, 1 right, 2 middle.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    /// Game-screen pixels, origin bottom-left.
    static Vec2 mousePosition();

    // --- event sources ---------------------------------------------------------------------------------

    /// Takes one SDL event from the app's pump (mouse, touch, keyboard, focus); other events are ignored.
    static void FeedEvent(const SDL_Event& event);
    /// Maps window pixels (origin top-left, as the window reports them) to game-screen pixels (origin
    /// bottom-left). The app sets the render module's letterbox mapping; null restores the default y flip.
    static void SetWindowMapping(std::function<Vec2(Vec2)> mapping);
    /// The game screen's size in pixels, used by the default mapping.
    static void SetScreenSize(Vec2 size);
    /// Window pixels to game-screen pixels through the current mapping.
    static Vec2 WindowToScreen(Vec2 windowPixels);

    /// Plays a script file (replacing any script playing). False when unreadable or when a line is bad.
    static bool LoadScript(const std::string& path);
    /// The same from text; `source` names it in log lines.
    static bool LoadScriptText(std::string_view text, const std::string& source = "script");
    /// True while a script still has events to come.
    static bool scriptPlaying();

    /// Synthetic input in game-screen pixels (the auto-player, tests). Finger 0 is the mouse stand-in and
    /// drives the left mouse button too; fingers 1 and up are touch-screen fingers.
    static void InjectPointerDown(Vec2 position, int finger = 0);
    static void InjectPointerMove(Vec2 position, int finger = 0);
    static void InjectPointerUp(Vec2 position, int finger = 0);
    static void InjectPointerCancel(int finger = 0);
    static void InjectKey(KeyCode key, bool down);
    /// Every touch is canceled and every key and button released (the window lost focus).
    static void CancelAll();

    // --- a layer over the whole game that takes the touches ---------------------------------------------

    /// `held` is asked at every snapshot whether a layer drawn over the whole game (a full-screen
    /// advertisement, a modal system dialog) takes the touches; null: none does. While one does:
    /// - a finger that goes down belongs to the layer for its whole life, also after the layer has gone, so
    ///   the lift of the tap that closed it never reaches the game;
    /// - a finger the game already had is reported to the game once more as Canceled, then is the layer's;
    /// - the game's readers (touchCount, GetTouch, touches) see none of the layer's fingers, and the back
    ///   key does not go down for the game (GetKeyDown, GetBackKeyDown).
    /// The layer reads its fingers through capturedTouches(). The mouse buttons are not filtered.
    static void SetTouchCapture(std::function<bool()> held);
    /// The fingers that belong to the layer as of this frame's snapshot, oldest first.
    static const std::vector<Touch>& capturedTouches();
    /// A layer took the touches at this frame's snapshot.
    static bool touchesCaptured();

    /// Turns the events received since the last snapshot into this frame's state. Run by FramePhase::Input.
    static void Snapshot(long long frame);
    /// Forgets all state, events and the script (tests; InitInput calls it).
    static void Reset();
};

} // namespace eng
