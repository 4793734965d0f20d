#pragma once

#include "engine/core/Component.h"
#include "engine/math/Affine2.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace eng {

/// A transform's change counter: reads and counts like an unsigned, and every change of any counter also
/// moves one process-wide count, so a kept world pose that was checked since the last change anywhere is
/// known to be valid without a walk up its hierarchy.
class ChangeCount {
public:
    constexpr ChangeCount() = default;
    ChangeCount(unsigned v) : value(v) { Touch(); }
    ChangeCount(const ChangeCount& other) : value(other.value) { Touch(); }
    ChangeCount& operator=(const ChangeCount& other) {
        value = other.value;
        Touch();
        return *this;
    }
    ChangeCount& operator=(unsigned v) {
        value = v;
        Touch();
        return *this;
    }
    operator unsigned() const { return value; }
    ChangeCount& operator++() {
        ++value;
        Touch();
        return *this;
    }
    unsigned operator++(int) {
        unsigned old = value++;
        Touch();
        return old;
    }
    ChangeCount& operator+=(unsigned d) {
        value += d;
        Touch();
        return *this;
    }

    /// Moves on with every change of every transform's counter.
    static std::uint64_t AnyChange() { return anyChange.load(std::memory_order_relaxed); }

private:
    // Atomic so that a detached tree built on a worker thread never makes the count step back.
    static void Touch() { anyChange.fetch_add(1, std::memory_order_relaxed); }

    unsigned value = 0;
    static inline std::atomic<std::uint64_t> anyChange{1};
};

/// Position, z rotation and scale of an object relative to its parent. The children order is the
/// order of the owning object's children (sibling index).
class Transform : public Component {
public:
    Transform();

    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    /// Re-parents the object. With `worldPositionStays` the world pose is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    /// Finds a descendant by a "/"-separated path of child names ("Canvas/btnHome").
    Transform* Find(const std::string& path) const;
    /// True when this transform is `other` or below it.
    bool IsChildOf(const Transform* other) const;

    Vec2 localPosition() const { return localPos; }
    void SetLocalPosition(Vec2 p);
    /// Local rotation about z, in degrees, counter-clockwise.
    float localRotation() const { return localRot; }
    void SetLocalRotation(float degrees);
    Vec2 localScale() const { return localScl; }
    void SetLocalScale(Vec2 s);

    Vec2 position() const;
    void SetPosition(Vec2 world);
    /// World rotation in degrees.
    float rotation() const;
    void SetRotation(float degrees);
    /// Product of the scales up the hierarchy (rotation ignored).
    Vec2 lossyScale() const;

    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;
    Vec2 TransformDirection(Vec2 local) const;
    void Translate(Vec2 delta) { SetPosition(position() + delta); }

    /// The world map (the parents' maps applied to this local pose), kept until this transform or one
    /// above it changes (see version) or it moves to another parent.
    const Affine2& worldMatrix() const {
        RefreshWorld();
        return world.matrix;
    }
    /// The world map without a walk up the hierarchy: the kept map while it is still valid (`exact` set),
    /// otherwise the parent's kept map times this local map, which matches worldMatrix() only up to the
    /// rounding of each level (`exact` cleared; relative differences of a few 1e-7 per level). For quick
    /// tests that ask worldMatrix() itself when they fall near their edge. With a RectTransform on the way
    /// up it is always the kept map (`exact` set).
    Affine2 QuickWorldMatrix(bool& exact) const;
    /// QuickWorldMatrix for tests that cannot use a map with a RectTransform on the way up: false, with
    /// nothing written, when this transform or one above it is one.
    bool QuickPlainWorldMatrix(Affine2& out, bool& exact) const;
    /// The map of the local pose alone (kept until the local pose changes).
    const Affine2& localMatrix() const { return LocalMatrix(); }
    /// Changes whenever the world pose was computed anew (this transform or one above it changed, or it
    /// moved to another parent), and only then: a cheap way to see that a world pose moved.
    std::uint64_t worldStamp() const {
        RefreshWorld();
        return world.stamp;
    }
    /// True for a RectTransform (a type flag, so hot paths need no dynamic_cast).
    bool isRectTransform() const { return rectKind; }
    /// True when this transform or one above it is a RectTransform (as of the last world refresh).
    bool hasRectInChain() const {
        RefreshWorld();
        return world.rectInChain;
    }

    /// Counts every change to this transform's local pose; a change of any parent is seen by walking up
    /// (see WorldVersion). Physics uses it to know when a body was moved outside the step, and the cached
    /// world pose to know when to compute itself again: every change of the local pose must count here.
    ChangeCount version;
    /// Sum of the versions up the hierarchy: changes whenever this world pose may have changed.
    unsigned WorldVersion() const;

protected:
    Vec2 localPos{};
    float localRot = 0.0f;
    Vec2 localScl{1.0f, 1.0f};
    bool rectKind = false;

private:
    /// The local map and the world pose as last computed, with what they were computed from. The world
    /// pose is valid while the local version, the parent and the parent's own world stamp are unchanged;
    /// each recomputation takes a new stamp, so children see it.
    struct WorldCache {
        Affine2 local;
        unsigned localVersion = 0;
        bool localValid = false;
        Affine2 matrix;
        float rotation = 0.0f;
        Vec2 scale{1.0f, 1.0f};
        unsigned version = 0;
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t stamp = 0;
        /// ChangeCount::AnyChange() when the pose was last found valid.
        std::uint64_t checkedAt = 0;
        bool valid = false;
        bool rectInChain = false;
    };
    /// Brings the kept pose up to date; a pose checked since the last change anywhere is returned at once.
    void RefreshWorld() const {
        if (world.checkedAt != ChangeCount::AnyChange())
            RefreshWorldNow();
    }
    void RefreshWorldNow() const;
    /// True when the kept pose was computed under `p` as it is now (p's own pose refreshed first).
    bool KeptFor(const Transform* p) const {
        return world.valid && world.version == version && world.parent == p && world.parentStamp == p->world.stamp;
    }
    const Affine2& LocalMatrix() const {
        if (!world.localValid || world.localVersion != version)
            RebuildLocalMatrix();
        return world.local;
    }
    void RebuildLocalMatrix() const;
    mutable WorldCache world;
};

/// The UI form of Transform: anchors and pivot in the parent's rectangle, a size and an anchored position.
/// The UI module resolves these to rectangles; for UI objects the inherited local position is ignored.
class RectTransform : public Transform {
public:
    RectTransform();

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Size relative to the anchors' rectangle (the full size when both anchors meet), in canvas units.
    Vec2 sizeDelta{100.0f, 100.0f};
    /// The pivot's offset from the anchor reference point, in canvas units.
    Vec2 anchoredPosition{};

    void SetAnchoredPosition(Vec2 p) {
        anchoredPosition = p;
        ++version;
    }
    void SetSizeDelta(Vec2 s) {
        sizeDelta = s;
        ++version;
    }
    /// Sets the size along one axis (0 = horizontal, 1 = vertical) as the UI toolkit's layout does.
    void SetSizeWithCurrentAnchors(int axis, float size, Rect parentRect);

    /// This rectangle in the parent's rectangle space (parentRect is the parent's local rectangle).
    Rect RectIn(Rect parentRect) const;
    /// The local rectangle relative to the pivot (x, y = -pivot * size).
    Rect LocalRect(Rect parentRect) const;
};

} // namespace eng
