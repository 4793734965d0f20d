#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <exception>
#include <set>
#include <unordered_map>

namespace eng {

namespace {

struct State {
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<std::string> layers{"Default"};
    std::unordered_map<std::string, int> layerValues{{"Default", 0}};
    std::set<std::string> reportedLayers;
    RenderSystem::FrameStats last;
};

State& Get() {
    // Never destroyed: renderers owned by statics may unregister during shutdown.
    static State* state = new State();
    return *state;
}

/// True when every box within `tolerance` of `box` (in each coordinate) misses `view`.
bool ClearlyApart(const Rect& view, const Rect& box, float tolerance) {
    return box.x - tolerance > view.xMax() || box.xMax() + tolerance < view.x || box.y - tolerance > view.yMax() ||
           box.yMax() + tolerance < view.y;
}

/// True when every box within `tolerance` of `box` (in each coordinate) overlaps `view`.
bool ClearlyOverlapping(const Rect& view, const Rect& box, float tolerance) {
    return box.x + tolerance < view.xMax() && box.xMax() - tolerance > view.x && box.y + tolerance < view.yMax() &&
           box.yMax() - tolerance > view.y;
}

bool ShowsLayer(int mask, int layer) {
    return layer >= 0 && layer < 32 &&
           ((static_cast<unsigned>(mask) >> static_cast<unsigned>(layer)) & 1u) != 0;
}

template <class F> void Guarded(const char* what, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), std::string(what) + " of '" + c->name() + "'");
    } catch (...) {
        Log::Exception("unknown exception", std::string(what) + " of '" + c->name() + "'");
    }
}

} // namespace

void RenderSystem::SetSortingLayers(std::vector<std::string> names) {
    State& s = Get();
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    s.layers.clear();
    s.layerValues.clear();
    for (auto& n : names) {
        if (s.layerValues.count(n))
            continue;
        s.layerValues[n] = static_cast<int>(s.layers.size());
        s.layers.push_back(n);
    }
    s.reportedLayers.clear();
}

const std::vector<std::string>& RenderSystem::SortingLayers() {
    return Get().layers;
}

int RenderSystem::SortingLayerValue(const std::string& name) {
    State& s = Get();
    if (auto it = s.layerValues.find(name); it != s.layerValues.end())
        return it->second;
    if (s.reportedLayers.insert(name).second)
        Log::Warning("Render: no sorting layer named '" + name + "'; drawing it in \"Default\"");
    return s.layerValues["Default"];
}

void RenderSystem::Register(Renderer* r) {
    State& s = Get();
    r->registryIndex = static_cast<int>(s.renderers.size());
    s.renderers.push_back(r);
}

void RenderSystem::Unregister(Renderer* r) {
    State& s = Get();
    int i = r->registryIndex;
    if (i < 0 || static_cast<size_t>(i) >= s.renderers.size() || s.renderers[i] != r)
        return;
    // Order does not matter here: drawing sorts by creation serial.
    s.renderers[i] = s.renderers.back();
    s.renderers[i]->registryIndex = i;
    s.renderers.pop_back();
    r->registryIndex = -1;
}

void RenderSystem::RegisterCamera(Camera* c) {
    Get().cameras.push_back(c);
}

void RenderSystem::UnregisterCamera(Camera* c) {
    auto& list = Get().cameras;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

const std::vector<Camera*>& RenderSystem::Cameras() {
    return Get().cameras;
}

std::size_t RenderSystem::RendererCount() {
    return Get().renderers.size();
}

RenderSystem::FrameStats RenderSystem::LastFrame() {
    return Get().last;
}

void RenderSystem::UpdateVisibility() {
    State& s = Get();
    struct View {
        Rect rect;
        int mask;
    };
    std::vector<View> views;
    for (Camera* c : Camera::allCameras())
        views.push_back({c->WorldViewRect(), c->cullingMask});

    std::vector<std::pair<Handle<Renderer>, bool>> changes;
    for (Renderer* r : s.renderers) {
        bool now = false;
        GameObject* go = r->gameObject();
        if (go && !r->destroyed && r->isActiveAndEnabled()) {
            // A quick box decides where it is clearly inside or clearly outside a view; near a view's edge
            // the renderer's own bounds decide.
            float tolerance = 0.0f;
            Rect b = r->QuickBounds(tolerance);
            for (const View& v : views) {
                if (!ShowsLayer(v.mask, go->layer))
                    continue;
                if (tolerance > 0.0f) {
                    if (ClearlyApart(v.rect, b, tolerance))
                        continue;
                    if (ClearlyOverlapping(v.rect, b, tolerance)) {
                        now = true;
                        break;
                    }
                    b = r->bounds();
                    tolerance = 0.0f;
                }
                if (v.rect.Overlaps(b)) {
                    now = true;
                    break;
                }
            }
        }
        if (now != r->visible) {
            r->visible = now;
            changes.emplace_back(r, now);
        }
    }
    // Callbacks may create, destroy or re-enable renderers: they run after the pass, on handles.
    for (auto& [handle, now] : changes) {
        Renderer* r = handle.Get();
        if (!r)
            continue;
        GameObject* go = r->gameObject();
        if (!go || go->beingDestroyed())
            continue;
        std::vector<Handle<Component>> targets;
        for (auto& c : go->components())
            targets.emplace_back(c.get());
        for (auto& h : targets) {
            Component* c = h.Get();
            if (!c || c->destroyed)
                continue;
            if (now)
                Guarded("OnBecameVisible", c, [c] { c->OnBecameVisible(); });
            else
                Guarded("OnBecameInvisible", c, [c] { c->OnBecameInvisible(); });
        }
    }
}

void RenderSystem::DrawCamera(Painter& painter, Camera& camera) {
    State& s = Get();
    if (camera.clearFlags == CameraClearFlags::SolidColor)
        painter.Clear(camera.backgroundColor);
    const Rect view = camera.WorldViewRect();
    struct Item {
        int layer;
        int order;
        std::uint64_t serial;
        Renderer* renderer;
    };
    std::vector<Item> items;
    items.reserve(s.renderers.size());
    for (Renderer* r : s.renderers) {
        GameObject* go = r->gameObject();
        if (!go || r->destroyed || !r->isActiveAndEnabled() || !ShowsLayer(camera.cullingMask, go->layer))
            continue;
        if (!view.Overlaps(r->bounds()))
            continue;
        items.push_back({SortingLayerValue(r->sortingLayerName), r->sortingOrder, r->serial(), r});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        return a.serial < b.serial;
    });
    RenderContext context{painter, camera, camera.WorldToPixels(), camera.pixelsPerUnit()};
    for (const Item& item : items)
        Guarded("Render", item.renderer, [&] { item.renderer->Render(context); });
    s.last.renderers += static_cast<int>(items.size());
}

void RenderSystem::RenderFrame(RenderDevice& device) {
    State& s = Get();
    s.last = {};
    device.BeginFrame();
    Painter painter(device);
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Pictures for raw images first, so the screen cameras and the UI show this frame's.
    for (Camera* c : cameras) {
        if (!c->targetTexture)
            continue;
        painter.SetTarget(c->targetTexture.get());
        if (painter.targetWidth() > 0)
            DrawCamera(painter, *c);
    }
    painter.SetTarget(nullptr);
    bool cleared = false;
    for (Camera* c : cameras) {
        if (c->targetTexture)
            continue;
        if (!cleared && c->clearFlags != CameraClearFlags::SolidColor)
            painter.Clear(Color::Black());
        DrawCamera(painter, *c);
        cleared = true;
    }
    if (!cleared)
        painter.Clear(Color::Black());
    Painter::DrawOverlays(painter);
    painter.FlushClear();
    device.Present();
    s.last.drawCalls = painter.drawCalls();
}

} // namespace eng
