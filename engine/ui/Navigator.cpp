/*
 * Opens and closes screens and stacked popups in coroutines that take turns through a request
 * queue. OpenPopup, Close and OpenScreen append a Request and start a routine, which waits in
 * WaitTurn until TryBegin lets it run; its RequestEnd removes the request however the routine
 * ends. ClosePopup goes around the queue and is tracked in closing. The lists stack and popupStack
 * change together: entry i lies at depth i + 1 with dim layer i under it. Hooks and callbacks can
 * change all of this, so routines keep handles, ids and serials and look things up again after a
 * call or a wait.
 */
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
    // The standard leaves a moved-from std::function in an unspecified state, so the slot is
    // emptied explicitly.
    slot = nullptr;
    Guard(what, scene, [&] { fn(controller); });
}

// Builds a canvas with one child stretched over it: anchors from 0 to 1 and a zero sizeDelta make
// the child as large as its parent. The image is a raycast target, so a layer is meant to take
// presses as well as to colour the screen. The layer comes back active; both callers switch it off
// until it is needed.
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

// Fast at first, slow at the end: 0.5 gives 1 - 0.125 = 0.875. It does not clamp, so the caller
// keeps t within 0 and 1.
float EaseOutCubic(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}

} // namespace

Navigator::Navigator() = default;

Navigator::~Navigator() = default;

Navigator* Navigator::Instance() {
    // The destroyed flag is tested as well as the handle, since a navigator marked destroyed may
    // still be reachable through it. If the stored one is no use, the world is searched and the
    // result remembered.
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
    // Comes last because the opens it queues rely on the scenes root, the layers root and the
    // shield made above.
    OnFirstSceneLoad();
}

void Navigator::OnDestroy() {
    // A second navigator that Awake switched off must not clear the handle of the one in charge.
    if (instance.Get() == this)
        instance = nullptr;
}

void Navigator::OnFirstSceneLoad() {
    // Both opens are only queued here. With both set, the loading scene takes the first turn and
    // the first screen replaces it in the next.
    if (showLoadingScene && !loadingScene.empty())
        OpenScreen(loadingScene);
    if (!firstScreen.empty())
        OpenScreen(firstScreen);
}

// --- state --------------------------------------------------------------------------------------------

Navigator::Loaded* Navigator::Find(const std::string& sceneName) {
    // An entry whose root is gone is passed over, so a scene destroyed elsewhere counts as not
    // loaded. The result points into loaded and must not be kept across a change of that list.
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

// A serial names one opening of a popup, a name any of them. After a wait, a popup that was closed
// and opened again would still match by name, but not by serial.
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
    // The top popup decides alone: if its scene is not loaded, as while its open is still loading
    // it, the result is null and not the scene below.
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
    // Layers are made on demand and kept, with every missing one up to depth created in order.
    // With a step of 100, dim 0 sorts at 50 and dim 1 at 150, while the popups over them are
    // offset by 100 and 200. The depth must not be negative. The result is null once the layers
    // root is gone.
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
    // The offset is set, not added, so placing the same scene again at each refresh does no harm.
    // Inactive canvases are included, as they may be switched on later.
    for (Canvas* c : root->GetComponentsInChildren<Canvas>(true))
        c->depthOffset = depth * depthSortingStep;
}

// Works out depths and dims afresh from stack and closing, so it can be called after any change to
// either. With two popups open they are placed at depths 1 and 2, and dims 0 and 1 are on.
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
    // Covers both lists: dims that are needed but not made yet, and existing ones beyond the
    // needed range that have to go off.
    int count = std::max(static_cast<int>(needed.size()), static_cast<int>(dims.size()));
    for (int d = 0; d < count; ++d) {
        bool on = d < static_cast<int>(needed.size()) && needed[static_cast<size_t>(d)];
        // A layer that is neither needed nor made is not created just to be hidden.
        if (!on && d >= static_cast<int>(dims.size()))
            continue;
        if (GameObject* dim = DimLayer(d)) {
            if (dim->activeSelf() != on)
                dim->SetActive(on);
            // The colour is written again at each refresh, so a changed dimColor reaches layers
            // that already exist.
            if (on)
                if (auto* image = dim->GetComponentInChildren<Image>(true))
                    image->color = dimColor;
        }
    }
}

void Navigator::RaiseShield() {
    // Counted, because a queued request and a close by name can hold the shield at the same time.
    // It goes on with the first holder and off with the last.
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
    // The flag tells the caller whether the root is already active: a scene just loaded is, while
    // a cached one has to be activated by the caller. The returned pointer lasts only until loaded
    // changes.
    firstLoad = false;
    if (Loaded* l = Find(sceneName))
        return l;
    // Find skipped any entry of this name whose root is gone. Dropping it here keeps one entry per
    // name.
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
    // Handles are collected first, so the loop below does not walk the scene's own list of roots
    // while it moves objects out of it.
    for (auto& r : scene->Roots())
        roots.emplace_back(r.get());
    // The other roots become children of the main one, so activating, hiding or destroying that
    // one root covers the whole scene.
    for (auto& h : roots)
        if (GameObject* g = h.Get(); g && g != root)
            g->transform()->SetParent(root->transform(), false);
    root->transform()->SetParent(ScenesRoot(), false);
    // Must follow the moves above: the objects have to be out of the scene before it is unloaded.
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
    // The callback may have destroyed the root, so it is fetched again before use.
    root = scene.root.Get();
    if (!root)
        return;
    // The handle is tested again before c is used, since the callback may have destroyed the
    // controller too. A scene without a controller is kept and only hidden.
    if (c && scene.controller && !c->KeepsSceneCached()) {
        // The name is copied because scene is itself an entry of loaded: erase_if would otherwise
        // compare against a string it is removing. After the erase, scene must not be touched.
        std::string sceneName = scene.name;
        Destroy(root);
        std::erase_if(loaded, [&](const Loaded& l) { return l.name == sceneName; });
        return;
    }
    root->SetActive(false);
}

// --- the request queue --------------------------------------------------------------------------------

Navigator::RequestEnd::RequestEnd(Navigator* n, RequestId requestId, bool closeByName)
    : navigator(n), id(requestId), byName(closeByName) {}

Navigator::RequestEnd::~RequestEnd() {
    // Runs when the routine returns, and also when it is stopped (its navigator deactivated or destroyed).
    Navigator* n = navigator.Get();
    if (!n)
        return;
    // For a close by name, id carries the popup's serial. Serials and request ids are counted
    // separately and can be equal, so byName has to choose the list.
    if (byName)
        n->EndCloseByName(static_cast<long long>(id));
    else
        n->EndRequest(id);
}

Navigator::RequestId Navigator::Enqueue(RequestKind kind, const std::string& sceneName) {
    Request r;
    r.id = nextRequest++;
    r.kind = kind;
    r.name = sceneName;
    queue.push_back(std::move(r));
    return queue.back().id;
}

void Navigator::EndRequest(RequestId id) {
    // Ending a request twice is harmless, because the second call finds nothing. This happens when
    // Cancel has removed the request before its routine's RequestEnd runs.
    auto it = std::find_if(queue.begin(), queue.end(), [&](const Request& r) { return r.id == id; });
    if (it == queue.end())
        return;
    bool shieldRaised = it->shieldRaised;
    queue.erase(it);
    // A request that ended early (a failed load, a stopped routine) still leaves no shield behind.
    if (shieldRaised && !destroyed)
        LowerShield();
}

void Navigator::EndCloseByName(long long serial) {
    // CloseByNameRoutine calls this itself, and its RequestEnd calls it again; the second call
    // finds no entry and returns.
    auto it = std::find_if(closing.begin(), closing.end(), [&](const Closing& c) { return c.serial == serial; });
    if (it == closing.end())
        return;
    bool shieldRaised = it->shieldRaised;
    // The entry goes before the refresh, which would otherwise keep this popup's dim on.
    closing.erase(it);
    if (destroyed)
        return;
    RefreshLayers();
    if (shieldRaised)
        LowerShield();
}

Navigator::Request* Navigator::FindRequest(RequestId id) {
    for (Request& r : queue)
        if (r.id == id)
            return &r;
    return nullptr;
}

bool Navigator::AnyRunning() const {
    // An open in WaitingForClose counts as running too, so it keeps its turn while it waits and
    // the requests behind it do not start.
    return std::any_of(queue.begin(), queue.end(),
                       [](const Request& r) { return r.state != RequestState::Waiting; });
}

bool Navigator::IsBusy() const {
    return AnyRunning();
}

int Navigator::PendingRequests() const {
    // Only closes by name are added. A queued close also has an entry in closing and would be
    // counted twice.
    auto byName = std::count_if(closing.begin(), closing.end(), [](const Closing& c) { return c.byName; });
    return static_cast<int>(queue.size() + static_cast<size_t>(byName));
}

// Gives a waiting request its turn if it may have it, and reports whether it did. With a queue of
// an open in WaitingForClose and two closes, the first close runs at once and the second stays
// until both are done. With passThroughOnly set, only that way past a waiting open is tried.
bool Navigator::TryBegin(RequestId id, bool passThroughOnly) {
    Request* r = FindRequest(id);
    if (!r || r->state != RequestState::Waiting)
        return false;
    // An open waiting for the top popup to close lets the first close after it through (only one).
    if (r->kind == RequestKind::Close && queue.front().state == RequestState::WaitingForClose &&
        std::none_of(queue.begin(), queue.end(), [](const Request& q) { return q.passesThrough; })) {
        r->state = RequestState::Running;
        r->passesThrough = true;
        return true;
    }
    if (passThroughOnly || AnyRunning())
        return false;
    // The oldest waiting request is next: reaching another id first means it is not this one's
    // turn.
    for (Request& q : queue) {
        if (q.state != RequestState::Waiting)
            continue;
        if (q.id != id)
            return false;
        q.state = RequestState::Running;
        return true;
    }
    return false;
}

Routine Navigator::WaitTurn(RequestId id) {
    // The wait comes before the first test, so a request that goes through here does not start
    // within the call that made it, even when the queue is otherwise empty.
    do {
        co_await WaitForEndOfFrame{};
    } while (!TryBegin(id, false));
}

void Navigator::RaiseShield(Request& request) {
    if (request.shieldRaised)
        return;
    // The flag ties one raise to one request, so LowerShield(id) and EndRequest together lower it
    // only once.
    request.shieldRaised = true;
    RaiseShield();
}

void Navigator::LowerShield(RequestId id) {
    if (Request* r = FindRequest(id); r && r->shieldRaised) {
        r->shieldRaised = false;
        LowerShield();
    }
}

bool Navigator::Cancel(std::deque<Request>::iterator it) {
    // A running request has already begun to change the stack or the screens and is left to
    // finish. One still waiting has not raised the shield, so removing it leaves nothing to undo.
    if (it->state == RequestState::Running)
        return false;
    // Copied out first, because the erase makes the iterator invalid.
    CoroutineHandle routine = it->routine;
    queue.erase(it);
    // Its frame is freed later; its end finds nothing left to end.
    StopCoroutine(routine);
    return true;
}

bool Navigator::CancelRequest(RequestId id) {
    auto it = std::find_if(queue.begin(), queue.end(), [&](const Request& r) { return r.id == id; });
    return it != queue.end() && Cancel(it);
}

int Navigator::CancelWaitingOpens(const std::string& sceneName) {
    int n = 0;
    // Cancel erases from the deque, which invalidates the iterators, so the search starts again
    // from the front after each hit.
    for (bool found = true; found;) {
        found = false;
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if (it->kind != RequestKind::Close && it->name == sceneName && it->state != RequestState::Running &&
                Cancel(it)) {
                ++n;
                found = true;
                break;
            }
    }
    return n;
}

bool Navigator::IsOpenOrWaiting(const std::string& sceneName) const {
    if (sceneName.empty())
        return false;
    // A running popup open is found by its stack entry, so the queue is asked only about opens
    // that have not got that far.
    if (sceneName == currentScreen || StackIndex(sceneName) >= 0)
        return true;
    return std::any_of(queue.begin(), queue.end(), [&](const Request& r) {
        return r.kind != RequestKind::Close && r.name == sceneName && r.state != RequestState::Running;
    });
}

// --- focus --------------------------------------------------------------------------------------------

void Navigator::GiveFocus(NavigableController* c) {
    if (!c)
        return;
    focused = c;
    Guard("OnFocus", c->name(), [&] { c->OnFocus(true); });
}

void Navigator::TakeFocus(NavigableController* c) {
    if (!c)
        return;
    // OpenPopupRoutine focuses the new popup before it takes the focus from the scene below.
    // Without this test the second step would wipe out the new holder.
    if (focused.Get() == c)
        focused = nullptr;
    Guard("OnFocus", c->name(), [&] { c->OnFocus(false); });
}

void Navigator::RefocusTop() {
    // Two closes at once (a close by name while another plays its close) hand the focus back once, when
    // the last of them has ended.
    if (!closing.empty())
        return;
    NavigableController* up = TopController();
    // A controller that already has the focus is not told again, and its music is not restarted.
    if (!up || focused.Get() == up)
        return;
    // A popup whose open still animates gains the focus at the end of its open.
    if (!stack.empty() && !stack.back().shown)
        return;
    GiveFocus(up);
    RestoreMusic(up);
}

// --- open popup ---------------------------------------------------------------------------------------

Navigator::RequestId Navigator::OpenPopup(const std::string& sceneName, std::any data, Callback onActivated,
                                          Callback onDeactivated) {
    // Refused before anything is queued; the returned 0 tells the caller that no request was made.
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: OpenPopup('" + sceneName + "') while the navigator is inactive");
        return 0;
    }
    RequestId id = Enqueue(RequestKind::OpenPopup, sceneName);
    CoroutineHandle routine = StartCoroutine(
        OpenPopupRoutine(id, sceneName, std::move(data), std::move(onActivated), std::move(onDeactivated)));
    if (Request* r = FindRequest(id))
        r->routine = routine;
    return id;
}

// The arguments are taken by value because the routine outlives the call that started it, and
// references could dangle at the first wait. Once it has its turn it claims a stack entry, raises
// the shield, loads the scene, runs the opening hooks, animates, and only then hands over the
// focus.
Routine Navigator::OpenPopupRoutine(RequestId id, std::string sceneName, std::any data, Callback onActivated,
                                    Callback onDeactivated) {
    RequestEnd end(this, id);
    co_await WaitTurn(id);
    int onStack = StackIndex(sceneName);
    // Covered by another popup: only the popup on top can be closed by the next close, so waiting for this
    // one would wait for ever (and every request behind it).
    if (onStack >= 0 && onStack != static_cast<int>(stack.size()) - 1) {
        Log::Warning("This popup was added to stack!");
        co_return;
    }
    // Open on top (or still playing its close): let the next close through and wait until it is gone;
    // then it opens again.
    if (onStack >= 0 || IsClosing(sceneName)) {
        // The state changes only while the popup is still on the stack. If it is already closing
        // no further close is needed, and letting one through would take away the popup beneath
        // it.
        if (onStack >= 0)
            if (Request* r = FindRequest(id))
                r->state = RequestState::WaitingForClose;
        // Looked at once a frame: the popup is gone when its root is destroyed or switched off.
        while (true) {
            GameObject* root = FindScene(sceneName);
            if (!root || !root->activeSelf())
                break;
            co_await NextFrame{};
        }
        if (Request* r = FindRequest(id))
            r->state = RequestState::Running;
    }
    // The wait also ends when the root was destroyed elsewhere while the stack entry stayed. A
    // second entry of the same name is refused, since lookups by name expect one.
    if (StackIndex(sceneName) >= 0) {
        Log::Warning("This popup was added to stack!");
        co_return;
    }
    // Taken before the push, as afterwards the top would be the new popup. The handle notices if
    // the controller below is destroyed during the load or the animation.
    NavigableController* below = TopController();
    Handle<NavigableController> belowHandle(below);
    std::string belowName = !stack.empty() ? stack.back().name : currentScreen;
    int depth = static_cast<int>(stack.size());
    long long serial = nextSerial++;
    // Entered as not shown, which keeps RefocusTop from giving this popup the focus before its
    // animation has ended.
    stack.push_back({sceneName, serial, false});
    popupStack.push_back(sceneName);
    if (GameObject* dim = DimLayer(depth))
        dim->SetActive(true);
    RefreshLayers();
    if (Request* r = FindRequest(id))
        RaiseShield(*r);

    bool firstLoad = false;
    Loaded* scene = LoadOrGet(sceneName, firstLoad);
    if (!scene) {
        // Takes back the entry made above, found by serial because code run by the load may have
        // changed the stack. The refresh then drops the dim, and RequestEnd lowers the shield.
        int i = StackIndexOfSerial(serial);
        if (i >= 0) {
            stack.erase(stack.begin() + i);
            popupStack.erase(popupStack.begin() + i);
        }
        RefreshLayers();
        co_return;
    }
    // Handles are copied out of the entry, since the hooks below may change loaded and leave the
    // scene pointer dangling.
    Handle<GameObject> root = scene->root;
    Handle<NavigableController> controller = scene->controller;
    if (NavigableController* c = controller.Get()) {
        c->OnActive = std::move(onActivated);
        // Only stored here: it runs later, from Deactivate. The on-activated callback runs right
        // away, before a cached root is switched on.
        c->OnDeactive = std::move(onDeactivated);
        RunOnce(c->OnActive, c, "on-activated", sceneName);
    }
    if (!firstLoad)
        if (GameObject* r = root.Get())
            r->SetActive(true);
    // The earlier RefreshLayers could not place this scene if it was not loaded yet, so it is
    // placed now.
    Place(root.Get(), depth + 1);
    if (NavigableController* c = controller.Get())
        Guard("OnSet", sceneName, [&] { c->OnSet(data); });

    co_await Animate(root, true);

    // A close by name during the animation took the popup away: nothing of its open is left to finish.
    int index = StackIndexOfSerial(serial);
    if (index >= 0) {
        stack[static_cast<size_t>(index)].shown = true;
        if (NavigableController* c = controller.Get()) {
            // The new popup gains the focus before the scene below loses it, further down.
            GiveFocus(c);
            Guard("OnShow", sceneName, [&] { c->OnShow(); });
            NavigableController* b = belowHandle.Get();
            ApplyMusicOnOpen(controller.Get(), b ? b->GetCurrentMusic() : std::string());
        }
    }
    LowerShield(id);
    // Only a scene still open below loses the focus (it may have been closed by name meanwhile).
    bool belowStillOpen = StackIndex(belowName) >= 0 || (!belowName.empty() && belowName == currentScreen);
    if (index >= 0 && belowStillOpen)
        if (NavigableController* b = belowHandle.Get())
            TakeFocus(b);
}

// --- close --------------------------------------------------------------------------------------------

Navigator::RequestId Navigator::Close(bool immediate, std::function<void()> onClosed) {
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: Close() while the navigator is inactive");
        return 0;
    }
    RequestId id = Enqueue(RequestKind::Close, {});
    CoroutineHandle routine = StartCoroutine(CloseRoutine(id, immediate, std::move(onClosed)));
    // A close let through at once may already be over by now, so the request is looked up again
    // and may be missing.
    if (Request* r = FindRequest(id))
        r->routine = routine;
    return id;
}

Routine Navigator::CloseRoutine(RequestId id, bool immediate, std::function<void()> onClosed) {
    RequestEnd end(this, id);
    // A close asked for while an open waits for its popup to close goes through at once; otherwise it
    // waits its turn (and still goes through if such an open comes to wait meanwhile).
    if (!TryBegin(id, true))
        co_await WaitTurn(id);
    if (!stack.empty()) {
        StackEntry top = stack.back();
        stack.pop_back();
        popupStack.pop_back();
        // Counted after the pop, this is the depth the popup had: with two popups open one entry
        // remains, so the closing one keeps depth 2 and dim 1.
        int depth = static_cast<int>(stack.size()) + 1;
        closing.push_back({top.name, depth, top.serial});
        RefreshLayers();
        if (Request* r = FindRequest(id))
            RaiseShield(*r);
        Loaded* scene = Find(top.name);
        // A scene that is no longer loaded gives empty handles: the hooks are skipped, Animate
        // returns at once, and the bookkeeping below still runs.
        Handle<GameObject> root = scene ? scene->root : Handle<GameObject>();
        Handle<NavigableController> controller = scene ? scene->controller : Handle<NavigableController>();
        if (NavigableController* c = controller.Get()) {
            TakeFocus(c);
            Guard("OnHide", top.name, [&] { c->OnHide(); });
        }
        if (!immediate)
            co_await Animate(root, false);
        else
            StopAnimation(root);
        // Looked up again, because OnHide or anything that ran during the animation may have
        // removed the entry.
        if (Loaded* s = Find(top.name))
            Deactivate(*s);
        // Has to go before RefocusTop, which does nothing while any close is listed. The serial
        // leaves other closes alone.
        std::erase_if(closing, [&](const Closing& c) { return c.serial == top.serial; });
        RefreshLayers();
        LowerShield(id);
        // The uncovered scene: whatever is on top once this popup is gone.
        RefocusTop();
        if (onClosed)
            Guard("close callback", top.name, [&] { onClosed(); });
    } else if (screenHistory.size() >= 2) {
        // Back one screen. Every screen of this game is a history of its own, so this never happens here;
        // it is kept so the contract holds for a game that stacks screens.
        std::string previous = screenHistory[screenHistory.size() - 2];
        screenHistory.pop_back();
        screenHistory.pop_back();
        EndRequest(id);
        OpenScreen(previous);
    }
}

void Navigator::ClosePopup(const std::string& sceneName, bool immediate) {
    // An open still waiting would bring the popup back after this close (or show it although it was
    // closed before it could open).
    CancelWaitingOpens(sceneName);
    int index = StackIndex(sceneName);
    // A popup that is not on the stack needs no close; cancelling its waiting opens above was all
    // there was to do.
    if (index < 0)
        return;
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: ClosePopup('" + sceneName + "') while the navigator is inactive");
        return;
    }
    StackEntry entry = stack[static_cast<size_t>(index)];
    // This also ends an open of the same popup that is still animating: it looks for its serial
    // afterwards, finds none, and skips the focus and OnShow.
    stack.erase(stack.begin() + index);
    popupStack.erase(popupStack.begin() + index);
    closing.push_back({sceneName, index + 1, entry.serial, true});
    // The popups above move down a depth at once, so the stack, their depths and the dims agree even while
    // this one plays its hide animation (or an open of another popup is still animating).
    RefreshLayers();
    StartCoroutine(CloseByNameRoutine(sceneName, entry.serial, immediate));
}

Routine Navigator::CloseByNameRoutine(std::string sceneName, long long serial, bool immediate) {
    RequestEnd end(this, static_cast<RequestId>(serial), true);
    // The raise is noted in the closing entry, since this close has no request to hold it;
    // EndCloseByName lowers the shield from there.
    for (Closing& c : closing)
        if (c.serial == serial && !c.shieldRaised) {
            c.shieldRaised = true;
            RaiseShield();
        }
    Loaded* scene = Find(sceneName);
    Handle<GameObject> root = scene ? scene->root : Handle<GameObject>();
    Handle<NavigableController> controller = scene ? scene->controller : Handle<NavigableController>();
    if (NavigableController* c = controller.Get()) {
        TakeFocus(c);
        Guard("OnHide", sceneName, [&] { c->OnHide(); });
    }
    // Starting the hide ends a show animation still running on the same root.
    if (!immediate)
        co_await Animate(root, false);
    else
        StopAnimation(root);
    if (Loaded* s = Find(sceneName))
        Deactivate(*s);
    // Called here and not left to the end object, because RefocusTop refuses to act while this
    // close is still listed.
    EndCloseByName(serial);
    RefocusTop();
}

// --- open screen --------------------------------------------------------------------------------------

Navigator::RequestId Navigator::OpenScreen(const std::string& sceneName, std::any data) {
    if (!isActiveAndEnabled()) {
        Log::Error("Navigator: OpenScreen('" + sceneName + "') while the navigator is inactive");
        return 0;
    }
    RequestId id = Enqueue(RequestKind::OpenScreen, sceneName);
    CoroutineHandle routine = StartCoroutine(OpenScreenRoutine(id, sceneName, std::move(data)));
    if (Request* r = FindRequest(id))
        r->routine = routine;
    return id;
}

void Navigator::CloseAllImmediate(const std::string& except) {
    // Top first, each as a close would, but with no animation and no focus handed down.
    while (!stack.empty()) {
        StackEntry top = stack.back();
        // Removed before the hooks run, so they see a stack without this popup and the loop moves
        // on even if its scene is not loaded.
        stack.pop_back();
        popupStack.pop_back();
        if (Loaded* s = Find(top.name)) {
            if (NavigableController* c = s->controller.Get()) {
                TakeFocus(c);
                Guard("OnHide", top.name, [&] { c->OnHide(); });
            }
            // OnHide may have changed loaded, so the pointer from the first lookup is not used
            // again.
            if (Loaded* again = Find(top.name))
                Deactivate(*again);
        }
    }
    RefreshLayers();
    if (!currentScreen.empty() && currentScreen != except) {
        std::string old = currentScreen;
        // Cleared before the hooks, so the screen being closed no longer counts as current while
        // they run.
        currentScreen.clear();
        if (Loaded* s = Find(old)) {
            if (NavigableController* c = s->controller.Get()) {
                TakeFocus(c);
                Guard("OnHide", old, [&] { c->OnHide(); });
            }
            if (Loaded* again = Find(old))
                Deactivate(*again);
        }
    }
}

Routine Navigator::OpenScreenRoutine(RequestId id, std::string sceneName, std::any data) {
    RequestEnd end(this, id);
    co_await WaitTurn(id);
    // Asking for the current screen does nothing at all: popups over it stay open and OnSet is not
    // called.
    if (sceneName == currentScreen)
        co_return;
    auto inHistory = std::find(screenHistory.begin(), screenHistory.end(), sceneName);
    if (inHistory != screenHistory.end() && inHistory != screenHistory.begin()) {
        Log::Warning("This screen was added to stack!");
        co_return;
    }
    if (Request* r = FindRequest(id))
        RaiseShield(*r);
    // Read before anything is closed, for a new screen that keeps the music going. The source is
    // the top popup if there is one, otherwise the old screen.
    NavigableController* previous = TopController();
    std::string belowMusic = previous ? previous->GetCurrentMusic() : std::string();
    if (hideScreenBeforeLoad)
        CloseAllImmediate({});
    // Objects not kept across screen changes go; the scenes root and what lies under it stay.
    World::Get().LoadScene("", false);
    bool firstLoad = false;
    Loaded* scene = LoadOrGet(sceneName, firstLoad);
    if (!scene) {
        // The old screen goes down on a failed load as well, so in both modes a failure leaves no
        // current screen.
        if (!hideScreenBeforeLoad)
            CloseAllImmediate({});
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
    // In this mode the old screen and its popups stay up until the new one is loaded and active.
    // The new name is passed so that it is not taken down with them.
    if (!hideScreenBeforeLoad)
        CloseAllImmediate(sceneName);
    currentScreen = sceneName;
    // The history is replaced, not extended, so it holds just the current screen.
    screenHistory.assign(1, sceneName);
    // Screens have no show animation: OnSet, the focus and OnShow follow one another without a
    // wait between them.
    if (NavigableController* c = controller.Get()) {
        Guard("OnSet", sceneName, [&] { c->OnSet(data); });
        GiveFocus(c);
        Guard("OnShow", sceneName, [&] { c->OnShow(); });
        ApplyMusicOnOpen(controller.Get(), belowMusic);
    }
    LowerShield(id);
}

// --- music --------------------------------------------------------------------------------------------

void Navigator::ApplyMusicOnOpen(NavigableController* controller, const std::string& belowMusic) {
    if (!controller)
        return;
    // Global music overrides every mode, and the controller's current music is then left as it
    // was.
    if (!globalMusic.empty()) {
        PlayMusic(globalMusic);
        return;
    }
    switch (controller->GetMusicMode()) {
    case MusicMode::None:
        StopMusic();
        break;
    case MusicMode::Same:
        // The music of the scene below is recorded as the controller's own current one. A popup
        // over a screen playing "a" remembers "a", so RestoreMusic can bring it back when the
        // popup is uncovered later.
        controller->SetCurrentMusic(belowMusic);
        PlayMusic(belowMusic);
        break;
    case MusicMode::Play:
        controller->SetCurrentMusic(controller->GetMusicName());
        PlayMusic(controller->GetMusicName());
        break;
    case MusicMode::Custom:
        StopMusic();
        // Only the name is recorded; at opening the playing is left to the controller.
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
    // Relies on the name recorded at opening. For Custom that name is played from here, although
    // the opening itself only stopped the music.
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
    // An enabled SceneTransition on the root replaces the navigator's durations, the kind and the
    // starting scale; a disabled one is ignored.
    if (auto* t = root->GetComponent<SceneTransition>(); t && t->enabled()) {
        kind = t->kind;
        duration = show ? t->showDuration : t->hideDuration;
        fromScale = t->fromScale;
    }
    if (kind == SceneTransition::Kind::None || duration <= 0.0f) {
        // Even without an animation the routine gives up one frame end, so the steps after it do
        // not run in the same go as those before.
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
    // The id is kept apart because the root may be destroyed during a wait, and the token is still
    // looked up by it.
    std::uint64_t key = root->InstanceId();
    Vec2 restScale{1.0f, 1.0f};
    auto apply = [&](float t) {
        GameObject* r = rootHandle.Get();
        CanvasGroup* g = groupHandle.Get();
        if (!r || !g)
            return;
        // Half way through a show with a starting scale of 0.85, the alpha is 0.875 and the scale
        // 0.85 + 0.15 * 0.875, about 0.98. Half way through a hide the alpha is 0.125 and the
        // scale about 0.87.
        float e = EaseOutCubic(t);
        float shown = show ? e : 1.0f - e;
        g->alpha = shown;
        if (kind == SceneTransition::Kind::ScaleFade) {
            float s = fromScale + (1.0f - fromScale) * shown;
            r->transform()->SetLocalScale(restScale * s);
        }
    };
    // The first state is set before any wait, so a popup being shown does not flash up at full
    // size for a frame.
    apply(0.0f);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await NextFrame{};
        if (!rootHandle || animationTokens[key] != token)
            co_return;
        // Unscaled time keeps popups moving when the game's time scale is slowed or set to zero.
        elapsed += Time::unscaledDeltaTime();
        // The last step is cut to exactly 1, however long the frame was, so the animation ends on
        // its final values.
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
    // A newer token makes an animation still running on this root stop at its next frame, before
    // it can overwrite the resting values set below.
    ++animationTokens[root->InstanceId()];
    root->transform()->SetLocalScale({1.0f, 1.0f});
    if (auto* g = root->GetComponent<CanvasGroup>())
        g->alpha = 1.0f;
}

// --- back key -----------------------------------------------------------------------------------------

void Navigator::Update() {
    if (!backKeyEnabled || !Input::GetBackKeyDown())
        return;
    // The key is dropped while the engine is paused, not kept for later.
    if (Engine* e = Engine::Current(); e && e->Paused())
        return;
    // The top controller decides what back means, so nothing closes unless its hook asks for it. A
    // close is queued directly only when there is no controller, as for a top scene that has none.
    if (NavigableController* top = TopController())
        Guard("OnKeyBack", top->name(), [&] { top->OnKeyBack(); });
    else
        Close();
}

namespace {
// Only settings are registered. The stack, the queue and the other running state are built up at
// run time and have no field here.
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
