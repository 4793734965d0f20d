#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using namespace eng;

struct OverlapCase {
    const char* name;
    Vec2 point;
    float radius;
    const char* mask;     // a layer name, or "" for every layer
    const char* expected; // the object whose collider is found, or "" for none
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlapTable : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {
protected:
    void Build() {
        // Two backdrops of neighbouring stages that overlap along a strip (y 4.9 .. 5.1), on "Background",
        // the upper one created first; a trigger, a disabled collider, an inactive one and an L-shaped
        // polygon.
        int bg = LayerMask::NameToLayer("Background");
        GameObject* upper = Make("Upper", {0.0f, 10.0f}, true, RigidbodyType2D::Kinematic);
        upper->GetComponent<BoxCollider2D>()->size = {5.0f, 10.2f};
        upper->layer = bg;
        GameObject* lower = Make("Lower", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
        lower->GetComponent<BoxCollider2D>()->size = {5.0f, 10.2f};
        lower->layer = bg;
        Make("Trigger", {20.0f, 0.0f}, false, RigidbodyType2D::Static, true)
            ->GetComponent<Collider2D>()
            ->isTrigger = true;
        Make("Disabled", {30.0f, 0.0f}, false, RigidbodyType2D::Static)
            ->GetComponent<Collider2D>()
            ->SetEnabled(false);
        Make("Inactive", {40.0f, 0.0f}, false, RigidbodyType2D::Static)->SetActive(false);
        GameObject* ell = GameObject::Create("Ell");
        ell->transform()->SetPosition({50.0f, 0.0f});
        ell->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    }
};

TEST_P(OverlapTable, ReturnsOneColliderDeterministically) {
    Build();
    Frames(1);
    const OverlapCase& c = GetParam();
    int mask = *c.mask ? LayerMask::GetMask({c.mask}) : Physics2D::kAllLayers;
    Collider2D* hit = Physics2D::OverlapCircle(c.point, c.radius, mask);
    EXPECT_EQ(hit ? hit->gameObject()->name : std::string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, OverlapTable,
    ::testing::Values(OverlapCase{"HitsTheBackdropUnderThePoint", {1.0f, 2.0f}, 0.3f, "Background", "Lower"},
                      OverlapCase{"MissesEmptySpace", {10.0f, 0.0f}, 0.3f, "", ""},
                      OverlapCase{"RadiusReachesAnEdge", {3.0f, 0.0f}, 0.55f, "Background", "Lower"},
                      OverlapCase{"RadiusFallsShortOfAnEdge", {3.0f, 0.0f}, 0.45f, "Background", ""},
                      OverlapCase{
                          "OverlapStripGivesTheEarliestCreated", {0.0f, 5.0f}, 0.3f, "Background", "Upper"},
                      OverlapCase{"LayerMaskLeavesOtherLayersOut", {1.0f, 2.0f}, 0.3f, "Default", ""},
                      OverlapCase{"TriggersCount", {20.0f, 0.0f}, 0.1f, "", "Trigger"},
                      OverlapCase{"DisabledCollidersDoNot", {30.0f, 0.0f}, 0.1f, "", ""},
                      OverlapCase{"InactiveObjectsDoNot", {40.0f, 0.0f}, 0.1f, "", ""},
                      OverlapCase{"ConcavePolygonArm", {51.5f, 0.5f}, 0.1f, "", "Ell"},
                      OverlapCase{"ConcavePolygonNotch", {51.6f, 1.6f}, 0.1f, "", ""}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// The answer is the same however the colliders were created around the point: the earliest one wins.
TEST_F(PhysicsTest, OverlapAnswerIsTheEarliestCreatedWhateverThePosition) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 8; ++i)
        made.push_back(Make("C" + std::to_string(i), {0.1f * static_cast<float>(7 - i), 0.0f}, true,
                            RigidbodyType2D::Kinematic));
    EXPECT_EQ(Physics2D::OverlapCircle({0.35f, 0.0f}, 0.2f)->gameObject(), made[0]);
    EXPECT_EQ(Physics2D::OverlapCircleAll({0.35f, 0.0f}, 0.2f).size(), 8u);
    DestroyImmediate(made[0]);
    EXPECT_EQ(Physics2D::OverlapCircle({0.35f, 0.0f}, 0.2f)->gameObject(), made[1]);
}

// A collider moved since the last step is found where it is now, and its layer is the one it has now.
TEST_F(PhysicsTest, OverlapSeesMovesAndLayerChangesBeforeTheNextStep) {
    GameObject* rock = Make("Rock", {0.0f, 0.0f}, false, RigidbodyType2D::Static);
    rock->transform()->SetPosition({7.0f, 7.0f});
    EXPECT_EQ(Physics2D::OverlapCircle({7.0f, 7.0f}, 0.1f), rock->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), nullptr);
    rock->layer = LayerMask::NameToLayer("Background");
    EXPECT_EQ(Physics2D::OverlapCircle({7.0f, 7.0f}, 0.1f, LayerMask::GetMask({"Default"})), nullptr);
}

} // namespace
} // namespace physicstest
