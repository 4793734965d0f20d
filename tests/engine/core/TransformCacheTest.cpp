// World poses are kept per transform between changes; these check that every change above a transform, a
// new parent and a destroyed one are seen, and that the kept figures are exactly those of a fresh walk.
#include "CoreFixture.h"

#include "engine/core/Transform.h"
#include "engine/render/Affine2.h"

#include <functional>

using namespace eng;

namespace {

/// The world map as a walk up the hierarchy computes it, level by level from the transform up.
Affine2 FreshWorld(const Transform* t) {
    Affine2 m = Affine2::TRS(t->localPosition(), t->localRotation(), t->localScale());
    for (const Transform* p = t->parent(); p; p = p->parent())
        m = Affine2::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

void ExpectSameBits(const Affine2& a, const Affine2& b) {
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
}

struct Chain {
    GameObject* root;
    GameObject* middle;
    GameObject* leaf;
};

Chain MakeChain() {
    Chain c;
    c.root = GameObject::Create("Root");
    c.middle = GameObject::Create("Middle", c.root->transform());
    c.leaf = GameObject::Create("Leaf", c.middle->transform());
    c.root->transform()->SetLocalPosition({1.25f, -3.5f});
    c.middle->transform()->SetLocalPosition({0.3f, 0.7f});
    c.middle->transform()->SetLocalRotation(33.0f);
    c.leaf->transform()->SetLocalPosition({-0.2f, 1.1f});
    c.leaf->transform()->SetLocalScale({0.5f, 2.0f});
    return c;
}

} // namespace

class TransformCache : public coretest::CoreTest {};

TEST_F(TransformCache, AnyChangeAboveOrOnATransformIsSeenByItsKeptPose) {
    struct Edit {
        const char* what;
        std::function<void(Chain&)> apply;
    };
    const Edit edits[] = {
        {"root moved",
         [](Chain& c) {
             c.root->transform()->SetLocalPosition({4.0f, 2.0f});
         }},
        {"root turned", [](Chain& c) { c.root->transform()->SetLocalRotation(-90.0f); }},
        {"root scaled",
         [](Chain& c) {
             c.root->transform()->SetLocalScale({3.0f, 0.25f});
         }},
        {"middle set in world",
         [](Chain& c) {
             c.middle->transform()->SetPosition({-7.0f, 5.0f});
         }},
        {"middle world rotation", [](Chain& c) { c.middle->transform()->SetRotation(12.0f); }},
        {"leaf translated",
         [](Chain& c) {
             c.leaf->transform()->Translate({0.5f, 0.5f});
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        Chain c = MakeChain();
        Transform* leaf = c.leaf->transform();
        // Read once so the pose is kept, then change something and read again.
        const Vec2 before = leaf->position();
        e.apply(c);
        ExpectSameBits(leaf->worldMatrix(), FreshWorld(leaf));
        EXPECT_NE(leaf->position(), before);
        EXPECT_EQ(leaf->rotation(), leaf->localRotation() + c.middle->transform()->localRotation() +
                                        c.root->transform()->localRotation());
        const Vec2 s = leaf->lossyScale(), rs = c.root->transform()->localScale();
        EXPECT_EQ(s, Vec2::Scale(Vec2::Scale(leaf->localScale(), c.middle->transform()->localScale()), rs));
        Destroy(c.root);
        Frame();
    }
}

TEST_F(TransformCache, ANewParentOrALostOneIsSeen) {
    Chain c = MakeChain();
    Transform* leaf = c.leaf->transform();
    (void)leaf->position();

    GameObject* other = GameObject::Create("Other");
    other->transform()->SetLocalPosition({10.0f, 0.0f});
    leaf->SetParent(other->transform(), false);
    ExpectSameBits(leaf->worldMatrix(), FreshWorld(leaf));
    EXPECT_EQ(leaf->position(), (Vec2{9.8f, 1.1f}));

    // The new parent goes away at once; the leaf is then a root of its own.
    leaf->SetParent(c.middle->transform(), false);
    (void)leaf->position();
    DestroyImmediate(c.middle);
    GameObject* lone = GameObject::Create("Lone");
    Transform* t = lone->transform();
    t->SetLocalPosition({2.0f, 3.0f});
    (void)t->position();
    GameObject* fresh = GameObject::Create("Fresh");
    fresh->transform()->SetLocalPosition({-1.0f, -1.0f});
    t->SetParent(fresh->transform(), false);
    EXPECT_EQ(t->position(), (Vec2{1.0f, 2.0f}));
}

TEST_F(TransformCache, RectTransformsAreKnownByTheirFlagAndPlacedAtTheirAnchoredPositionInTheWorld) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetLocalPosition({1.0f, 1.0f});
    GameObject* label = GameObject::Create("Label", holder->transform(), true);
    EXPECT_EQ(holder->rectTransform(), nullptr);
    ASSERT_NE(label->rectTransform(), nullptr);
    EXPECT_TRUE(label->transform()->isRectTransform());

    RectTransform* rt = label->rectTransform();
    rt->SetAnchoredPosition({0.5f, 0.0f});
    EXPECT_EQ(WorldMatrixOf(rt).Apply({}), (Vec2{1.5f, 1.0f}));
    // A direct write of the field, with no version counted, still shows in the next frame's map.
    rt->anchoredPosition = {0.0f, 2.0f};
    EXPECT_EQ(WorldMatrixOf(rt).Apply({}), (Vec2{1.0f, 3.0f}));
    GameObject* child = GameObject::Create("Coin", rt);
    child->transform()->SetLocalPosition({0.25f, 0.0f});
    EXPECT_EQ(WorldMatrixOf(child->transform()).Apply({}), (Vec2{1.25f, 3.0f}));
    // The plain world map of a transform keeps ignoring anchors, as before.
    ExpectSameBits(child->transform()->worldMatrix(), FreshWorld(child->transform()));
}

// A world-space label's map (a RectTransform on the way up) is the walk of every level's pose, bit for bit,
// also after a turned level above it moves.
TEST_F(TransformCache, MapWithARectTransformIsTheWalkOfEveryLevel) {
    GameObject* stage = GameObject::Create("Stage");
    stage->transform()->SetLocalRotation(13.0f);
    stage->transform()->SetLocalScale({1.3f, 0.7f});
    GameObject* inner = GameObject::Create("Inner", stage->transform());
    inner->transform()->SetLocalPosition({0.37f, -2.9f});
    inner->transform()->SetLocalRotation(-41.0f);
    GameObject* label = GameObject::Create("Label", inner->transform(), true);
    RectTransform* rt = label->rectTransform();
    rt->SetAnchoredPosition({0.61f, 0.13f});
    rt->SetLocalRotation(5.0f);
    const auto walk = [&] {
        Affine2 m = Affine2::TRS(rt->anchoredPosition, rt->localRotation(), rt->localScale());
        for (const Transform* p = rt->parent(); p; p = p->parent())
            m = Affine2::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
        return m;
    };
    ExpectSameBits(WorldMatrixOf(rt), walk());
    (void)inner->transform()->worldMatrix();
    inner->transform()->SetLocalRotation(77.0f);
    stage->transform()->SetLocalPosition({-3.3f, 8.1f});
    ExpectSameBits(WorldMatrixOf(rt), walk());
}
