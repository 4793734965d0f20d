#include "engine/ui/Navigator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneTransition.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

Handle<Navigator> instance;

// Sorting order of the input shield: over every popup depth the game can reach.
constexpr int kShieldSortingOrder = 30000;

// A controller's hook must never take the navigator down with it: a throw is logged and the step goes on,
// so the busy lock is always released.
template <class F> void Guard(const char* what, const std::string& scene, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), scene + " " + what);
    } catch (...) {
        Log::Exception("unknown exception", scene + " " + what);
    }
}

void RunOnce(NavigableController::Callback& slot, NavigableController* controller, const char* what,
             const std::string& scene) {
    if (!slot)
        return;
    // Cleared before it runs, so a callback of one open can never run again for a later one.
    NavigableController::Callback fn = std::move(slot);
    slot = nullptr;
    Guard(what, scene, [&] { fn(controller); });
}

GameObject* MakeFullScreenLayer(const std::string& name, Transform* parent, int sortingOrder, Color color) {
    GameObject* layer = GameObject::Create(name, parent, true);
    auto* canvas = layer->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    GameObject* cover = GameObject::Create("Cover", layer->transform(), true);
    RectTransform* rt = cover->rectTransform();
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->sizeDelta = {0.0f, 0.0f};
    auto* image = cover->AddComponent<Image>();
    image->color = color;
    image->raycastTarget = true;
    return layer;
}

float EaseOutCubic(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}

} // namespace

Navigator::Navigator() = default;

Navigator::~Navigator() = default;

Navigator* Navigator::Instance() {
    if (Navigator* live = instance.Get(); live && !live->destroyed)
        return live;
    if (World* world = World::Current()) {
        if (Navigator* found = world->FindObjectOfType<Navigator>(false)) {
            instance = found;
            return found;
        }
    }
    return nullptr;
}

void Navigator::Awake() {
    if (Navigator* other = instance.Get(); other && other != this && !other->destroyed) {
        Log::Warning("A second navigator '" + name() + "' was created; the first one stays in charge");
        // Switched off, so it neither routes the back key nor takes requests.
        SetEnabled(false);
        return;
    }
    instance = this;
    gameObject()->MarkSurvivesSceneChanges();
    GameObject* scenes = GameObject::Create("Scenes", transform());
    scenesRoot = scenes;
    GameObject* layers = GameObject::Create("Layers", transform());
    layersRoot = layers;
    GameObject* shieldObject =
        MakeFullScreenLayer("InputShield", layers->transform(), kShieldSortingOrder, Color::Clear());
    shieldObject->SetActive(false);
    shield = shieldObject;
    OnFirstSceneLoad();
}

void Navigator::OnDestroy() {
    if (instance.Get() == this)
        instance = nullptr;
}

void Navigator::OnFirstSceneLoad() {
    if (showLoadingScene && !loadingScene.empty())
        OpenScreen(loadingScene);
    if (!firstScreen.empty())
        OpenScreen(firstScreen);
}

// --- state --------------------------------------------------------------------------------------------

Navigator::Loaded* Navigator::Find(const std::string& sceneName) {
    for (Loaded& l : loaded)
        if (l.name == sceneName && l.root)
            return &l;
    return nullptr;
}

const Navigator::Loaded* Navigator::Find(const std::string& sceneName) const {
    for (const Loaded& l : loaded)
        if (l.name == sceneName && l.root)
            return &l;
    return nullptr;
}

GameObject* Navigator::FindScene(const std::string& sceneName) const {
    const Loaded* l = Find(sceneName);
    return l ? l->root.Get() : nullptr;
}

NavigableController* Navigator::FindController(const std::string& sceneName) const {
    return ControllerOf(sceneName);
}

NavigableController* Navigator::ControllerOf(const std::string& sceneName) const {
    const Loaded* l = Find(sceneName);
    return l ? l->controller.Get() : nullptr;
}

std::vector<std::string> Navigator::LoadedScenes() const {
    std::vector<std::string> out;
    for (const Loaded& l : loaded)
        if (l.root)
            out.push_back(l.name);
    return out;
}

Transform* Navigator::ScenesRoot() const {
    GameObject* g = scenesRoot.Get();
    return g ? g->transform() : nullptr;
}

int Navigator::StackIndex(const std::string& sceneName) const {
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].name == sceneName)
            return static_cast<int>(i);
    return -1;
}

int Navigator::StackIndexOfSerial(long long serial) const {
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].serial == serial)
            return static_cast<int>(i);
    return -1;
}

bool Navigator::IsClosing(const std::string& sceneName) const {
    return std::any_of(closing.begin(), closing.end(), [&](const Closing& c) { return c.name == sceneName; });
}

GameObject* Navigator::TopScene() const {
    if (!stack.empty())
        return FindScene(stack.back().name);
    if (!currentScreen.empty())
        return FindScene(currentScreen);
    return nullptr;
}

NavigableController* Navigator::TopController() const {
    if (!stack.empty())
        return ControllerOf(stack.back().name);
    if (!currentScreen.empty())
        return ControllerOf(currentScreen);
    return nullptr;
}

int Navigator::VisibleDimLayers() const {
    int n = 0;
    for (auto& d : dims)
        if (GameObject* g = d.Get(); g && g->activeSelf())
            ++n;
    return n;
}

// --- layers -------------------------------------------------------------------------------------------

GameObject* Navigator::DimLayer(int depth) {
    while (static_cast<int>(dims.size()) <= depth) {
        int d = static_cast<int>(dims.size());
        GameObject* layersObject = layersRoot.Get();
        if (!layersObject)
            return nullptr;
        // Over everything of depth d, under the popup of depth d + 1.
        int order = (d + 1) * depthSortingStep - depthSortingStep / 2;
        GameObject* dim =
            MakeFullScreenLayer("Dim" + std::to_string(d), layersObject->transform(), order, dimColor);
        dim->SetActive(false);
        dims.emplace_back(dim);
    }
    return dims[static_cast<size_t>(depth)].Get();
}

void Navigator::Place(GameObject* root, int depth) {
    if (!root)
        return;
    for (Canvas* c : root->GetComponentsInChildren<Canvas>(true))
        c->depthOffset = depth * depthSortingStep;
}

void Navigator::RefreshLayers() {
    std::vector<bool> needed;
    auto need = [&](int d) {
        if (d < 0)
            return;
        if (static_cast<int>(needed.size()) <= d)
            needed.resize(static_cast<size_t>(d) + 1, false);
        needed[static_cast<size_t>(d)] = true;
    };
    for (size_t i = 0; i < stack.size(); ++i) {
        Place(FindScene(stack[i].name), static_cast<int>(i) + 1);
        need(static_cast<int>(i));
    }
    // A popup playing its hide animation keeps its depth and its dim until it is gone.
    for (const Closing& c : closing)
        need(c.depth - 1);
    int count = std::max(static_cast<int>(needed.size()), static_cast<int>(dims.size()));
    for (int d = 0; d < count; ++d) {
        bool on = d < static_cast<int>(needed.size()) && needed[static_cast<size_t>(d)];
        if (!on && d >= static_cast<int>(dims.size()))
            continue;
        if (GameObject* dim = DimLayer(d)) {
            if (dim->activeSelf() != on)
                dim->SetActive(on);
            if (on)
                if (auto* image = dim->GetComponentInChildren<Image>(true))
                    image->color = dimColor;
        }
    }
}

void Navigator::RaiseShield() {
    if (++shieldCount == 1)
        if (GameObject* s = shield.Get())
            s->SetActive(true);
}

void Navigator::LowerShield() {
    if (shieldCount == 0)
        return;
    if (--shieldCount == 0)
        if (GameObject* s = shield.Get())
            s->SetActive(false);
}

// --- loading ------------------------------------------------------------------------------------------

Navigator::Loaded* Navigator::LoadOrGet(const std::string& sceneName, bool& firstLoad) {
    firstLoad = false;
    if (Loaded* l = Find(sceneName))
        return l;
    std::erase_if(loaded, [&](const Loaded& l) { return l.name == sceneName; });
    World& world = World::Get();
    Scene* scene = world.LoadScene(sceneName, true);
    if (!scene) {
        Log::Error("Navigator: scene '" + sceneName +
                   "' could not be opened (no such scene, or it failed to load)");
        return nullptr;
    }
    // The scene's name is its root object's name.
    GameObject* root = nullptr;
    for (auto& r : scene->Roots())
        if (r->name == sceneName)
            root = r.get();
    if (!root && !scene->Roots().empty()) {
        root = scene->Roots().front().get();
        Log::Warning("Navigator: scene '" + sceneName + "' has no root named after it; using '" + root->name +
                     "'");
    }
    if (!root) {
        Log::Error("Navigator: scene '" + sceneName + "' is empty");
        world.UnloadScene(scene);
        return nullptr;
    }
    // Every root of the file goes under the scenes root, so nothing of it is lost on a screen change.
    std::vector<Handle<GameObject>> roots;
    for (auto& r : scene->Roots())
        roots.emplace_back(r.get());
    for (auto& h : roots)
        if (GameObject* g = h.Get(); g && g != root)
            g->transform()->SetParent(root->transform(), false);
    root->transform()->SetParent(ScenesRoot(), false);
    world.UnloadScene(scene);
    if (!root->activeSelf())
        root->SetActive(true);
    Loaded entry;
    entry.name = sceneName;
    entry.root = root;
    auto controllers = root->GetComponentsInChildren<NavigableController>(true);
    if (controllers.empty())
        Log::Warning("Navigator: scene '" + sceneName + "' has no controller");
    else
        entry.controller = controllers.front();
    if (controllers.size() > 1)
        Log::Warning("Navigator: scene '" + sceneName + "' has " + std::to_string(controllers.size()) +
                     " controllers; the first one is used");
    loaded.push_back(std::move(entry));
    firstLoad = true;
    return &loaded.back();
}

void Navigator::Deactivate(Loaded& scene) {
    GameObject* root = scene.root.Get();
    if (!root)
        return;
    NavigableController* c = scene.controller.Get();
    if (c)
        RunOnce(c->OnDeactive, c, "on-deactivated", scene.name);
    root = scene.root.Get();
    if (!root)
        return;
    if (c && scene.controller && !c->KeepsSceneCached()) {
        std::string sceneName = scene.name;
        Destroy(root);
        std::erase_if(loaded, [&](const Loaded& l) { return l.name == sceneName; });
        return;
    }
    root->SetActive(false);
}

// --- the lock -----------------------------------------------------------------------------------------

Routine Navigator::AcquireLock() {
    do {
        co_await WaitForEndOfFrame{};
    } while (busy);
    busy = true;
}

// --- open popup ---------------------------------------------------------------------------------------

void Navigator::OpenPopup(const std::string& sceneName, std::any data, Callback onActivated,
                          Callback onDeactivated) {
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: OpenPopup('" + sceneName + "') while the navigator is inactive");
        return;
    }
    ++pending;
    StartCoroutine(
        OpenPopupRoutine(sceneName, std::move(data), std::move(onActivated), std::move(onDeactivated)));
}

Routine Navigator::OpenPopupRoutine(std::string sceneName, std::any data, Callback onActivated,
                                    Callback onDeactivated) {
    co_await AcquireLock();
    // Already open (or still playing its close): let the next close through without the lock, and wait
    // until it is gone; then it opens again.
    if (StackIndex(sceneName) >= 0 || IsClosing(sceneName)) {
        if (StackIndex(sceneName) >= 0)
            closeSkipsLock = true;
        while (true) {
            GameObject* root = FindScene(sceneName);
            if (!root || !root->activeSelf())
                break;
            co_await NextFrame{};
        }
        // The popup may have gone another way (closed by name): a skip nobody used must not linger.
        closeSkipsLock = false;
    }
    if (StackIndex(sceneName) >= 0) {
        Log::Warning("This popup was added to stack!");
        busy = false;
        --pending;
        co_return;
    }
    NavigableController* below = TopController();
    Handle<NavigableController> belowHandle(below);
    int depth = static_cast<int>(stack.size());
    long long serial = nextSerial++;
    stack.push_back({sceneName, serial, false});
    popupStack.push_back(sceneName);
    if (GameObject* dim = DimLayer(depth))
        dim->SetActive(true);
    RefreshLayers();
    RaiseShield();

    bool firstLoad = false;
    Loaded* scene = LoadOrGet(sceneName, firstLoad);
    if (!scene) {
        int i = StackIndexOfSerial(serial);
        if (i >= 0) {
            stack.erase(stack.begin() + i);
            popupStack.erase(popupStack.begin() + i);
        }
        RefreshLayers();
        LowerShield();
        busy = false;
        --pending;
        co_return;
    }
    Handle<GameObject> root = scene->root;
    Handle<NavigableController> controller = scene->controller;
    if (NavigableController* c = controller.Get()) {
        c->OnActive = std::move(onActivated);
        c->OnDeactive = std::move(onDeactivated);
        RunOnce(c->OnActive, c, "on-activated", sceneName);
    }
    if (!firstLoad)
        if (GameObject* r = root.Get())
            r->SetActive(true);
    Place(root.Get(), depth + 1);
    if (NavigableController* c = controller.Get())
        Guard("OnSet", sceneName, [&] { c->OnSet(data); });

    co_await Animate(root, true);

    // A close by name during the animation took the popup away: nothing of its open is left to finish.
    int index = StackIndexOfSerial(serial);
    if (index >= 0) {
        stack[static_cast<size_t>(index)].shown = true;
        if (NavigableController* c = controller.Get()) {
            Guard("OnFocus", sceneName, [&] { c->OnFocus(true); });
            Guard("OnShow", sceneName, [&] { c->OnShow(); });
            NavigableController* below = belowHandle.Get();
            ApplyMusicOnOpen(controller.Get(), below ? below->GetCurrentMusic() : std::string());
        }
    }
    LowerShield();
    if (index >= 0)
        if (NavigableController* b = belowHandle.Get())
            Guard("OnFocus", b->name(), [&] { b->OnFocus(false); });
    busy = false;
    --pending;
}

// --- close --------------------------------------------------------------------------------------------

void Navigator::Close(bool immediate, std::function<void()> onClosed) {
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: Close() while the navigator is inactive");
        return;
    }
    ++pending;
    StartCoroutine(CloseRoutine(immediate, std::move(onClosed)));
}

Routine Navigator::CloseRoutine(bool immediate, std::function<void()> onClosed) {
    // A close let through by a waiting open borrows that open's lock: it must not release it either, or a
    // third request could slip in before the open resumes.
    bool borrowed = false;
    if (closeSkipsLock) {
        closeSkipsLock = false;
        borrowed = true;
    } else {
        // The pass-through is looked for at every check, not only when the close was asked for: a close asked
        // for in the same frame as an open of a popup already open would otherwise wait for a lock that the
        // open holds until that very close has run.
        while (true) {
            co_await WaitForEndOfFrame{};
            if (closeSkipsLock) {
                closeSkipsLock = false;
                borrowed = true;
                break;
            }
            if (!busy) {
                busy = true;
                break;
            }
        }
    }
    if (!stack.empty()) {
        StackEntry top = stack.back();
        stack.pop_back();
        popupStack.pop_back();
        int depth = static_cast<int>(stack.size()) + 1;
        closing.push_back({top.name, depth, top.serial});
        RefreshLayers();
        RaiseShield();
        Loaded* scene = Find(top.name);
        Handle<GameObject> root = scene ? scene->root : Handle<GameObject>();
        Handle<NavigableController> controller = scene ? scene->controller : Handle<NavigableController>();
        if (NavigableController* c = controller.Get()) {
            Guard("OnFocus", top.name, [&] { c->OnFocus(false); });
            Guard("OnHide", top.name, [&] { c->OnHide(); });
        }
        if (!immediate)
            co_await Animate(root, false);
        else
            StopAnimation(root);
        if (Loaded* s = Find(top.name))
            Deactivate(*s);
        std::erase_if(closing, [&](const Closing& c) { return c.serial == top.serial; });
        RefreshLayers();
        LowerShield();
        // The uncovered scene: whatever is on top once this popup is gone.
        if (NavigableController* up = TopController()) {
            Guard("OnFocus", up->name(), [&] { up->OnFocus(true); });
            RestoreMusic(up);
        }
        if (onClosed)
            Guard("close callback", top.name, [&] { onClosed(); });
    } else if (screenHistory.size() >= 2) {
        // Back one screen. Every screen of this game is a history of its own, so this never happens here;
        // it is kept so the contract holds for a game that stacks screens.
        std::string previous = screenHistory[screenHistory.size() - 2];
        screenHistory.pop_back();
        screenHistory.pop_back();
        if (!borrowed)
            busy = false;
        --pending;
        OpenScreen(previous);
        co_return;
    }
    if (!borrowed)
        busy = false;
    --pending;
}

void Navigator::ClosePopup(const std::string& sceneName, bool immediate) {
    int index = StackIndex(sceneName);
    if (index < 0)
        return;
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: ClosePopup('" + sceneName + "') while the navigator is inactive");
        return;
    }
    StackEntry entry = stack[static_cast<size_t>(index)];
    bool wasTop = index == static_cast<int>(stack.size()) - 1;
    stack.erase(stack.begin() + index);
    popupStack.erase(popupStack.begin() + index);
    closing.push_back({sceneName, index + 1, entry.serial});
    // The popups above move down a depth at once, so the stack, their depths and the dims agree even while
    // this one plays its hide animation (or an open of another popup is still animating).
    RefreshLayers();
    ++pending;
    StartCoroutine(CloseByNameRoutine(sceneName, entry.serial, entry.shown && wasTop, immediate));
}

Routine Navigator::CloseByNameRoutine(std::string sceneName, long long serial, bool refocus, bool immediate) {
    RaiseShield();
    Loaded* scene = Find(sceneName);
    Handle<GameObject> root = scene ? scene->root : Handle<GameObject>();
    Handle<NavigableController> controller = scene ? scene->controller : Handle<NavigableController>();
    if (NavigableController* c = controller.Get()) {
        Guard("OnFocus", sceneName, [&] { c->OnFocus(false); });
        Guard("OnHide", sceneName, [&] { c->OnHide(); });
    }
    // Starting the hide ends a show animation still running on the same root.
    if (!immediate)
        co_await Animate(root, false);
    else
        StopAnimation(root);
    if (Loaded* s = Find(sceneName))
        Deactivate(*s);
    std::erase_if(closing, [&](const Closing& c) { return c.serial == serial; });
    RefreshLayers();
    LowerShield();
    if (refocus)
        if (NavigableController* up = TopController()) {
            Guard("OnFocus", up->name(), [&] { up->OnFocus(true); });
            RestoreMusic(up);
        }
    --pending;
}

// --- open screen --------------------------------------------------------------------------------------

void Navigator::OpenScreen(const std::string& sceneName, std::any data) {
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: OpenScreen('" + sceneName + "') while the navigator is inactive");
        return;
    }
    ++pending;
    StartCoroutine(OpenScreenRoutine(sceneName, std::move(data)));
}

void Navigator::CloseAllImmediate(const std::string& except) {
    // Top first, each as a close would, but with no animation and no focus handed down.
    while (!stack.empty()) {
        StackEntry top = stack.back();
        stack.pop_back();
        popupStack.pop_back();
        if (Loaded* s = Find(top.name)) {
            if (NavigableController* c = s->controller.Get()) {
                Guard("OnFocus", top.name, [&] { c->OnFocus(false); });
                Guard("OnHide", top.name, [&] { c->OnHide(); });
            }
            if (Loaded* again = Find(top.name))
                Deactivate(*again);
        }
    }
    RefreshLayers();
    if (!currentScreen.empty() && currentScreen != except) {
        std::string old = currentScreen;
        currentScreen.clear();
        if (Loaded* s = Find(old)) {
            if (NavigableController* c = s->controller.Get()) {
                Guard("OnFocus", old, [&] { c->OnFocus(false); });
                Guard("OnHide", old, [&] { c->OnHide(); });
            }
            if (Loaded* again = Find(old))
                Deactivate(*again);
        }
    }
}

Routine Navigator::OpenScreenRoutine(std::string sceneName, std::any data) {
    co_await AcquireLock();
    if (sceneName == currentScreen) {
        busy = false;
        --pending;
        co_return;
    }
    auto inHistory = std::find(screenHistory.begin(), screenHistory.end(), sceneName);
    if (inHistory != screenHistory.end() && inHistory != screenHistory.begin()) {
        Log::Warning("This screen was added to stack!");
        busy = false;
        --pending;
        co_return;
    }
    RaiseShield();
    NavigableController* previous = TopController();
    std::string belowMusic = previous ? previous->GetCurrentMusic() : std::string();
    if (hideScreenBeforeLoad)
        CloseAllImmediate({});
    // Objects not kept across screen changes go; the scenes root and what lies under it stay.
    World::Get().LoadScene("", false);
    bool firstLoad = false;
    Loaded* scene = LoadOrGet(sceneName, firstLoad);
    if (!scene) {
        if (!hideScreenBeforeLoad)
            CloseAllImmediate({});
        LowerShield();
        busy = false;
        --pending;
        co_return;
    }
    Handle<GameObject> root = scene->root;
    Handle<NavigableController> controller = scene->controller;
    if (NavigableController* c = controller.Get()) {
        // Screens are opened without callbacks here; the slots are still reset so none of an earlier open
        // survives.
        c->OnActive = nullptr;
        c->OnDeactive = nullptr;
    }
    if (!firstLoad)
        if (GameObject* r = root.Get())
            r->SetActive(true);
    Place(root.Get(), 0);
    if (!hideScreenBeforeLoad)
        CloseAllImmediate(sceneName);
    currentScreen = sceneName;
    screenHistory.assign(1, sceneName);
    if (NavigableController* c = controller.Get()) {
        Guard("OnSet", sceneName, [&] { c->OnSet(data); });
        Guard("OnFocus", sceneName, [&] { c->OnFocus(true); });
        Guard("OnShow", sceneName, [&] { c->OnShow(); });
        ApplyMusicOnOpen(controller.Get(), belowMusic);
    }
    LowerShield();
    busy = false;
    --pending;
}

// --- music --------------------------------------------------------------------------------------------

void Navigator::ApplyMusicOnOpen(NavigableController* controller, const std::string& belowMusic) {
    if (!controller)
        return;
    if (!globalMusic.empty()) {
        PlayMusic(globalMusic);
        return;
    }
    switch (controller->GetMusicMode()) {
    case MusicMode::None:
        StopMusic();
        break;
    case MusicMode::Same:
        controller->SetCurrentMusic(belowMusic);
        PlayMusic(belowMusic);
        break;
    case MusicMode::Play:
        controller->SetCurrentMusic(controller->GetMusicName());
        PlayMusic(controller->GetMusicName());
        break;
    case MusicMode::Custom:
        StopMusic();
        controller->SetCurrentMusic(controller->GetMusicName());
        break;
    }
}

void Navigator::RestoreMusic(NavigableController* controller) {
    if (!controller)
        return;
    if (!globalMusic.empty()) {
        PlayMusic(globalMusic);
        return;
    }
    if (controller->GetMusicMode() == MusicMode::None)
        StopMusic();
    else
        PlayMusic(controller->GetCurrentMusic());
}

// --- animation ----------------------------------------------------------------------------------------

Routine Navigator::Animate(Handle<GameObject> rootHandle, bool show) {
    GameObject* root = rootHandle.Get();
    if (!root)
        co_return;
    SceneTransition::Kind kind = SceneTransition::Kind::ScaleFade;
    float duration = show ? showDuration : hideDuration;
    float fromScale = 0.85f;
    if (auto* t = root->GetComponent<SceneTransition>(); t && t->enabled()) {
        kind = t->kind;
        duration = show ? t->showDuration : t->hideDuration;
        fromScale = t->fromScale;
    }
    if (kind == SceneTransition::Kind::None || duration <= 0.0f) {
        co_await WaitForEndOfFrame{};
        co_return;
    }
    auto* group = root->GetComponent<CanvasGroup>();
    if (!group)
        group = root->AddComponent<CanvasGroup>();
    Handle<CanvasGroup> groupHandle(group);
    // Each animation of a root takes a new token; one that finds a newer token has been replaced (a close by
    // name during a show) and stops where it is.
    int token = ++animationTokens[root->InstanceId()];
    std::uint64_t key = root->InstanceId();
    Vec2 restScale{1.0f, 1.0f};
    auto apply = [&](float t) {
        GameObject* r = rootHandle.Get();
        CanvasGroup* g = groupHandle.Get();
        if (!r || !g)
            return;
        float e = EaseOutCubic(t);
        float shown = show ? e : 1.0f - e;
        g->alpha = shown;
        if (kind == SceneTransition::Kind::ScaleFade) {
            float s = fromScale + (1.0f - fromScale) * shown;
            r->transform()->SetLocalScale(restScale * s);
        }
    };
    apply(0.0f);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await NextFrame{};
        if (!rootHandle || animationTokens[key] != token)
            co_return;
        elapsed += Time::unscaledDeltaTime();
        apply(std::min(1.0f, elapsed / duration));
    }
    if (!show) {
        // Closed: back to rest, so the next open (or a scene read while cached) starts from a clean state.
        if (GameObject* r = rootHandle.Get())
            r->transform()->SetLocalScale(restScale);
        if (CanvasGroup* g = groupHandle.Get())
            g->alpha = 1.0f;
    }
}

void Navigator::StopAnimation(Handle<GameObject> rootHandle) {
    GameObject* root = rootHandle.Get();
    if (!root)
        return;
    ++animationTokens[root->InstanceId()];
    root->transform()->SetLocalScale({1.0f, 1.0f});
    if (auto* g = root->GetComponent<CanvasGroup>())
        g->alpha = 1.0f;
}

// --- back key -----------------------------------------------------------------------------------------

void Navigator::Update() {
    if (!backKeyEnabled || !Input::GetBackKeyDown())
        return;
    if (Engine* e = Engine::Current(); e && e->Paused())
        return;
    if (NavigableController* top = TopController())
        Guard("OnKeyBack", top->name(), [&] { top->OnKeyBack(); });
    else
        Close();
}

namespace {
const bool registered = RegisterComponent<Navigator>("Navigator")
                            .Field("firstScreen", &Navigator::firstScreen)
                            .Field("loadingScene", &Navigator::loadingScene)
                            .Field("showLoadingScene", &Navigator::showLoadingScene)
                            .Field("backKeyEnabled", &Navigator::backKeyEnabled)
                            .Field("dimColor", &Navigator::dimColor)
                            .Field("hideScreenBeforeLoad", &Navigator::hideScreenBeforeLoad)
                            .Field("showDuration", &Navigator::showDuration)
                            .Field("hideDuration", &Navigator::hideDuration)
                            .Field("depthSortingStep", &Navigator::depthSortingStep)
                            .Field("globalMusic", &Navigator::globalMusic)
                            .Done();
} // namespace

} // namespace eng
