#include "RenderTestSupport.h"

#include "engine/core/Transform.h"

using namespace eng;
using rendertest::HeadlessScene;

namespace {

class CameraTest : public HeadlessScene {
protected:
    void SetUp() override { Init(540, 960, 4.8f); }
};

TEST_F(CameraTest, ScreenToWorldRoundTrip) {
    struct Case {
        Vec2 cameraPosition;
        float size;
        Vec2 screen;
    };
    const Case cases[] = {
        {{0, 0}, 4.8f, {270, 480}},    {{0, 0}, 4.8f, {0, 0}},         {{0, 0}, 4.8f, {540, 960}},
        {{3, -7}, 4.8f, {12.5f, 900}}, {{-1.5f, 40}, 2.0f, {100, 33}}, {{0, 0}, 0.25f, {539, 1}},
    };
    for (const Case& c : cases) {
        camera->transform()->SetPosition(c.cameraPosition);
        camera->orthographicSize = c.size;
        Vec2 world = camera->ScreenToWorldPoint(c.screen);
        Vec2 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f)
            << "camera at " << c.cameraPosition.x << "," << c.cameraPosition.y;
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
}

TEST_F(CameraTest, ScreenCornersAndCentreMapToTheView) {
    camera->transform()->SetPosition({2, 10});
    // The start-up scene sets 2.7 / aspect, so 5.4 units of width show on every screen.
    camera->orthographicSize = 2.7f / camera->aspect();
    EXPECT_NEAR(camera->aspect(), 0.5625f, 1e-5f);
    EXPECT_NEAR(camera->orthographicSize, 4.8f, 1e-4f);
    Vec2 centre = camera->ScreenToWorldPoint({270, 480});
    EXPECT_NEAR(centre.x, 2.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 10.0f, 1e-4f);
    // Screen pixels have their origin at the bottom-left, as input reports touches.
    Vec2 bottomLeft = camera->ScreenToWorldPoint({0, 0});
    EXPECT_NEAR(bottomLeft.x, 2.0f - 2.7f, 1e-4f);
    EXPECT_NEAR(bottomLeft.y, 10.0f - 4.8f, 1e-4f);
    Rect view = camera->WorldViewRect();
    EXPECT_NEAR(view.w, 5.4f, 1e-4f);
    EXPECT_NEAR(view.h, 9.6f, 1e-4f);
    EXPECT_NEAR(camera->pixelsPerUnit(), 100.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    GameObject* other = GameObject::Create("Other");
    Camera* plain = other->AddComponent<Camera>();
    GameObject* second = GameObject::Create("Second Main");
    second->tag = "MainCamera";
    Camera* secondMain = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), secondMain);
    second->SetActive(false);
    // No tagged camera left: the first enabled one stands in.
    EXPECT_EQ(Camera::main(), plain);
    other->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TargetTextureGivesTheAspect) {
    camera->targetTexture = std::make_shared<RenderTexture>(200, 100);
    EXPECT_NEAR(camera->aspect(), 2.0f, 1e-6f);
    EXPECT_EQ(camera->pixelWidth(), 200);
    camera->targetTexture = nullptr;
    EXPECT_EQ(camera->pixelWidth(), 540);
}

} // namespace
