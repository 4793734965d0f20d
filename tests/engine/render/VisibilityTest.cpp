#include "RenderTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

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

} // namespace
