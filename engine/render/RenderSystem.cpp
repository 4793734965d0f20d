#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <typeinfo>
#include <unordered_map>

namespace eng {

namespace {

/// A renderer judged together with its siblings (see Group).
struct Member {
    Renderer* renderer = nullptr; // null once unregistered
    const Transform* transform = nullptr;
    int group = 0;
    /// The transform's version and the renderer's local box that `box` was made from.
    unsigned version = 0;
    Rect local;
    /// The box around the local box in the parent's space, and a bound on the sizes its corners were
    /// computed from (for the rounding margin).
    Rect box;
    float reach = 0.0f;
    /// False when the box is no use (not finite): the renderer is then judged alone.
    bool usable = false;
    bool visible = false;
    /// A SpriteRenderer itself (its local box is read without a virtual call).
    bool plainSprite = false;

    bool LocalBox(Rect& box) const {
        if (plainSprite) {
            box = static_cast<const SpriteRenderer*>(renderer)->LocalRect();
            return true;
        }
        return renderer->LocalBox(box);
    }
};

/// Renderers with a local box whose transforms share one parent. The box around all of them in the
/// parent's space, mapped to the world, decides all of them at once where it is clearly outside (or
/// clearly inside) a view; near a view's edge each is judged as it would be alone.
struct Group {
    const Transform* parent = nullptr;
    int first = 0;
    int count = 0;
    int live = 0;
    /// Members visible as of the last pass.
    int visible = 0;
    bool boxValid = false;
    bool anyUsable = false;
    /// No live member is judged alone.
    bool allUsable = false;
    Rect box;
    float reach = 0.0f;
};

struct State {
    std::vector<Renderer*> renderers;
    std::vector<Member> members;
    std::vector<Group> groups;
    /// Renderers judged one by one: those with no local box or parent, and those registered since the
    /// groups were last formed.
    std::vector<Renderer*> loose;
    /// Registry changes since the groups were formed, and passes since then.
    int pending = 0;
    int passesSinceRegroup = 0;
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

/// True when every box within `tolerance` of `box` (in each coordinate) lies inside `view`.
bool ClearlyInside(const Rect& view, const Rect& box, float tolerance) {
    return box.x - tolerance > view.x && box.xMax() + tolerance < view.xMax() && box.y - tolerance > view.y &&
           box.yMax() + tolerance < view.yMax();
}

bool SameBits(const Rect& a, const Rect& b) {
    return std::memcmp(&a, &b, sizeof(Rect)) == 0;
}

float Size(const Affine2& m) {
    return std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
}

float Extent(const Rect& r) {
    return std::fabs(r.x) + std::fabs(r.y) + std::fabs(r.w) + std::fabs(r.h);
}

/// The margin within which a box under `m` of a box whose corners came from sizes up to `reach` may differ
/// from a renderer's own bounds(): the maps round differently by a few units in the last place per level,
/// and this is thousands of times that for any sane depth.
float Margin(const Affine2& m, float reach) {
    return 1e-4f * (1.0f + std::fabs(m.tx) + std::fabs(m.ty) + Size(m) * (1.0f + reach));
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

struct View {
    Rect rect;
    int mask;
};

/// How a group's box lies to a view.
enum class Side : unsigned char { Apart, Inside, Near };

/// One renderer's own look at the views: a quick box first, its bounds() where that falls near an edge.
struct Look {
    const Renderer* renderer;
    bool measured = false;
    float tolerance = 0.0f;
    Rect box;

    bool Sees(const Rect& view) {
        if (!measured) {
            box = renderer->QuickBounds(tolerance);
            measured = true;
        }
        if (tolerance > 0.0f) {
            if (ClearlyApart(view, box, tolerance))
                return false;
            if (ClearlyOverlapping(view, box, tolerance))
                return true;
            box = renderer->bounds();
            tolerance = 0.0f;
        }
        return view.Overlaps(box);
    }
};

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

struct RenderSystem::Book {
    static void AddLoose(State& s, Renderer* r) {
        r->looseSlot = static_cast<int>(s.loose.size());
        s.loose.push_back(r);
    }

    /// The member's box in its parent's space, from its local box and its transform's local map.
    static void Measure(Member& m) {
        const Affine2& local = m.transform->localMatrix();
        m.box = local.QuickTransformRect(m.local);
        m.reach = std::fabs(local.tx) + std::fabs(local.ty) + Size(local) * (1.0f + Extent(m.local));
        m.usable = std::isfinite(m.reach + m.box.x + m.box.y + m.box.w + m.box.h);
    }

    static void MeasureGroup(State& s, Group& g) {
        g.anyUsable = false;
        g.allUsable = true;
        g.reach = 0.0f;
        Vec2 mn{}, mx{};
        for (int i = g.first; i < g.first + g.count; ++i) {
            const Member& m = s.members[static_cast<std::size_t>(i)];
            if (!m.renderer)
                continue;
            if (!m.usable) {
                g.allUsable = false;
                continue;
            }
            if (!g.anyUsable) {
                mn = {m.box.x, m.box.y};
                mx = {m.box.xMax(), m.box.yMax()};
            } else {
                mn = {std::min(mn.x, m.box.x), std::min(mn.y, m.box.y)};
                mx = {std::max(mx.x, m.box.xMax()), std::max(mx.y, m.box.yMax())};
            }
            g.reach = std::max(g.reach, m.reach);
            g.anyUsable = true;
        }
        g.box = Rect::FromMinMax(mn, mx);
        g.boxValid = true;
    }

    /// Forms the groups anew from every registered renderer.
    static void Regroup(State& s) {
        s.members.clear();
        s.groups.clear();
        s.loose.clear();
        s.pending = 0;
        s.passesSinceRegroup = 0;
        struct Pick {
            const Transform* parent;
            int index;
        };
        std::vector<Pick> picks;
        picks.reserve(s.renderers.size());
        s.members.reserve(s.renderers.size());
        for (Renderer* r : s.renderers) {
            r->groupSlot = -1;
            r->looseSlot = -1;
            GameObject* go = r->gameObject();
            const Transform* t = go ? go->transform() : nullptr;
            const Transform* p = t ? t->parent() : nullptr;
            Rect local;
            if (p && !t->isRectTransform() && r->LocalBox(local))
                picks.push_back({p, r->registryIndex});
            else
                AddLoose(s, r);
        }
        std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) {
            if (a.parent != b.parent)
                return std::less<const Transform*>()(a.parent, b.parent);
            return a.index < b.index;
        });
        for (std::size_t i = 0; i < picks.size(); ++i) {
            if (i == 0 || picks[i].parent != picks[i - 1].parent) {
                Group g;
                g.parent = picks[i].parent;
                g.first = static_cast<int>(s.members.size());
                s.groups.push_back(g);
            }
            Group& g = s.groups.back();
            Renderer* r = s.renderers[static_cast<std::size_t>(picks[i].index)];
            Member m;
            m.renderer = r;
            m.transform = r->gameObject()->transform();
            m.group = static_cast<int>(s.groups.size()) - 1;
            m.version = m.transform->version;
            m.plainSprite = typeid(*r) == typeid(SpriteRenderer);
            m.LocalBox(m.local);
            Measure(m);
            m.visible = r->visible;
            g.visible += m.visible ? 1 : 0;
            r->groupSlot = static_cast<int>(s.members.size());
            s.members.push_back(m);
            ++g.count;
            ++g.live;
        }
        for (Group& g : s.groups)
            MeasureGroup(s, g);
    }

    [[gnu::always_inline]] static bool Judge(Renderer* r, const std::vector<View>& views, const Side* sides);
    static void Pass();
};

void RenderSystem::Register(Renderer* r) {
    State& s = Get();
    r->registryIndex = static_cast<int>(s.renderers.size());
    s.renderers.push_back(r);
    Book::AddLoose(s, r);
    ++s.pending;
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
    if (r->groupSlot >= 0) {
        Member& m = s.members[static_cast<std::size_t>(r->groupSlot)];
        m.renderer = nullptr;
        Group& g = s.groups[static_cast<std::size_t>(m.group)];
        --g.live;
        g.visible -= m.visible ? 1 : 0;
        g.boxValid = false;
        ++s.pending;
        r->groupSlot = -1;
    }
    if (r->looseSlot >= 0) {
        const int j = r->looseSlot;
        s.loose[static_cast<std::size_t>(j)] = s.loose.back();
        s.loose[static_cast<std::size_t>(j)]->looseSlot = j;
        s.loose.pop_back();
        r->looseSlot = -1;
    }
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

/// Whether `r` is visible: enabled, active and in some view that shows its layer. `sides` (one per view, or
/// null: every view near) says where its group's box already decides.
inline bool RenderSystem::Book::Judge(Renderer* r, const std::vector<View>& views, const Side* sides) {
    GameObject* go = r->gameObject();
    if (!go || r->destroyed || !r->isActiveAndEnabled())
        return false;
    Look look{r, false, 0.0f, {}};
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (!ShowsLayer(views[i].mask, go->layer))
            continue;
        const Side side = sides ? sides[i] : Side::Near;
        if (side == Side::Apart)
            continue;
        if (side == Side::Inside || look.Sees(views[i].rect))
            return true;
    }
    return false;
}

void RenderSystem::UpdateVisibility() {
    Book::Pass();
}

void RenderSystem::Book::Pass() {
    State& s = Get();
    // Kept between passes (the pass runs on the main thread only and never inside itself).
    static std::vector<View> views;
    static std::vector<Side> sides, memberSides;
    views.clear();
    for (Camera* c : Camera::allCameras())
        views.push_back({c->WorldViewRect(), c->cullingMask});

    ++s.passesSinceRegroup;
    if (s.pending >= 16 || (s.pending > 0 && s.passesSinceRegroup >= 30))
        Regroup(s);

    struct Change {
        int index;
        Renderer* renderer;
        bool now;
    };
    std::vector<Change> found;
    sides.resize(views.size());
    memberSides.resize(views.size());
    for (std::size_t gi = 0; gi < s.groups.size(); ++gi) {
        Group& g = s.groups[gi];
        if (g.live == 0)
            continue;
        // A member whose transform or local box changed is measured again; one that left the parent (every
        // new parent counts in its version) is judged alone from now on.
        for (int i = g.first, end = g.first + g.count; i < end; ++i) {
            Member& m = s.members[static_cast<std::size_t>(i)];
            if (!m.renderer)
                continue;
            Rect local;
            const bool boxed = m.LocalBox(local);
            if (m.transform->version == m.version && boxed && SameBits(local, m.local))
                continue;
            if (!boxed || m.transform->parent() != g.parent) {
                m.renderer->groupSlot = -1;
                AddLoose(s, m.renderer);
                m.renderer = nullptr;
                --g.live;
                g.visible -= m.visible ? 1 : 0;
                ++s.pending;
            } else {
                m.version = m.transform->version;
                m.local = local;
                Measure(m);
            }
            g.boxValid = false;
        }
        if (g.live == 0)
            continue;
        if (!g.boxValid)
            MeasureGroup(s, g);
        // Where the group's box sits, with a margin far above the rounding by which the parent's quick map
        // and the members' local maps differ from each member's own world map.
        bool allApart = false;
        std::fill(sides.begin(), sides.end(), Side::Near);
        Affine2 pm;
        bool exact = false;
        const bool mapped = g.anyUsable && g.parent->QuickPlainWorldMatrix(pm, exact);
        if (mapped) {
            const Rect box = pm.QuickTransformRect(g.box);
            const float tolerance = Margin(pm, g.reach);
            if (std::isfinite(tolerance + box.x + box.y + box.w + box.h)) {
                allApart = true;
                for (std::size_t v = 0; v < views.size(); ++v) {
                    if (ClearlyApart(views[v].rect, box, tolerance))
                        sides[v] = Side::Apart;
                    else if (ClearlyInside(views[v].rect, box, tolerance))
                        sides[v] = Side::Inside;
                    allApart = allApart && sides[v] == Side::Apart;
                }
            }
        }
        // Clearly outside every view with none of them visible: nothing to tell.
        if (allApart && g.visible == 0 && g.allUsable)
            continue;
        Member* const members = s.members.data();
        for (int i = g.first, end = g.first + g.count; i < end; ++i) {
            Member& m = members[i];
            if (!m.renderer)
                continue;
            bool now = false;
            if (!m.usable || !mapped) {
                now = Judge(m.renderer, views, nullptr);
            } else if (!allApart) {
                // Where the group's box is near a view, the member's own box under the parent's quick map
                // decides first: it holds the member's bounds() within its margin, though it may be larger
                // where the maps turn.
                const Rect own = pm.QuickTransformRect(m.box);
                const float margin = Margin(pm, m.reach);
                bool ownApart = true;
                for (std::size_t v = 0; v < views.size(); ++v) {
                    Side side = sides[v];
                    if (side == Side::Near) {
                        if (ClearlyApart(views[v].rect, own, margin))
                            side = Side::Apart;
                        else if (ClearlyInside(views[v].rect, own, margin))
                            side = Side::Inside;
                    }
                    memberSides[v] = side;
                    ownApart = ownApart && side == Side::Apart;
                }
                if (!ownApart)
                    now = Judge(m.renderer, views, memberSides.data());
            }
            if (now != m.visible) {
                m.visible = now;
                g.visible += now ? 1 : -1;
                found.push_back({m.renderer->registryIndex, m.renderer, now});
            }
        }
    }
    for (Renderer* r : s.loose) {
        const bool now = Judge(r, views, nullptr);
        if (now != r->visible)
            found.push_back({r->registryIndex, r, now});
    }
    // Told in the order of the renderers' list, as when every renderer was judged alone.
    std::sort(found.begin(), found.end(), [](const Change& a, const Change& b) { return a.index < b.index; });
    std::vector<std::pair<Handle<Renderer>, bool>> changes;
    for (const Change& c : found) {
        c.renderer->visible = c.now;
        changes.emplace_back(c.renderer, c.now);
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
