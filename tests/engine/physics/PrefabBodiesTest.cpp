#include "PhysicsFixture.h"

#include "engine/core/Prefab.h"

namespace physicstest {
namespace {

using namespace eng;

// A stage template as content writes it: the components and fields by their registered names.
constexpr const char* kStage = R"({
  "name": "Stage", "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0}],
  "children": [
    {"name": "Backdrop", "layer": "Background",
     "components": [{"type": "BoxCollider2D", "size": [5.4, 10]}]},
    {"name": "CheckPoint", "tag": "Respawn", "transform": {"position": [0, -2]},
     "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [5.4, 0.2]}]},
    {"name": "Obstacle", "transform": {"position": [1, 3]},
     "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 3},
                    {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]], "offset": [-0.25, -0.25]}]},
    {"name": "Balloon", "transform": {"position": [0, -4]},
     "components": [{"type": "CircleCollider2D", "radius": 0.4},
                    {"type": "Rigidbody2D", "bodyType": "Kinematic", "useFullKinematicContacts": true}]}
  ]})";

// Instantiate returns with every body and collider in place, so a query in the same frame finds them where
// the copy stands; a copy of the copy gets bodies of its own.
TEST_F(PhysicsTest, InstantiatedTemplateHasItsBodiesAtOnce) {
    std::string error;
    auto prefab = Prefab::FromText(kStage, "Stage.prefab.json", error);
    ASSERT_NE(prefab, nullptr) << error;
    EXPECT_EQ(prefab->ProblemCount(), 0);

    GameObject* stage = prefab->Instantiate(Vec2{0.0f, 20.0f}, 0.0f);
    auto* stageBody = stage->GetComponent<Rigidbody2D>();
    EXPECT_EQ(stageBody->bodyType, RigidbodyType2D::Kinematic);
    Transform* t = stage->transform();
    auto* backdrop = t->Find("Backdrop")->gameObject()->GetComponent<Collider2D>();
    auto* checkpoint = t->Find("CheckPoint")->gameObject()->GetComponent<Collider2D>();
    GameObject* obstacle = t->Find("Obstacle")->gameObject();
    GameObject* balloon = t->Find("Balloon")->gameObject();
    EXPECT_EQ(backdrop->attachedRigidbody(), stageBody);
    EXPECT_EQ(checkpoint->attachedRigidbody(), stageBody);
    EXPECT_TRUE(checkpoint->isTrigger);
    EXPECT_EQ(obstacle->GetComponent<Collider2D>()->attachedRigidbody(),
              obstacle->GetComponent<Rigidbody2D>());
    EXPECT_EQ(obstacle->GetComponent<Rigidbody2D>()->mass, 3.0f);
    // The balloon's collider comes before its body in the list: it still ends up on that body.
    EXPECT_EQ(balloon->GetComponent<Collider2D>()->attachedRigidbody(), balloon->GetComponent<Rigidbody2D>());
    EXPECT_TRUE(balloon->GetComponent<Rigidbody2D>()->useFullKinematicContacts);

    int bg = LayerMask::GetMask({"Background"});
    EXPECT_EQ(Physics2D::OverlapCircle({2.0f, 24.0f}, 0.1f, bg), backdrop);
    EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 22.9f}, 0.05f, ~bg)->gameObject(), obstacle);

    GameObject* copy = Instantiate(stage, Vec2{0.0f, 40.0f}, 0.0f);
    EXPECT_NE(copy->GetComponent<Rigidbody2D>(), stageBody);
    EXPECT_EQ(Physics2D::OverlapCircle({2.0f, 44.0f}, 0.1f, bg)->gameObject()->parentObject(), copy);
    EXPECT_EQ(Physics2D::OverlapCircle({2.0f, 24.0f}, 0.1f, bg), backdrop);

    // The balloon sits on a checkpoint of its own stage: the full-kinematic body reports the trigger.
    balloon->AddComponent<Recorder>();
    balloon->transform()->SetLocalPosition({0.0f, -2.2f});
    Frames(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Balloon:trigger:CheckPoint"}));
}

} // namespace
} // namespace physicstest
