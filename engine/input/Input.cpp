/*
 * Turns window events, injected pointers and keys, and scripted input into one stable input state
 * per frame. Feeding and injecting only append raw events to a queue; Snapshot, run by the
 * engine's input hook, applies them and builds the touch lists, key tables and mouse state that
 * the getters read until the next snapshot. An event that would hide a change the frame has yet to
 * show, such as a release in the frame of its press, is held back together with the later events
 * of its channel. The left mouse button also acts as a touch, so pointer code can read touches
 * alone. All state sits in one shared InputState, which InitInput resets before it installs the
 * hook.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace eng {

namespace {

constexpr int kMouseButtons = 3;

// Where a pointer comes from. The mouse is one source; each injected finger and each SDL finger is another.
using SourceId = std::uint64_t;
// The three ranges of sources cannot meet: injected finger 3 is 2^40 + 3, and an int finger number
// stays far below the 2^41 where SDL fingers start. Zero doubles as "no such finger" in
// SdlFingerSource, which is possible because a finger never gets it.
constexpr SourceId kMouseSource = 0;
constexpr SourceId kInjectedBase = 1ull << 40;
constexpr SourceId kSdlBase = 1ull << 41;

// Events of one channel keep their order: once one is held back for the next frame, the later ones wait too.
using ChannelId = std::uint64_t;
// The channel type sits in bits 60 and 61, above the source and key values, so or-ing a source or
// a key into it gives a distinct channel for each finger and each key.
constexpr ChannelId kMouseChannel = 1ull << 60;
constexpr ChannelId kKeyChannel = 2ull << 60;
constexpr ChannelId kPointerChannel = 3ull << 60;

// One queued input change. Positions are already in screen space here: they are mapped when the
// event is fed, so a later change of mapping does not move events that still wait in the queue.
struct RawEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        Key,
        MouseButton,
        MouseMove,
        CancelAll
    };
    Kind kind = Kind::PointerMove;
    SourceId source = 0;
    // The finger id to report if it is free; -1 takes the lowest free one.
    int preferredId = -1;
    Vec2 position;
    // False for cancels and for scripted releases without a position; the pointer then stays where
    // it last was.
    bool hasPosition = false;
    KeyCode key = KeyCode::None;
    int button = 0;
    bool down = false;
    /// Mouse events the system made up from a touch: they move the mouse, never a touch of their own.
    bool fromTouch = false;
};

// A touch from its press until the snapshot after its end. A finished touch stays in the list for
// one frame so that its last phase can be read and its finger id is not handed out again
// meanwhile.
struct TouchState {
    SourceId source = 0;
    // Press order, counted up from 1; it decides the order of the reported touches and which
    // finger survives when multi-touch is turned off.
    long long order = 0;
    Touch touch;
    // Where the touch stood when the current frame began; the frame's delta is measured from here.
    Vec2 frameStart;
    // Set only in the frame of the press. While it is set, an end or a cancel has to wait.
    bool began = false;
    bool finished = false;
    /// Multi-touch was off and another finger was already down: tracked only to swallow its events.
    bool ignored = false;
    /// Belongs to the layer that takes the touches (Input::SetTouchCapture), for the rest of its life.
    bool captured = false;
    /// Was the game's when the layer took it: the game still has to see it canceled.
    bool cancelForGame = false;
};

// Key state indexed by KeyCode. The held flags last from press to release, while the down and up
// flags mark a change in the current frame and are cleared by the next snapshot.
struct ButtonTable {
    std::array<bool, kKeyCodeCount> held{};
    std::array<bool, kKeyCodeCount> down{};
    std::array<bool, kKeyCodeCount> up{};
};

struct InputState {
    // Events fed since the last snapshot, behind those it held back.
    std::vector<RawEvent> queue;
    std::vector<TouchState> touchStates;
    // What the game sees. It is rebuilt by each snapshot and otherwise changed only when
    // multi-touch is switched off.
    std::vector<Touch> reported;
    std::vector<Touch> captured;
    bool capturing = false;
    long long nextOrder = 1;
    bool multiTouch = true;

    ButtonTable keys;
    std::array<bool, kMouseButtons> mouseHeld{};
    std::array<bool, kMouseButtons> mouseDown{};
    std::array<bool, kMouseButtons> mouseUp{};
    Vec2 mouse;

    Vec2 screenSize{540.0f, 960.0f};
    std::function<Vec2(Vec2)> mapping;

    // Maps an SDL device and finger pair to the source made for its current press.
    std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, SourceId>> sdlFingers;
    SourceId nextSdlSource = kSdlBase;

    InputScript script;
    bool scriptLoaded = false;

    // Number of the latest InitInput call. Hooks compare it with the number they captured, which
    // silences the ones installed earlier.
    int generation = 0;
};

// The one input state, built on first use. Nothing here locks, so input calls belong on one
// thread.
InputState& S() {
    static InputState state;
    return state;
}

/// Asked at every snapshot; kept apart from the state, since it belongs to whoever draws the layer, not to
/// the input of one run (Reset keeps it).
std::function<bool()>& CaptureQuery() {
    static std::function<bool()> query;
    return query;
}

// Index 0 is refused along with values outside the tables. ApplyKey indexes the tables unchecked,
// so injected keys have to pass this test before they are queued.
bool ValidKey(KeyCode key) {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeyCodeCount;
}
bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtons;
}

// The pointer is good only until touchStates grows or shrinks, so don't keep it across a press or
// a snapshot.
TouchState* FindTouch(SourceId source) {
    for (auto& t : S().touchStates)
        if (t.source == source)
            return &t;
    return nullptr;
}

// Finished and ignored touches count too, so an id stays taken until its touch has been erased.
bool IdInUse(int id) {
    for (auto& t : S().touchStates)
        if (t.touch.fingerId == id)
            return true;
    return false;
}

// With ids 0 and 2 in use, a preferred id of 2 is refused and the search returns 1.
int AssignFingerId(int preferred) {
    if (preferred >= 0 && !IdInUse(preferred))
        return preferred;
    int id = 0;
    while (IdInUse(id))
        ++id;
    return id;
}

bool TrackedTouchActive() {
    for (auto& t : S().touchStates)
        if (!t.ignored && !t.finished)
            return true;
    return false;
}

bool TrackedTouchFinishedThisFrame() {
    for (auto& t : S().touchStates)
        if (!t.ignored && t.finished)
            return true;
    return false;
}

// The mouse's touch shares the channel of the mouse buttons and moves. A held-back click therefore
// also holds back the motion after it, and the pointer cannot run ahead of its own press or
// release.
ChannelId ChannelOf(const RawEvent& e) {
    switch (e.kind) {
    case RawEvent::Kind::MouseButton:
    case RawEvent::Kind::MouseMove:
        return kMouseChannel;
    case RawEvent::Kind::Key:
        return kKeyChannel | static_cast<ChannelId>(e.key);
    case RawEvent::Kind::CancelAll:
        return 0;
    default:
        return e.source == kMouseSource ? kMouseChannel : (kPointerChannel | e.source);
    }
}

// Each Apply* returns false when the event must wait for the next frame (it would undo, within one frame,
// something that frame has not shown yet).

bool ApplyPointerDown(const RawEvent& e) {
    // Starts a touch, or only moves it when its source is already down. If the source's last touch
    // ended in this frame, the press waits until the next snapshot has erased that touch;
    // otherwise the end would never be shown.
    InputState& s = S();
    if (TouchState* t = FindTouch(e.source)) {
        if (t->finished)
            return false;
        t->touch.position = e.position;
        return true;
    }
    bool ignored = false;
    if (!s.multiTouch) {
        // One finger only: a new finger while the tracked one is down is ignored for good; a new finger in
        // the frame the tracked one lifted waits a frame, so the frame never reports two.
        if (TrackedTouchActive())
            ignored = true;
        else if (TrackedTouchFinishedThisFrame())
            return false;
    }
    // An ignored touch is stored like the others and takes a finger id, so its later moves and
    // release find an entry of their own and cannot affect the tracked finger.
    TouchState t;
    t.source = e.source;
    t.order = s.nextOrder++;
    t.touch.fingerId = AssignFingerId(e.preferredId);
    t.touch.position = e.position;
    t.touch.phase = TouchPhase::Began;
    t.frameStart = e.position;
    t.began = true;
    t.ignored = ignored;
    s.touchStates.push_back(t);
    return true;
}

// A move without a live touch is dropped, not held back: there is nothing for it to move later
// either.
bool ApplyPointerMove(const RawEvent& e) {
    TouchState* t = FindTouch(e.source);
    if (t && !t->finished)
        t->touch.position = e.position;
    return true;
}

// Ends or cancels a touch. With a press and a release queued for the same frame, frame N reports
// Began, the release waits, and frame N + 1 reports Ended. An end for a source with no live touch
// is used up silently, as happens with a release that follows a cancel.
bool ApplyPointerEnd(const RawEvent& e, TouchPhase phase) {
    TouchState* t = FindTouch(e.source);
    if (!t || t->finished)
        return true;
    if (t->began)
        return false;
    if (e.hasPosition)
        t->touch.position = e.position;
    t->touch.phase = phase;
    t->finished = true;
    return true;
}

// A key shows at most one change per frame. Down, up, down queued at once take three frames: the
// first snapshot shows the press, the second the release, and the third the new press.
bool ApplyKey(const RawEvent& e) {
    ButtonTable& k = S().keys;
    int i = static_cast<int>(e.key);
    if (e.down) {
        if (k.up[i])
            return false;
        if (k.held[i])
            return true; // auto-repeat or a second source holding it
        k.held[i] = k.down[i] = true;
    } else {
        if (k.down[i])
            return false;
        if (!k.held[i])
            return true;
        k.held[i] = false;
        k.up[i] = true;
    }
    return true;
}

// Applies a button change and, for a real left button, the matching change of the mouse's touch.
// Returning false leaves the button and the mouse position as they were, so the whole event can be
// tried again next frame.
bool ApplyMouseButton(const RawEvent& e) {
    InputState& s = S();
    int b = e.button;
    if (e.down ? s.mouseUp[b] : s.mouseDown[b])
        return false;
    // A repeated press or release makes no new edge, but its position below still counts.
    if (e.down != s.mouseHeld[b]) {
        // The left button is touch 0 as well; when the touch has to wait a frame, so does the button.
        if (b == 0 && !e.fromTouch) {
            RawEvent p = e;
            p.source = kMouseSource;
            p.preferredId = 0;
            if (!(e.down ? ApplyPointerDown(p) : ApplyPointerEnd(p, TouchPhase::Ended)))
                return false;
        }
        // Reached only once the touch has accepted the change, so the left button and its touch
        // change in the same frame.
        s.mouseHeld[b] = e.down;
        (e.down ? s.mouseDown : s.mouseUp)[b] = true;
    }
    if (e.hasPosition)
        s.mouse = e.position;
    return true;
}

// The cursor follows every move that is applied, but the mouse's touch follows only while the left
// button is held, since a touch does not hover.
bool ApplyMouseMove(const RawEvent& e) {
    InputState& s = S();
    s.mouse = e.position;
    if (!e.fromTouch && s.mouseHeld[0]) {
        RawEvent p = e;
        p.source = kMouseSource;
        ApplyPointerMove(p);
    }
    return true;
}

bool Apply(const RawEvent& e) {
    switch (e.kind) {
    case RawEvent::Kind::PointerDown:
        return ApplyPointerDown(e);
    case RawEvent::Kind::PointerMove:
        return ApplyPointerMove(e);
    case RawEvent::Kind::PointerUp:
        return ApplyPointerEnd(e, TouchPhase::Ended);
    case RawEvent::Kind::PointerCancel:
        return ApplyPointerEnd(e, TouchPhase::Canceled);
    case RawEvent::Kind::Key:
        return ApplyKey(e);
    case RawEvent::Kind::MouseButton:
        return ApplyMouseButton(e);
    case RawEvent::Kind::MouseMove:
        return ApplyMouseMove(e);
    case RawEvent::Kind::CancelAll:
        return true; // expanded by the snapshot
    }
    return true;
}

// What releasing everything means right now, as ordinary events, so each still obeys the one-frame rule.
std::vector<RawEvent> ExpandCancelAll() {
    InputState& s = S();
    std::vector<RawEvent> out;
    // Touches that have already finished need no cancel. The list is complete before any of it is
    // applied, because applying changes the very state this function reads.
    for (auto& t : s.touchStates) {
        if (t.finished || t.source == kMouseSource)
            continue;
        RawEvent e;
        e.kind = RawEvent::Kind::PointerCancel;
        e.source = t.source;
        out.push_back(e);
    }
    // This has to come before the button releases. If the mouse's touch began in this frame, its
    // cancel is held back, and the button's release then waits behind it in the same channel.
    if (TouchState* m = FindTouch(kMouseSource); m && !m->finished) {
        RawEvent e;
        e.kind = RawEvent::Kind::PointerCancel;
        e.source = kMouseSource;
        out.push_back(e);
    }
    for (int b = 0; b < kMouseButtons; ++b) {
        if (!s.mouseHeld[b])
            continue;
        RawEvent e;
        e.kind = RawEvent::Kind::MouseButton;
        e.button = b;
        e.down = false;
        e.fromTouch = true; // the touch itself is canceled above, not ended
        out.push_back(e);
    }
    for (int k = 1; k < kKeyCodeCount; ++k) {
        if (!s.keys.held[k])
            continue;
        RawEvent e;
        e.kind = RawEvent::Kind::Key;
        e.key = static_cast<KeyCode>(k);
        e.down = false;
        out.push_back(e);
    }
    return out;
}

void Enqueue(RawEvent e) {
    S().queue.push_back(e);
}

// BG_INPUT_RECORD=FILE writes every injected finger-0 press, move and release that does not come from the
// script itself (the built-in player's, for one) as scripted-input lines, so a played run can be replayed
// with --input. Injected while frame N runs, an event is seen by frame N + 1's snapshot.
bool gReplayingScript = false;

// Writes one script line such as "121 down 270 480" when a press is injected during frame 120. The
// environment is read once, on the first call that gets past the finger and replay checks; later
// changes to it have no effect.
void RecordInjected(const char* command, bool hasPosition, Vec2 position, int finger) {
    if (gReplayingScript || finger != 0)
        return;
    static std::ofstream* out = [] {
        const char* path = std::getenv("BG_INPUT_RECORD");
        auto* file = path && *path ? new std::ofstream(path) : nullptr;
        if (file)
            file->precision(9); // a float's digits survive the round trip
        return file;
    }();
    if (!out || !*out)
        return;
    *out << (Time::frameCount() + 1) << ' ' << command;
    if (hasPosition)
        *out << ' ' << position.x << ' ' << position.y;
    *out << '\n';
    // Flushed line by line, so the record is usable up to the last event even if the run ends
    // abruptly.
    out->flush();
}

// A press or a release of an injected finger (0 is the mouse's left button); a release without a position
// lifts the finger where it stands.
void InjectPress(bool down, bool hasPosition, Vec2 position, int finger) {
    if (finger < 0)
        return;
    RecordInjected(down ? "down" : "up", hasPosition, position, finger);
    RawEvent e;
    e.position = position;
    e.hasPosition = hasPosition;
    // Finger 0 goes in as the left button rather than as a pointer, so both the mouse state and
    // the touch list show it. Other fingers touch only the touch list.
    if (finger == 0) {
        e.kind = RawEvent::Kind::MouseButton;
        e.button = 0;
        e.down = down;
    } else {
        e.kind = down ? RawEvent::Kind::PointerDown : RawEvent::Kind::PointerUp;
        e.source = kInjectedBase + static_cast<SourceId>(finger);
        if (down)
            e.preferredId = finger;
    }
    Enqueue(e);
}

// Feeds the script events due by this frame through the same injection calls that other code uses.
// The flag keeps them out of the recording, and it must be cleared again afterwards or later
// injected input would go unrecorded.
void EnqueueScriptEvents(long long frame) {
    InputState& s = S();
    if (!s.scriptLoaded)
        return;
    gReplayingScript = true;
    for (const InputScript::Event& se : s.script.TakeDue(frame)) {
        switch (se.kind) {
        case InputScript::Kind::Down:
            Input::InjectPointerDown(se.position, se.finger);
            break;
        case InputScript::Kind::Move:
            Input::InjectPointerMove(se.position, se.finger);
            break;
        case InputScript::Kind::Up:
            // Calls InjectPress directly because a scripted release may have no position, which
            // InjectPointerUp cannot express.
            InjectPress(false, se.hasPosition, se.position, se.finger);
            break;
        case InputScript::Kind::Cancel:
            Input::InjectPointerCancel(se.finger);
            break;
        case InputScript::Kind::KeyDown:
            Input::InjectKey(se.key, true);
            break;
        case InputScript::Kind::KeyUp:
            Input::InjectKey(se.key, false);
            break;
        }
    }
    gReplayingScript = false;
}

// Maps by key symbol, so letters follow the user's keyboard layout. The range checks need both
// enums to run in the same order without gaps: SDLK_c lies 2 after SDLK_a and becomes KeyCode::A +
// 2. Keys with no match give None, which FeedEvent drops.
KeyCode FromSdlKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    // SDL places keypad 0 after keypad 9, so this range starts at 1 and keypad 0 has its own case
    // below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    switch (sym) {
    case SDLK_ESCAPE:
    // The Android back button arrives as this key, so the game handles it like Escape.
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_INSERT:
        return KeyCode::Insert;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_KP_0:
        return KeyCode::Keypad0;
    case SDLK_KP_ENTER:
        return KeyCode::KeypadEnter;
    case SDLK_KP_PLUS:
        return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS:
        return KeyCode::KeypadMinus;
    case SDLK_MINUS:
        return KeyCode::Minus;
    case SDLK_EQUALS:
        return KeyCode::Equals;
    case SDLK_COMMA:
        return KeyCode::Comma;
    case SDLK_PERIOD:
        return KeyCode::Period;
    case SDLK_SLASH:
        return KeyCode::Slash;
    case SDLK_BACKSLASH:
        return KeyCode::Backslash;
    case SDLK_SEMICOLON:
        return KeyCode::Semicolon;
    case SDLK_QUOTE:
        return KeyCode::Quote;
    case SDLK_LEFTBRACKET:
        return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
        return KeyCode::RightBracket;
    case SDLK_BACKQUOTE:
        return KeyCode::BackQuote;
    case SDLK_PAUSE:
        return KeyCode::Pause;
    default:
        return KeyCode::None;
    }
}

// SDL numbers the middle button before the right one; here right is 1 and middle is 2, so the
// value cannot simply be shifted. Extra buttons give -1 and are ignored.
int FromSdlButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Finds the source of a finger's current press; only a finger-down event creates one. A motion or
// a release for an unknown finger gives 0, and the caller drops it.
SourceId SdlFingerSource(SDL_TouchID device, SDL_FingerID finger, bool create) {
    InputState& s = S();
    auto key = std::make_pair(static_cast<std::int64_t>(device), static_cast<std::int64_t>(finger));
    for (auto& [k, src] : s.sdlFingers)
        if (k == key)
            return src;
    if (!create)
        return 0;
    SourceId src = s.nextSdlSource++;
    s.sdlFingers.emplace_back(key, src);
    return src;
}

// Called as soon as the release is fed, though its event is still in the queue with the source
// inside. If the same SDL finger comes down again before the snapshot, it gets a new source and is
// a separate touch instead of waiting for the old one.
void ForgetSdlFinger(SourceId source) {
    std::erase_if(S().sdlFingers, [source](const auto& entry) { return entry.second == source; });
}

Vec2 TouchWindowPixels(const SDL_TouchFingerEvent& f) {
    // Finger positions come normalised to the window; the mapping wants window pixels.
    int w = 0;
    int h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(f.windowID))
        SDL_GetWindowSize(window, &w, &h);
    // Without a usable window the screen size stands in for it: at the default 540 by 960, a
    // finger at (0.5, 0.25) gives (270, 240).
    if (w <= 0 || h <= 0) {
        w = static_cast<int>(S().screenSize.x);
        h = static_cast<int>(S().screenSize.y);
    }
    return {f.x * static_cast<float>(w), f.y * static_cast<float>(h)};
}

} // namespace

const char* ToString(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "Began";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Stationary:
        return "Stationary";
    case TouchPhase::Ended:
        return "Ended";
    case TouchPhase::Canceled:
        return "Canceled";
    }
    return "Canceled";
}

// Starts input afresh for an engine. The reset comes first because it would wipe the options set
// after it. False means only that the script failed to load; the hook is in place by then and
// other input still works.
bool InitInput(Engine& engine, const InputOptions& options) {
    Input::Reset();
    InputState& s = S();
    s.multiTouch = options.multiTouchEnabled;
    s.screenSize = options.screenSize;
    // Raised after Reset, which keeps the old number, so it differs from the one held by any
    // earlier hook.
    int generation = ++s.generation;
    // A second InitInput on the same engine leaves the earlier hook in place; the generation check keeps it
    // from taking a second snapshot.
    engine.AddHook(
        FramePhase::Input,
        [generation] {
            if (S().generation == generation)
                Input::Snapshot(Time::frameCount());
        },
        "input");
    if (options.scriptFile.empty())
        return true;
    return Input::LoadScript(options.scriptFile);
}

int Input::touchCount() {
    return static_cast<int>(S().reported.size());
}

Touch Input::GetTouch(int index) {
    const auto& list = S().reported;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        Log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (touchCount " +
                   std::to_string(list.size()) + "); returning a canceled touch");
        return Touch{};
    }
    return list[static_cast<std::size_t>(index)];
}

// The list behind this reference changes at the next snapshot, so copy it if touches are to be
// kept longer than the frame.
const std::vector<Touch>& Input::touches() {
    return S().reported;
}

bool Input::multiTouchEnabled() {
    return S().multiTouch;
}

// Takes effect in the middle of a frame: the touch list shrinks at once when multi-touch goes off.
// Turning it on again does not bring back ignored fingers; they have to lift and press anew.
void Input::SetMultiTouchEnabled(bool enabled) {
    InputState& s = S();
    if (s.multiTouch == enabled)
        return;
    s.multiTouch = enabled;
    if (enabled)
        return;
    // Keep the oldest tracked finger; the others stop being reported and stay ignored until they lift.
    bool kept = false;
    std::vector<TouchState*> byAge;
    for (auto& t : s.touchStates)
        byAge.push_back(&t);
    std::sort(byAge.begin(), byAge.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (TouchState* t : byAge) {
        if (t->ignored || t->finished)
            continue;
        if (kept)
            t->ignored = true;
        kept = true;
    }
    // The reported list holds copies, so the touches that were just ignored are found in it by
    // finger id.
    std::erase_if(s.reported, [&](const Touch& r) {
        for (auto& t : s.touchStates)
            if (t.touch.fingerId == r.fingerId)
                return t.ignored;
        return false;
    });
}

bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && S().keys.down[static_cast<int>(key)];
}
bool Input::GetKey(KeyCode key) {
    return ValidKey(key) && S().keys.held[static_cast<int>(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && S().keys.up[static_cast<int>(key)];
}

// Covers keys only; mouse buttons don't count.
bool Input::anyKeyDown() {
    const auto& down = S().keys.down;
    return std::any_of(down.begin(), down.end(), [](bool d) { return d; });
}

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().mouseDown[button];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().mouseHeld[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().mouseUp[button];
}
Vec2 Input::mousePosition() {
    return S().mouse;
}

void Input::SetWindowMapping(std::function<Vec2(Vec2)> mapping) {
    S().mapping = std::move(mapping);
}
void Input::SetScreenSize(Vec2 size) {
    S().screenSize = size;
}

// Without a mapping this only flips the vertical axis, since window y grows downward and screen y
// upward: with a height of 960, window y 100 becomes 860.
Vec2 Input::WindowToScreen(Vec2 windowPixels) {
    InputState& s = S();
    if (s.mapping)
        return s.mapping(windowPixels);
    return {windowPixels.x, s.screenSize.y - windowPixels.y};
}

// Translates an SDL event into a queued raw event; nothing changes for the getters until the next
// snapshot. Events that have no use here return early and never reach the queue.
void Input::FeedEvent(const SDL_Event& event) {
    RawEvent e;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = FromSdlButton(event.button.button);
        if (button < 0)
            return;
        e.kind = RawEvent::Kind::MouseButton;
        e.button = button;
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        e.position = WindowToScreen({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        e.hasPosition = true;
        // On touch screens SDL may also send mouse events for a finger. They are kept for the
        // mouse state but marked, or the same finger would appear as two touches.
        e.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
        break;
    }
    case SDL_MOUSEMOTION:
        e.kind = RawEvent::Kind::MouseMove;
        e.position = WindowToScreen({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        e.hasPosition = true;
        e.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touches SDL made up from the mouse would report the mouse twice.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return;
        bool down = event.type == SDL_FINGERDOWN;
        SourceId src = SdlFingerSource(event.tfinger.touchId, event.tfinger.fingerId, down);
        if (src == 0)
            return;
        e.kind = down                             ? RawEvent::Kind::PointerDown
                 : event.type == SDL_FINGERMOTION ? RawEvent::Kind::PointerMove
                                                  : RawEvent::Kind::PointerUp;
        e.source = src;
        e.position = WindowToScreen(TouchWindowPixels(event.tfinger));
        e.hasPosition = true;
        if (event.type == SDL_FINGERUP)
            ForgetSdlFinger(src);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Key repeats would not change the held state, so they are dropped here.
        if (event.key.repeat)
            return;
        KeyCode key = FromSdlKey(event.key.keysym.sym);
        if (key == KeyCode::None)
            return;
        e.kind = RawEvent::Kind::Key;
        e.key = key;
        e.down = event.type == SDL_KEYDOWN;
        break;
    }
    case SDL_WINDOWEVENT:
        // Releases may never arrive once the window has lost focus, which would leave keys and
        // fingers stuck down, so everything held is let go.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            CancelAll();
        return;
    default:
        return;
    }
    Enqueue(e);
}

// If the file cannot be read, a script loaded earlier stays as it was.
bool Input::LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Input: cannot read the input script '" + path + "'; no scripted input will play");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadScriptText(text.str(), path);
}

// Replaces the current script. It is marked as loaded even when Parse reports failure, so the
// events it then holds still play, and the caller learns of the problem from the result.
bool Input::LoadScriptText(std::string_view text, const std::string& source) {
    InputState& s = S();
    s.script = InputScript{};
    bool ok = s.script.Parse(text, source);
    s.scriptLoaded = true;
    Log::Info("Input: playing script '" + source + "' (" + std::to_string(s.script.allEvents().size()) +
              " events up to frame " + std::to_string(s.script.lastFrame()) + ")");
    return ok;
}

bool Input::scriptPlaying() {
    return S().scriptLoaded && !S().script.finished();
}

void Input::InjectPointerDown(Vec2 position, int finger) {
    InjectPress(true, true, position, finger);
}

void Input::InjectPointerMove(Vec2 position, int finger) {
    if (finger < 0)
        return;
    RecordInjected("move", true, position, finger);
    RawEvent e;
    e.position = position;
    e.hasPosition = true;
    if (finger == 0) {
        e.kind = RawEvent::Kind::MouseMove;
    } else {
        e.kind = RawEvent::Kind::PointerMove;
        e.source = kInjectedBase + static_cast<SourceId>(finger);
    }
    Enqueue(e);
}

void Input::InjectPointerUp(Vec2 position, int finger) {
    InjectPress(false, true, position, finger);
}

void Input::InjectPointerCancel(int finger) {
    if (finger < 0)
        return;
    if (finger == 0) {
        // The mouse's touch is canceled and its button let go without a click.
        RawEvent c;
        // The cancel goes first: it finishes the touch as Canceled, and the button release after
        // it is marked fromTouch so that it leaves the touch alone.
        c.kind = RawEvent::Kind::PointerCancel;
        c.source = kMouseSource;
        Enqueue(c);
        RawEvent b;
        b.kind = RawEvent::Kind::MouseButton;
        b.button = 0;
        b.down = false;
        b.fromTouch = true;
        Enqueue(b);
        return;
    }
    RawEvent e;
    e.kind = RawEvent::Kind::PointerCancel;
    e.source = kInjectedBase + static_cast<SourceId>(finger);
    Enqueue(e);
}

void Input::InjectKey(KeyCode key, bool down) {
    if (!ValidKey(key))
        return;
    RawEvent e;
    e.kind = RawEvent::Kind::Key;
    e.key = key;
    e.down = down;
    Enqueue(e);
}

// Only queues a marker. It is expanded when the snapshot reaches it, so it covers what is held at
// that point, including presses queued earlier and already applied.
void Input::CancelAll() {
    RawEvent e;
    e.kind = RawEvent::Kind::CancelAll;
    Enqueue(e);
}

// Builds the state of one frame, in a fixed order: queue the script's events, clear last frame's
// edges, apply the queue, then work out phases and share the touches between the game and the
// capturing layer. The getters show the result until the next call, so it should run once per
// frame, before game code reads input.
void Input::Snapshot(long long frame) {
    InputState& s = S();
    // Has to come before the queue is taken below, or scripted events would show one frame late.
    EnqueueScriptEvents(frame);

    // A new frame: what ended last frame is gone, and the rest starts from where it stands.
    std::erase_if(s.touchStates, [](const TouchState& t) { return t.finished; });
    // Clearing began here is what lets a release held back from the press's frame go through now.
    for (auto& t : s.touchStates) {
        t.frameStart = t.touch.position;
        t.began = false;
    }
    s.keys.down.fill(false);
    s.keys.up.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);

    // The queue is taken out first, so events added during the work land in the emptied queue and
    // not in the list being walked.
    std::vector<RawEvent> pending;
    pending.swap(s.queue);
    std::vector<RawEvent> later;
    std::set<ChannelId> waiting;
    auto process = [&](const RawEvent& e) {
        ChannelId channel = ChannelOf(e);
        // The channel is checked before Apply, so nothing overtakes a waiting event of the same
        // channel; other channels carry on. For example, a held-back release of finger 1 does not
        // delay finger 2.
        if (waiting.count(channel) || !Apply(e)) {
            later.push_back(e);
            waiting.insert(channel);
        }
    };
    for (const RawEvent& e : pending) {
        if (e.kind == RawEvent::Kind::CancelAll) {
            for (const RawEvent& c : ExpandCancelAll())
                process(c);
        } else {
            process(e);
        }
    }
    // Events fed while we worked (none today, the pump runs between frames) stay behind the held-back ones.
    later.insert(later.end(), s.queue.begin(), s.queue.end());
    s.queue.swap(later);

    // Asked after the events are applied, so a finger that came down in this frame already falls
    // to the layer if it is up. With no query set, nothing is captured.
    const bool capturing = CaptureQuery() && CaptureQuery()();
    s.capturing = capturing;
    std::vector<TouchState*> visible;
    for (auto& t : s.touchStates) {
        // The delta covers the whole frame: moves from x 10 to 12 and on to 15 give 5 and the
        // phase Moved. A new touch reports no delta even if it has already moved, and a finished
        // one keeps its Ended or Canceled phase.
        if (t.began) {
            t.touch.deltaPosition = Vec2{};
            t.touch.phase = TouchPhase::Began;
        } else {
            t.touch.deltaPosition = t.touch.position - t.frameStart;
            if (!t.finished)
                t.touch.phase = t.touch.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        if (t.ignored)
            continue;
        if (capturing && !t.captured) {
            // Down under the layer: the layer's from the start. Held by the game: the game lets go of it.
            t.captured = true;
            t.cancelForGame = !t.began;
        }
        visible.push_back(&t);
    }
    // The pointers stay good because touchStates is not resized from here on.
    std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->order < b->order; });
    s.reported.clear();
    s.captured.clear();
    for (TouchState* t : visible) {
        // This tests the touch and not the capturing flag: a finger taken by the layer stays with
        // it after the layer has gone, so the game never sees the tail of a touch it did not start
        // or was told is canceled.
        if (!t->captured) {
            s.reported.push_back(t->touch);
            continue;
        }
        s.captured.push_back(t->touch);
        // The game gets this cancel once; the flag is cleared so that the next frame leaves the
        // touch out of its list.
        if (t->cancelForGame) {
            t->cancelForGame = false;
            Touch gone = t->touch;
            gone.phase = TouchPhase::Canceled;
            gone.deltaPosition = Vec2{};
            s.reported.push_back(gone);
        }
    }
    // Hides the press of the back key from the game while the layer is up. Its held and up flags,
    // the other keys and the mouse state are left as they are.
    if (capturing) {
        const int back = static_cast<int>(Input::kBackKey);
        s.keys.down[back] = false;
    }
}

void Input::SetTouchCapture(std::function<bool()> held) {
    CaptureQuery() = std::move(held);
}

const std::vector<Touch>& Input::capturedTouches() {
    return S().captured;
}

// The answer from the last snapshot; the query is not asked again, so it stays the same for the
// whole frame.
bool Input::touchesCaptured() {
    return S().capturing;
}

// Drops queued events, touches, held keys, the script and the window mapping without reporting any
// release. The generation is kept, so the current hook goes on working after a plain Reset and
// InitInput can still count past older hooks.
void Input::Reset() {
    InputState& s = S();
    int generation = s.generation;
    s = InputState{};
    s.generation = generation;
}

} // namespace eng
