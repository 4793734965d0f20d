#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/NavigableController.h"

#include <any>
#include <cstdint>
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
/// One open or close runs at a time (the busy lock). A request waits, checking once per frame at the end of
/// the frame, until the lock is free; requests are served in the order their waits end, so a request made
/// from inside another's hooks runs after it. While a scene opens or closes an input shield covers the
/// screen. Popups stack over the current screen, each over a dim layer of its depth. The back key goes to
/// the top scene's controller.
///
/// The game derives its own navigator from this one (its first-scene step starts the rest of the game).
class Navigator : public Component {
public:
    using Callback = NavigableController::Callback;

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
    void OpenScreen(const std::string& name, std::any data = {});
    /// Opens a popup over the top scene with its show animation.
    void OpenPopup(const std::string& name, std::any data = {}, Callback onActivated = {},
                   Callback onDeactivated = {});
    /// Closes the top popup (with its hide animation unless `immediate`), then runs `onClosed`. With only a
    /// screen open nothing changes.
    void Close(bool immediate = false, std::function<void()> onClosed = {});
    /// Closes the named popup wherever it is on the stack, without waiting for the busy lock. Nothing
    /// happens when it is not open.
    void ClosePopup(const std::string& name, bool immediate = false);

    /// The root object of the top popup, else of the current screen, else null.
    GameObject* TopScene() const;
    /// The controller of the top popup, else of the current screen, else null.
    NavigableController* TopController() const;

    // --- state (tests, tools) ------------------------------------------------------------------------

    const std::string& CurrentScreen() const { return currentScreen; }
    /// The names of the open popups, the last opened on top (last).
    const std::vector<std::string>& PopupStack() const { return popupStack; }
    bool IsBusy() const { return busy; }
    bool IsShieldRaised() const { return shieldCount > 0; }
    /// Opens and closes waiting for the lock or running now.
    int PendingRequests() const { return pending; }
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
    };

    Routine AcquireLock();
    Routine OpenScreenRoutine(std::string name, std::any data);
    Routine OpenPopupRoutine(std::string name, std::any data, Callback onActivated, Callback onDeactivated);
    Routine CloseRoutine(bool immediate, std::function<void()> onClosed);
    Routine CloseByNameRoutine(std::string name, long long serial, bool refocus, bool immediate);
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
    bool busy = false;
    /// Set by an open that found its popup already open: the next close runs without the lock (the open
    /// holds it and waits for that close).
    bool closeSkipsLock = false;
    int shieldCount = 0;
    int pending = 0;
    long long nextSerial = 1;
    Handle<GameObject> scenesRoot;
    Handle<GameObject> layersRoot;
    Handle<GameObject> shield;
    std::vector<Handle<GameObject>> dims;
    std::unordered_map<std::uint64_t, int> animationTokens;
};

} // namespace eng
