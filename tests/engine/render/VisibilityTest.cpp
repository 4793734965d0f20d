#include "RenderTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

#include <cmath>
#include <string>
#include <vector>

using namespace eng;
using rendertest::HeadlessScene;
using rendertest::SolidSprite;

namespace {

std::vector<std::string> events;

/// Records the visibility hooks it gets, with the frame.
class VisibilityProbe : public Component {
public:
    std::string label = "probe";
    bool destroyWhenInvisible = false;
    void OnBecameVisible() override {
        events.push_back(label + " visible@" + std::to_string(Time::frameCount()));
    }
    void OnBecameInvisible() override {
        events.push_back(label + " invisible@" + std::to_string(Time::frameCount()));
        if (destroyWhenInvisible)
            Destroy(gameObject());
    }
};

class VisibilityTest : public HeadlessScene {
protected:
    void SetUp() override {
        events.clear();
        // 540 x 960 at 4.8: the view is x -2.7..2.7, y -4.8..4.8.
        Init(540, 960, 4.8f);
    }

    SpriteRenderer* MakeSprite(const std::string& name, Vec2 position) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = SolidSprite(Color::White()); // one unit square
        go->AddComponent<VisibilityProbe>()->label = name;
        return r;
    }
};

TEST_F(VisibilityTest, SpriteLeavingTheViewBecomesInvisible) {
    SpriteRenderer* r = MakeSprite("box", {0, 0});
    Step();
    EXPECT_TRUE(r->isVisible());
    // Its right half reaches past the edge: still in view.
    r->transform()->SetPosition({3.1f, 0});
    Step();
    EXPECT_TRUE(r->isVisible());
    // Wholly beyond the right edge (2.8 .. 3.8).
    r->transform()->SetPosition({3.3f, 0});
    Step();
    EXPECT_FALSE(r->isVisible());
    r->transform()->SetPosition({0, -5.2f});
    Step();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"box visible@1", "box invisible@3", "box visible@4"}));
}

TEST_F(VisibilityTest, DisabledRendererAndInactiveObjectAreInvisible) {
    SpriteRenderer* r = MakeSprite("box", {0, 0});
    Step();
    r->SetEnabled(false);
    Step();
    EXPECT_FALSE(r->isVisible());
    r->SetEnabled(true);
    Step();
    r->gameObject()->SetActive(false);
    Step();
    EXPECT_FALSE(r->isVisible());
    // The last change is told even though the object is inactive by then: it is how a component learns
    // its picture went away.
    EXPECT_EQ(events, (std::vector<std::string>{"box visible@1", "box invisible@2", "box visible@3",
                                                "box invisible@4"}));
}

TEST_F(VisibilityTest, CameraThatDoesNotShowTheLayerDoesNotCount) {
    SpriteRenderer* r = MakeSprite("box", {0, 0});
    r->gameObject()->layer = 8;
    camera->cullingMask = ~(1 << 8);
    Step();
    EXPECT_FALSE(r->isVisible());
    // A second camera that shows the layer, far away, does not see it either; moved over it, it does.
    GameObject* go = GameObject::Create("Second");
    Camera* second = go->AddComponent<Camera>();
    second->orthographicSize = 1.0f;
    go->transform()->SetPosition({50, 0});
    Step();
    EXPECT_FALSE(r->isVisible());
    go->transform()->SetPosition({0.5f, 0});
    Step();
    EXPECT_TRUE(r->isVisible());
}

TEST_F(VisibilityTest, DestroyingInsideTheCallbackIsSafe) {
    SpriteRenderer* a = MakeSprite("a", {0, 0});
    SpriteRenderer* b = MakeSprite("b", {0.5f, 0});
    a->GetComponent<VisibilityProbe>()->destroyWhenInvisible = true;
    b->GetComponent<VisibilityProbe>()->destroyWhenInvisible = true;
    Step();
    a->transform()->SetPosition({20, 0});
    b->transform()->SetPosition({-20, 0});
    Step();
    Step();
    EXPECT_EQ(World::Get().Find("a"), nullptr);
    EXPECT_EQ(World::Get().Find("b"), nullptr);
    EXPECT_EQ(events,
              (std::vector<std::string>{"a visible@1", "b visible@1", "a invisible@2", "b invisible@2"}));
}

// Renderers deep in a moving hierarchy (turned and scaled levels) are judged as their own bounds() judge
// them, right at the view's edges too.
TEST_F(VisibilityTest, DeepMovingHierarchyIsJudgedAsItsBoundsAre) {
    GameObject* root = GameObject::Create("root");
    Transform* level = root->transform();
    std::vector<SpriteRenderer*> sprites;
    for (int depth = 0; depth < 10; ++depth) {
        GameObject* go = GameObject::Create("level" + std::to_string(depth));
        go->transform()->SetParent(level, false);
        go->transform()->SetLocalPosition({0.37f, 0.91f});
        go->transform()->SetLocalRotation(depth % 3 == 0 ? 7.0f : -3.0f);
        go->transform()->SetLocalScale({depth % 2 ? 1.07f : 0.95f, 1.0f});
        level = go->transform();
        GameObject* leaf = GameObject::Create("leaf" + std::to_string(depth));
        leaf->transform()->SetParent(level, false);
        leaf->transform()->SetLocalPosition({0.25f * static_cast<float>(depth), -0.4f});
        auto* r = leaf->AddComponent<SpriteRenderer>();
        r->sprite = SolidSprite(Color::White());
        sprites.push_back(r);
    }
    const Rect view = Camera::main()->WorldViewRect();
    int crossings = 0;
    std::vector<bool> before(sprites.size(), false);
    // The whole tree sweeps right past the view's edge and up past its top, in small uneven steps.
    for (int frame = 0; frame < 400; ++frame) {
        root->transform()->SetLocalPosition({-6.0f + 0.0371f * static_cast<float>(frame),
                                             -9.0f + 0.0513f * static_cast<float>(frame)});
        Step();
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const bool expected = view.Overlaps(sprites[i]->bounds());
            ASSERT_EQ(sprites[i]->isVisible(), expected) << "leaf " << i << " at frame " << frame;
            crossings += expected != before[i];
            before[i] = expected;
        }
    }
    EXPECT_GT(crossings, 10); // the sweep did take boxes across the edges
}

// A box that only touches the view's edge is in view; a hair further out it is not, even when only its
// parent moved.
TEST_F(VisibilityTest, TouchingTheEdgeUnderAMovingParentCounts) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition({1.25f, 0.0f});
    auto* r = child->AddComponent<SpriteRenderer>();
    r->sprite = SolidSprite(Color::White());
    const Rect view = Camera::main()->WorldViewRect();
    Step();
    // The box's left edge (child at x + 0.5 - 0.5) lands on the view's right edge exactly.
    const float x = view.xMax() - 1.25f + 0.5f;
    parent->transform()->SetLocalPosition({x, 0.0f});
    Step();
    ASSERT_EQ(r->bounds().x, view.xMax());
    EXPECT_TRUE(r->isVisible());
    parent->transform()->SetLocalPosition({std::nextafter(x, 10.0f), 0.0f});
    Step();
    ASSERT_GT(r->bounds().x, view.xMax());
    EXPECT_FALSE(r->isVisible());
}

// Many sprites under one moving parent are judged together where their common box is far from the view,
// and each flag is still what its own bounds() says: while the group sweeps across the view's edges, and
// while members change size, arrive, leave the parent and go away.
TEST_F(VisibilityTest, SiblingsUnderAMovingParentAreJudgedAsTheirOwnBoundsAre) {
    GameObject* root = GameObject::Create("root");
    root->transform()->SetLocalRotation(7.0f);
    root->transform()->SetLocalScale({1.1f, 0.9f});
    GameObject* stage = GameObject::Create("stage");
    stage->transform()->SetParent(root->transform(), false);
    std::vector<SpriteRenderer*> sprites;
    const auto addChild = [&](Transform* parent, Vec2 at, float turn, int pixels) {
        GameObject* go = GameObject::Create("child" + std::to_string(sprites.size()));
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalRotation(turn);
        auto* r = go->AddComponent<SpriteRenderer>();
        if (pixels > 0)
            r->sprite = SolidSprite(Color::White(), pixels, pixels / 2 + 10);
        sprites.push_back(r);
        return r;
    };
    for (int i = 0; i < 12; ++i)
        addChild(stage->transform(), {1.3f * static_cast<float>(i % 4), 2.1f * static_cast<float>(i / 4)},
                 i % 3 == 0 ? 30.0f : 0.0f, i == 5 ? 0 : 40 + 20 * i);
    const Rect view = Camera::main()->WorldViewRect();
    int crossings = 0;
    std::vector<bool> before;
    for (int frame = 0; frame < 320; ++frame) {
        stage->transform()->SetLocalPosition({-12.0f + 0.0613f * static_cast<float>(frame),
                                              -14.0f + 0.0571f * static_cast<float>(frame)});
        switch (frame) {
        case 40: // far out of view, a member grows into it
            sprites[11]->drawMode = SpriteDrawMode::Sliced;
            sprites[11]->size = {30.0f, 30.0f};
            break;
        case 60:
            sprites[11]->drawMode = SpriteDrawMode::Simple;
            break;
        case 90:
            addChild(stage->transform(), {2.0f, 1.0f}, 0.0f, 80);
            break;
        case 150: // leaves the moving parent and stays where it is
            sprites[3]->transform()->SetParent(nullptr, true);
            break;
        case 200:
            sprites[7]->sprite->pivot = {0.0f, 3.0f};
            break;
        case 230:
            Destroy(sprites[2]->gameObject());
            sprites.erase(sprites.begin() + 2);
            before.erase(before.begin() + 2);
            break;
        default:
            break;
        }
        Step();
        before.resize(sprites.size(), false);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const bool expected = view.Overlaps(sprites[i]->bounds());
            ASSERT_EQ(sprites[i]->isVisible(), expected) << sprites[i]->gameObject()->name << " at frame " << frame;
            crossings += expected != before[i];
            before[i] = expected;
        }
    }
    EXPECT_GT(crossings, 20);
}

// Renderers that change in one pass are told in the order they were made in, whoever their parents are.
TEST_F(VisibilityTest, ChangesOfOnePassAreToldInTheOrderTheRenderersWereMade) {
    GameObject* left = GameObject::Create("left");
    GameObject* right = GameObject::Create("right");
    left->transform()->SetPosition({20.0f, 0.0f});
    right->transform()->SetPosition({20.0f, 0.0f});
    for (const char* name : {"a", "b", "c", "d"}) {
        SpriteRenderer* r = MakeSprite(name, {0.0f, 0.0f});
        r->transform()->SetParent((name[0] - 'a') % 2 ? right->transform() : left->transform(), false);
    }
    Step();
    EXPECT_TRUE(events.empty());
    left->transform()->SetPosition({0.0f, 0.0f});
    right->transform()->SetPosition({0.0f, 0.0f});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a visible@2", "b visible@2", "c visible@2", "d visible@2"}));
}

// The box a renderer keeps follows every change it depends on: its parent's pose, its own, the sprite's
// pivot (a field of a shared sprite), flips, the sliced size and a new sprite.
TEST_F(VisibilityTest, BoundsFollowEveryChangeTheyDependOn) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({1.0f, 0.0f});
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    auto* r = child->AddComponent<SpriteRenderer>();
    SpritePtr sprite = SolidSprite(Color::White()); // 1 x 1, pivot in the middle
    r->sprite = sprite;
    const auto expectBox = [&](Rect want, const char* after) {
        Step();
        const Rect got = r->bounds();
        EXPECT_FLOAT_EQ(got.x, want.x) << after;
        EXPECT_FLOAT_EQ(got.y, want.y) << after;
        EXPECT_FLOAT_EQ(got.w, want.w) << after;
        EXPECT_FLOAT_EQ(got.h, want.h) << after;
    };
    expectBox({0.5f, -0.5f, 1.0f, 1.0f}, "start");
    parent->transform()->SetPosition({2.0f, 0.0f});
    expectBox({1.5f, -0.5f, 1.0f, 1.0f}, "parent moved");
    sprite->pivot = {0.0f, 0.0f};
    expectBox({2.0f, 0.0f, 1.0f, 1.0f}, "pivot changed");
    r->flipX = true;
    expectBox({1.0f, 0.0f, 1.0f, 1.0f}, "flipped");
    child->transform()->SetLocalScale({2.0f, 1.0f});
    expectBox({0.0f, 0.0f, 2.0f, 1.0f}, "scaled");
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {3.0f, 1.0f};
    expectBox({-4.0f, 0.0f, 6.0f, 1.0f}, "sliced");
    r->drawMode = SpriteDrawMode::Simple;
    r->flipX = false;
    r->sprite = SolidSprite(Color::White(), 200, 100);
    expectBox({0.0f, -0.5f, 4.0f, 1.0f}, "new sprite");
    child->transform()->SetParent(nullptr, false);
    expectBox({-2.0f, -0.5f, 4.0f, 1.0f}, "parent left");
}

} // namespace
