/*
 * Holds each transform's local pose and works out its world pose on demand. Setters write the
 * local fields and then raise version, which also moves the process-wide change count, so the next
 * read checks the kept world pose and recomputes it only if the local version, the parent or the
 * parent's stamp differs. World setters convert through the parent's pose into local values. The
 * hierarchy itself belongs to GameObject, so parent, child and sibling calls go through the owning
 * object. RectTransform adds anchor arithmetic on a parent rectangle that the caller passes in.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Affine2.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace eng {

namespace {

// Maps with a smaller |determinant| have no usable inverse: a point maps to itself instead.
constexpr float kMinDeterminant = 1e-12f;

/// Stamps of world-pose computations, unique across all transforms, so a child never mistakes a new parent
/// (even one at a freed parent's address) for the one it computed against.
std::uint64_t nextWorldStamp = 0;

/// The parent transform through the objects' inline links.
inline const Transform* ParentOf(const Transform* t) {
    const GameObject* g = t->gameObject() ? t->gameObject()->parentObject() : nullptr;
    return g ? g->transform() : nullptr;
}

} // namespace

void Transform::RebuildLocalMatrix() const {
    world.local = Affine2::TRS(localPos, localRot, localScl);
    world.localVersion = version;
    world.localValid = true;
}

void Transform::RefreshWorldNow() const {
    // Read before the work, so a change counted on another thread meanwhile leaves checkedAt
    // behind and the next read checks again.
    const std::uint64_t now = ChangeCount::AnyChange();
    const Transform* p = ParentOf(this);
    std::uint64_t parentStamp = 0;
    if (p) {
        // Recurses up to the root first, so a change at a higher level has already given the
        // parent a new stamp. If a grandparent moves and the parent's stamp goes from 5 to 9, the
        // 5 kept here no longer matches and this pose is rebuilt.
        p->RefreshWorld();
        parentStamp = p->world.stamp;
    }
    if (world.valid && world.version == version && world.parent == p && world.parentStamp == parentStamp) {
        // The stamp stays as it is, so poses the children computed against it remain valid.
        world.checkedAt = now;
        return;
    }
    // Composed from this level up, in the order the pose has always been computed in (so the figures are
    // exactly the ones a fresh walk up the hierarchy gives), from the levels' cached local maps.
    Affine2 m = LocalMatrix();
    float r = localRot;
    Vec2 s = localScl;
    bool rect = rectKind;
    for (const Transform* q = p; q; q = ParentOf(q)) {
        m = q->LocalMatrix() * m;
        // Degrees are summed without wrapping: 350 under a parent at 20 reads 370.
        r += q->localRot;
        s = Vec2::Scale(s, q->localScl);
        rect = rect || q->rectKind;
    }
    world.matrix = m;
    world.rotation = r;
    world.scale = s;
    world.rectInChain = rect;
    world.version = version;
    world.parent = p;
    world.parentStamp = parentStamp;
    // The first stamp handed out is 1, so a parentStamp of 0 means there was no parent.
    world.stamp = ++nextWorldStamp;
    world.valid = true;
    world.checkedAt = now;
}

Affine2 Transform::QuickWorldMatrix(bool& exact) const {
    const Transform* p = ParentOf(this);
    if (p && !rectKind && world.checkedAt != ChangeCount::AnyChange()) {
        p->RefreshWorld();
        // KeptFor compares with the parent's current stamp, so the refresh above has to come
        // first.
        if (!p->world.rectInChain && !KeptFor(p)) {
            exact = false;
            // The product is not stored: this transform's cache stays stale until an exact read
            // refreshes it.
            return p->world.matrix * LocalMatrix();
        }
    }
    exact = true;
    RefreshWorld();
    return world.matrix;
}

bool Transform::QuickPlainWorldMatrix(Affine2& out, bool& exact) const {
    if (rectKind)
        return false;
    const Transform* p = ParentOf(this);
    if (p && world.checkedAt != ChangeCount::AnyChange()) {
        p->RefreshWorld();
        if (p->world.rectInChain)
            return false;
        if (!KeptFor(p)) {
            exact = false;
            out = p->world.matrix * LocalMatrix();
            return true;
        }
    }
    RefreshWorld();
    // Still needed here: a pose already checked since the last change skipped the parent test
    // above and may have a RectTransform over it.
    if (world.rectInChain)
        return false;
    exact = true;
    out = world.matrix;
    return true;
}

Transform::Transform() {
    // World adds only components with this flag to its update list, so transforms cost nothing in
    // the update passes.
    receivesUpdates = false;
}

Transform* Transform::parent() const {
    GameObject* go = gameObject();
    return go && go->parentObject() ? go->parentObject()->transform() : nullptr;
}

int Transform::childCount() const {
    return gameObject() ? static_cast<int>(gameObject()->children().size()) : 0;
}

Transform* Transform::GetChild(int index) const {
    if (!gameObject() || index < 0 || index >= childCount())
        return nullptr;
    return gameObject()->children()[static_cast<size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    if (!go)
        return 0;
    GameObject* p = go->parentObject();
    // A root object has no parent, so its siblings are the roots of its scene.
    const auto& list = p ? p->children() : go->scene()->Roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go)
            return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    if (!go)
        return;
    go->SetParentInternal(go->parentObject(), index);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(-1);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go)
        return;
    // IsChildOf also counts the transform itself, so parenting to itself is refused too.
    if (newParent && newParent->IsChildOf(this))
        return; // would make a cycle
    // Read before the move: afterwards these calls would compose the old local pose under the new
    // parent.
    Vec2 worldPos = position();
    float worldRot = rotation();
    Vec2 worldScale = lossyScale();
    // The pose is settled before the hierarchy change runs OnEnable/OnDisable, so those hooks see it.
    go->SetParentInternal(newParent ? newParent->gameObject() : nullptr, -1, false);
    if (worldPositionStays) {
        Transform* p = parent();
        if (p) {
            Vec2 ps = p->lossyScale();
            // A world scale of 2 under a parent scale of 4 gives 0.5. An axis where the parent's
            // scale is 0 keeps the world value instead of dividing by zero.
            localScl = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                        ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
            localRot = worldRot - p->rotation();
            localPos = p->InverseTransformPoint(worldPos);
        } else {
            localScl = worldScale;
            localRot = worldRot;
            localPos = worldPos;
        }
    }
    // Reading the old pose above marked it as checked. Raising the count before the hooks run
    // makes them compute the new pose instead of getting the kept one.
    ++version;
    go->RefreshActiveInHierarchy();
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "a//b" reads as "a/b" and an empty path returns this
        // transform.
        if (!part.empty()) {
            Transform* next = nullptr;
            for (auto& child : cur->gameObject()->children())
                if (child->name == part) {
                    // The first child of that name wins and there is no way back: with two
                    // children "a", a "b" under the second is not found by "a/b".
                    next = child->transform();
                    break;
                }
            if (!next)
                return nullptr;
            cur = next;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other)
            return true;
    return false;
}

void Transform::SetLocalPosition(Vec2 p) {
    localPos = p;
    ++version;
}
void Transform::SetLocalRotation(float degrees) {
    localRot = degrees;
    ++version;
}
void Transform::SetLocalScale(Vec2 s) {
    localScl = s;
    ++version;
}

Vec2 Transform::position() const {
    return worldMatrix().Apply({0, 0});
}

void Transform::SetPosition(Vec2 world) {
    Transform* p = parent();
    // Under an unrotated parent at (10, 0) with scale 2, world (14, 0) becomes local (2, 0). If
    // the parent's map has no usable inverse, the world point is stored as it is.
    localPos = p ? p->InverseTransformPoint(world) : world;
    ++version;
}

float Transform::rotation() const {
    RefreshWorld();
    return world.rotation;
}

void Transform::SetRotation(float degrees) {
    Transform* p = parent();
    localRot = p ? degrees - p->rotation() : degrees;
    ++version;
}

Vec2 Transform::lossyScale() const {
    RefreshWorld();
    return world.scale;
}

Vec2 Transform::TransformPoint(Vec2 local) const {
    return worldMatrix().Apply(local);
}
Vec2 Transform::InverseTransformPoint(Vec2 point) const {
    return worldMatrix().Inverse(kMinDeterminant).Apply(point);
}
Vec2 Transform::TransformDirection(Vec2 local) const {
    // Uses the rotation alone, so position and scale have no effect and the length is kept: at 90
    // degrees (1, 0) becomes (0, 1).
    float rad = rotation() * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * local.x - sn * local.y, sn * local.x + cs * local.y};
}

unsigned Transform::WorldVersion() const {
    unsigned v = version;
    // The factor is odd, so a raise of one ancestor's version changes the sum even when the
    // arithmetic wraps.
    for (const Transform* p = parent(); p; p = p->parent())
        v += p->version * 2654435761u;
    return v;
}

RectTransform::RectTransform() {
    rectKind = true;
}

Rect RectTransform::RectIn(Rect parentRect) const {
    // Example along x: parent x 0 and width 200, anchors 0 to 1, sizeDelta -20, pivot 0.5 and no
    // offset. The anchors span 0 to 200, the size is 180, the pivot lands at 100 and the left edge
    // at 10, leaving 10 on both sides.
    Vec2 amin{parentRect.x + parentRect.w * anchorMin.x, parentRect.y + parentRect.h * anchorMin.y};
    Vec2 amax{parentRect.x + parentRect.w * anchorMax.x, parentRect.y + parentRect.h * anchorMax.y};
    Vec2 size{amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y};
    // The pivot sits at the anchors' reference point (lerped by the pivot) plus the anchored position.
    Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
    Vec2 pivotPos = ref + anchoredPosition;
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::LocalRect(Rect parentRect) const {
    // Only the size is used below, so anchoredPosition has no effect on the result.
    Rect r = RectIn(parentRect);
    return {-r.w * pivot.x, -r.h * pivot.y, r.w, r.h};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size, Rect parentRect) {
    float parentSize = axis == 0 ? parentRect.w : parentRect.h;
    float anchorSpan = axis == 0 ? (anchorMax.x - anchorMin.x) : (anchorMax.y - anchorMin.y);
    // Solves RectIn's size formula for sizeDelta: a parent width of 200 with anchors 0.25 to 0.75
    // spans 100, so a wanted width of 120 stores 20. When the anchors meet, the span is 0 and the
    // size is stored whole.
    float delta = size - parentSize * anchorSpan;
    if (axis == 0)
        sizeDelta.x = delta;
    else
        sizeDelta.y = delta;
    ++version;
}

} // namespace eng
