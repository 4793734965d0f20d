#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/NavigableController.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Transform;

/// The screen and popup navigator. Every screen and popup is a scene file whose root object carries the
/// scene's name and, somewhere below it, one NavigableController. The navigator loads a scene on its first
/// open and places its root under the scenes root (kept across screen changes); after it closes the scene
/// stays there, deactivated, for the next open.
///
/// Opens and closes are requests in one first-in, first-out queue, served one at a time (the busy lock is
/// the request at work). A request waits, checking once per frame at the end of the frame, until it is the
/// first in the queue and nothing else runs, so a request made from inside another's hooks runs after it.
/// The one exception: an open of the top popup waits for that popup to close and lets the next close
/// through meanwhile. While a scene opens or closes an input shield covers the screen. Popups stack over the
/// current screen, each over a dim layer of its depth. The back key goes to the top scene's controller.
/// docs/ui.md has the whole contract.
///
/// The game derives its own navigator from this one (its first-scene step starts the rest of the game).
class Navigator : public Component {
public:
    using Callback = NavigableController::Callback;
    /// Names one open or close request; 0 for a request that was refused.
    using RequestId = std::uint64_t;

    Navigator();
    ~Navigator() override;

    /// The live navigator, or null (it is never created on demand).
    static Navigator* Instance();

    // --- settings (scene values) -----------------------------------------------------------------------

    /// The screen opened by the first-scene step ("" opens none).
    std::string firstScreen;
    /// A loading scene opened as a screen before the first screen, when `showLoadingScene` is set.
    std::string loadingScene;
    bool showLoadingScene = false;
    /// Route the back key (Escape) to the top scene.
    bool backKeyEnabled = true;
    Color dimColor{0.0f, 0.0f, 0.0f, 0.7f};
    /// Close the previous screen (and its popups) before the new screen loads; otherwise after it appeared.
    bool hideScreenBeforeLoad = true;
    /// Default popup animation, in seconds of real time (a scene's SceneTransition replaces it).
    float showDuration = 0.25f;
    float hideDuration = 0.2f;
    /// Canvas sorting orders per popup depth: a popup at depth d draws its canvases at their own order plus
    /// d times this step, over the dim layer of its depth (half a step below). Keep scene canvases' own
    /// orders inside 0 .. step/2.
    int depthSortingStep = 100;
    /// Music played whatever the controllers ask (empty for none).
    std::string globalMusic;

    // --- what the game calls -------------------------------------------------------------------------

    /// Opens a screen: closes every popup and the current screen, loads the empty scene (objects not kept
    /// across screen changes go), then shows the named screen at depth 0 without animation.
    RequestId OpenScreen(const std::string& name, std::any data = {});
    /// Opens a popup over the top scene with its show animation. A popup already open on top is closed by
    /// the next close and then opened again; one lower on the stack is refused with a warning.
    RequestId OpenPopup(const std::string& name, std::any data = {}, Callback onActivated = {},
                        Callback onDeactivated = {});
    /// Closes the top popup (with its hide animation unless `immediate`), then runs `onClosed`. With only a
    /// screen open nothing changes.
    RequestId Close(bool immediate = false, std::function<void()> onClosed = {});
    /// Closes the named popup wherever it is on the stack, without waiting for the busy lock, and drops
    /// every open of it still waiting. Nothing else happens when it is not open.
    void ClosePopup(const std::string& name, bool immediate = false);

    /// Whether the scene is the current screen, on the popup stack, or has an open waiting in the queue.
    bool IsOpenOrWaiting(const std::string& name) const;
    /// Withdraws a request that has not started its work yet (an open still waiting for its turn, or for
    /// its popup to close). False when it is unknown, finished or already at work.
    bool CancelRequest(RequestId id);
    /// Withdraws every waiting open of the scene; returns how many there were.
    int CancelWaitingOpens(const std::string& name);

    /// The root object of the top popup, else of the current screen, else null.
    GameObject* TopScene() const;
    /// The controller of the top popup, else of the current screen, else null.
    NavigableController* TopController() const;

    // --- state (tests, tools) ------------------------------------------------------------------------

    const std::string& CurrentScreen() const { return currentScreen; }
    /// The names of the open popups, the last opened on top (last).
    const std::vector<std::string>& PopupStack() const { return popupStack; }
    /// A request is at work (the busy lock is taken).
    bool IsBusy() const;
    bool IsShieldRaised() const { return shieldCount > 0; }
    /// Opens and closes waiting in the queue or running now, closes by name included.
    int PendingRequests() const;
    /// Dim layers showing now.
    int VisibleDimLayers() const;
    /// The parent of every loaded scene root.
    Transform* ScenesRoot() const;
    /// A loaded scene's root by name (active or cached), or null.
    GameObject* FindScene(const std::string& name) const;
    /// The controller of a loaded scene, or null.
    NavigableController* FindController(const std::string& name) const;
    /// Scene names in load order.
    std::vector<std::string> LoadedScenes() const;

    // --- for derived navigators ----------------------------------------------------------------------

    /// Runs once, right after the navigator has set itself up: opens the loading scene (when set) and the
    /// first screen.
    virtual void OnFirstSceneLoad();
    /// Music playback; the base does nothing.
    virtual void PlayMusic(const std::string& music) { (void)music; }
    virtual void StopMusic() {}

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Loaded {
        std::string name;
        Handle<GameObject> root;
        Handle<NavigableController> controller;
    };
    struct StackEntry {
        std::string name;
        long long serial = 0;
        /// OnFocus/OnShow ran (the open finished): the scene below lost focus to it.
        bool shown = false;
    };
    struct Closing {
        std::string name;
        int depth = 0;
        long long serial = 0;
        /// A close by name, outside the queue (it counts as pending on its own).
        bool byName = false;
        bool shieldRaised = false;
    };
    enum class RequestKind { OpenScreen, OpenPopup, Close };
    enum class RequestState {
        Waiting,         ///< in the queue, not its turn yet
        WaitingForClose, ///< an open of the top popup, waiting for it to close; lets one close through
        Running,
    };
    struct Request {
        RequestId id = 0;
        RequestKind kind = RequestKind::Close;
        std::string name;
        RequestState state = RequestState::Waiting;
        /// A close let through by an open waiting for its popup to close.
        bool passesThrough = false;
        bool shieldRaised = false;
        CoroutineHandle routine;
    };
    /// Ends its request when the request's routine ends or is stopped: the one place a request ends.
    class RequestEnd {
    public:
        RequestEnd(Navigator* navigator, RequestId id, bool byName = false);
        ~RequestEnd();
        RequestEnd(const RequestEnd&) = delete;
        RequestEnd& operator=(const RequestEnd&) = delete;

    private:
        Handle<Navigator> navigator;
        RequestId id;
        bool byName;
    };

    RequestId Enqueue(RequestKind kind, const std::string& name);
    void EndRequest(RequestId id);
    void EndCloseByName(long long serial);
    Request* FindRequest(RequestId id);
    bool AnyRunning() const;
    /// Starts the request when it is a close let through by a waiting open, or (unless `passThroughOnly`)
    /// when its turn has come; false to keep waiting.
    bool TryBegin(RequestId id, bool passThroughOnly);
    /// Waits, once a frame at the end of the frame, until the request may start.
    Routine WaitTurn(RequestId id);
    void RaiseShield(Request& request);
    void LowerShield(RequestId id);
    bool Cancel(std::deque<Request>::iterator it);

    Routine OpenScreenRoutine(RequestId id, std::string name, std::any data);
    Routine OpenPopupRoutine(RequestId id, std::string name, std::any data, Callback onActivated,
                             Callback onDeactivated);
    Routine CloseRoutine(RequestId id, bool immediate, std::function<void()> onClosed);
    Routine CloseByNameRoutine(std::string name, long long serial, bool immediate);
    /// The show or hide animation of a popup root (the scene's SceneTransition, else the default).
    Routine Animate(Handle<GameObject> root, bool show);
    /// Ends any animation of the root and puts it back at rest.
    void StopAnimation(Handle<GameObject> root);

    Loaded* Find(const std::string& name);
    const Loaded* Find(const std::string& name) const;
    /// Loads a scene on its first use; null (logged) when it cannot be loaded.
    Loaded* LoadOrGet(const std::string& name, bool& firstLoad);
    /// Places a scene at a popup depth (0 for screens): canvas sorting.
    void Place(GameObject* root, int depth);
    /// Re-places the stacked popups at their depths and shows exactly the dim layers in use.
    void RefreshLayers();
    GameObject* DimLayer(int depth);
    void RaiseShield();
    void LowerShield();
    /// OnFocus(true) / OnFocus(false), keeping track of the one scene that holds the focus.
    void GiveFocus(NavigableController* controller);
    void TakeFocus(NavigableController* controller);
    /// After a close: the top scene regains the focus (and its music) once nothing above it is still
    /// closing, unless it holds the focus already or its own open has not finished.
    void RefocusTop();
    void CloseAllImmediate(const std::string& except);
    void Deactivate(Loaded& scene);
    /// Starts the music an opened screen asks for; belowMusic is what the screen under it was playing.
    void ApplyMusicOnOpen(NavigableController* controller, const std::string& belowMusic);
    void RestoreMusic(NavigableController* controller);
    NavigableController* ControllerOf(const std::string& name) const;
    int StackIndex(const std::string& name) const;
    int StackIndexOfSerial(long long serial) const;
    bool IsClosing(const std::string& name) const;

    std::vector<Loaded> loaded;
    std::vector<StackEntry> stack;
    std::vector<std::string> popupStack;
    std::vector<Closing> closing;
    std::vector<std::string> screenHistory;
    std::string currentScreen;
    /// Opens and closes, first in first served; the one at work stays in it until it ends.
    std::deque<Request> queue;
    RequestId nextRequest = 1;
    /// The scene that last gained focus from the navigator and has not lost it since.
    Handle<NavigableController> focused;
    int shieldCount = 0;
    long long nextSerial = 1;
    Handle<GameObject> scenesRoot;
    Handle<GameObject> layersRoot;
    Handle<GameObject> shield;
    std::vector<Handle<GameObject>> dims;
    std::unordered_map<std::uint64_t, int> animationTokens;
};

} // namespace eng
