/*
 * Keeps a list of the canvases in existence and answers questions about their nesting and scale.
 * Each constructor adds a weak handle to the shared list, and AllCanvases resolves those handles
 * when asked. Root queries walk up the parent objects and ignore disabled canvases on the way.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/CanvasScaler.h"

#include <algorithm>

namespace eng {

template <> struct EnumNames<RenderMode> {
    static const std::vector<std::pair<RenderMode, const char*>>* Names() {
        static const std::vector<std::pair<RenderMode, const char*>> names = {
            {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
            {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"}};
        return &names;
    }
};

namespace {
// The list is a function-local static, so it is built on first use, whatever the order of static
// initialisation.
std::vector<Handle<Canvas>>& Registry() {
    static std::vector<Handle<Canvas>> list;
    return list;
}
long long nextOrder = 1;
} // namespace

Canvas::Canvas() {
    receivesUpdates = false;
    auto& list = Registry();
    // Handles of destroyed canvases are dropped here, as no destructor removes them; until then
    // AllCanvases skips them.
    std::erase_if(list, [](const Handle<Canvas>& h) { return !h; });
    list.emplace_back(this);
}

void Canvas::OnEnable() {
    // Zero means not yet numbered, which is why nextOrder starts at 1. Disabling and enabling
    // again keeps the first number.
    if (order == 0)
        order = nextOrder++;
}

// An enabled CanvasScaler on the same object overrides scaleFactor; without one, zero or a
// negative factor falls back to 1.
float Canvas::ResolvedScaleFactor() const {
    if (GameObject* go = gameObject())
        if (auto* scaler = go->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            return scaler->ComputeScaleFactor(static_cast<float>(Screen::width()),
                                              static_cast<float>(Screen::height()));
    return scaleFactor > 0.0f ? scaleFactor : 1.0f;
}

bool Canvas::isRootCanvas() const {
    GameObject* go = gameObject();
    if (!go)
        return true;
    for (GameObject* p = go->parentObject(); p; p = p->parentObject())
        for (auto* c : p->GetComponents<Canvas>())
            if (c->enabled())
                return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* best = const_cast<Canvas*>(this);
    GameObject* go = gameObject();
    if (!go)
        return best;
    // The walk goes on past the first match, so the outermost enabled canvas wins. With A above B
    // above this one and B disabled, the result is A.
    for (GameObject* p = go->parentObject(); p; p = p->parentObject())
        for (auto* c : p->GetComponents<Canvas>())
            if (c->enabled())
                best = c;
    return best;
}

std::vector<Canvas*> Canvas::AllCanvases() {
    std::vector<Canvas*> out;
    AllCanvases(out);
    return out;
}

// Replaces what `out` held, letting a caller reuse its storage. Disabled canvases are included, in
// order of construction.
void Canvas::AllCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& h : Registry())
        if (Canvas* c = h.Get())
            out.push_back(c);
}

namespace {
const bool registered = RegisterComponent<Canvas>("Canvas")
                            .Field("renderMode", &Canvas::renderMode)
                            .Field("sortingOrder", &Canvas::sortingOrder)
                            .Field("overrideSorting", &Canvas::overrideSorting)
                            .Field("scaleFactor", &Canvas::scaleFactor)
                            .Field("worldCamera", &Canvas::worldCamera)
                            .Done();
} // namespace

} // namespace eng
