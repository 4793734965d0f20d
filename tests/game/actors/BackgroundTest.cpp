// The stage backdrop: draw order, the shared gradient with its own colours, the clouds and the label laid
// out along its top edge, and the stage identity it carries.

#include "tests/game/actors/ActorFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/Scripts/Game/Background.h"
#include "game/Scripts/Game/GameController.h"

namespace {

using eng::Vec2;

// Fixture with one spawned backdrop. It insists on exactly three clouds, so Cloud(0) to Cloud(2)
// are valid indices until a test shortens the list.
class Backdrop : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        eng::GameObject* go = Spawn("StageBackdrop");
        ASSERT_NE(go, nullptr);
        bg = go->GetComponent<Background>();
        ASSERT_NE(bg, nullptr);
        ASSERT_EQ(bg->clouds.size(), 3u);
    }
    eng::SpriteRenderer* Sprite() const { return bg->GetComponent<eng::SpriteRenderer>(); }
    eng::SpriteRenderer* Cloud(int i) const { return bg->clouds[static_cast<std::size_t>(i)].Get(); }
    Background* bg = nullptr;
};

// List index is not draw order: from back to front the clouds go 0, 2, 1, all above the backdrop
// at -99.
TEST_F(Backdrop, DrawOrderPutsTheCloudsOverTheBackdropCloudOneInFront) {
    EXPECT_EQ(Sprite()->sortingOrder, -99);
    EXPECT_EQ(Cloud(0)->sortingOrder, -98);
    EXPECT_EQ(Cloud(2)->sortingOrder, -97);
    EXPECT_EQ(Cloud(1)->sortingOrder, -96);
}

TEST_F(Backdrop, AllBackdropsShareTheGradientEachWithItsOwnColours) {
    bg->topColor = eng::Color(0.1f, 0.2f, 0.9f, 1.0f);
    bg->botColor = eng::Color(1.0f, 0.6f, 0.2f, 1.0f);
    // Starts from grey so that the white expected below can only come from the calls under test. A
    // tint left on the renderer would fail the check.
    Sprite()->color = eng::Color(0.5f, 0.5f, 0.5f, 1.0f);
    bg->SetMaterial();
    bg->SetCloudColor();
    ASSERT_NE(game->bgMat, nullptr) << "the controller loads the material when it is created";
    EXPECT_EQ(Sprite()->sharedMaterial, game->bgMat);
    EXPECT_EQ(game->bgMat->shader, eng::ShaderKind::Gradient);
    EXPECT_EQ(Sprite()->color, eng::Color::White());
    // The two gradient colours are read from the renderer's own property block, not from the
    // material. That lets backdrops point at one material and still differ in colour.
    eng::MaterialPropertyBlock block;
    Sprite()->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(eng::Material::kGradientBottom), bg->botColor);
    EXPECT_EQ(block.GetColor(eng::Material::kGradientTop), bg->topColor);
    EXPECT_EQ(Cloud(0)->color, eng::Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(Cloud(1)->color, bg->topColor);
    EXPECT_EQ(Cloud(2)->color, bg->botColor);
}

TEST_F(Backdrop, DirectChildrenKeepOneOverOnePointSixFiveOfTheirSize) {
    struct Case {
        Vec2 scale, child;
    };
    // Each expected value is 1 / (1.65 x scale), taken per axis. For 6 x 9.6 that is 1 / 9.9 =
    // 0.10101 across and 1 / 15.84 = 0.063131 up, so a non-square backdrop needs different factors
    // on x and y.
    const Case cases[] = {
        {{1, 1}, {0.60606f, 0.60606f}}, {{2, 2}, {0.30303f, 0.30303f}}, {{6, 9.6f}, {0.10101f, 0.063131f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " x " << c.scale.y);
        bg->scale = c.scale;
        bg->OnScale();
        EXPECT_EQ(bg->transform()->localScale(), c.scale);
        for (int i = 0; i < bg->transform()->childCount(); ++i) {
            const Vec2 s = bg->transform()->GetChild(i)->localScale();
            EXPECT_NEAR(s.x, c.child.x, 1e-4f);
            EXPECT_NEAR(s.y, c.child.y, 1e-4f);
        }
    }
}

TEST_F(Backdrop, CloudsStackOnTheTopEdge) {
    bg->scale = {6.0f, 9.6f};
    bg->offsetY = 0.0f;
    bg->transform()->SetPosition({0.0f, 2.0f});
    bg->OnScale();
    // Both heights are read after OnScale, because scaling the backdrop changes the world bounds
    // of its sprite and its clouds.
    const float H = Sprite()->bounds().h;
    const float h = Cloud(1)->bounds().h;
    EXPECT_NEAR(H, 9.6f, 1e-3f);
    // Cloud 1 rests its lower edge on the backdrop's upper edge. With the centre at 2 and a height
    // of 9.6 that edge is at 6.8, so the cloud's centre is at 6.8 + h / 2. Clouds 2 and 0 sit
    // fixed distances above it, 0.35 and 0.85.
    const float y1 = 2.0f + (H + h) * 0.5f;
    EXPECT_NEAR(Cloud(1)->transform()->position().y, y1, 1e-3f);
    EXPECT_NEAR(Cloud(2)->transform()->position().y, y1 + 0.35f, 1e-3f);
    EXPECT_NEAR(Cloud(0)->transform()->position().y, y1 + 0.85f, 1e-3f);
    bg->offsetY = 0.5f;
    bg->OnScale();
    EXPECT_NEAR(Cloud(1)->transform()->position().y, y1 + 0.5f, 1e-3f);
}

// The label's anchored y is the offset minus cloud 0's local y: cloud 0 at local y 3 and an offset of 1
// put it at -2.
TEST_F(Backdrop, TheLabelSubtractsCloudZerosHeightFromItsOffset) {
    bg->scale = {1.0f, 1.0f};
    bg->offsetY = 0.0f;
    bg->OnScale();
    // The height cloud 0 takes with no offset depends on the sprite sizes, so it is measured and
    // not written in. If it were 0.6, the offset below would be 2.4 and the cloud would land on 3.
    const float natural = Cloud(0)->transform()->localPosition().y;
    bg->offsetY = 3.0f - natural; // with an unscaled backdrop local units are world units
    bg->txtLevelOffsetY = 1.0f;
    bg->OnScale();
    ASSERT_NEAR(Cloud(0)->transform()->localPosition().y, 3.0f, 1e-3f);
    eng::RectTransform* label = bg->txtLevel->gameObject()->rectTransform();
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->anchoredPosition.y, -2.0f, 1e-3f);
    EXPECT_NEAR(label->anchoredPosition.x, Cloud(0)->transform()->localPosition().x, 1e-4f);
}

TEST_F(Backdrop, AnEmptyLabelTextHidesTheLabel) {
    bg->SetTextLevel("7");
    EXPECT_TRUE(bg->txtLevel->gameObject()->activeSelf());
    EXPECT_EQ(bg->txtLevel->text, "7");
    bg->SetTextLevel("");
    EXPECT_FALSE(bg->txtLevel->gameObject()->activeSelf());
}

TEST_F(Backdrop, CarriesItsStagesIdentityFromSetup) {
    // Values no fresh backdrop reports, so the empty level and index 0 below prove that the call
    // writes both outputs even before a stage is set.
    std::string level = "x";
    int index = -1;
    bg->GetLevelInfo(level, index);
    EXPECT_EQ(level, "");
    EXPECT_EQ(index, 0);
    bg->SetStageInfo("LVL012", 3);
    bg->GetLevelInfo(level, index);
    EXPECT_EQ(level, "LVL012");
    EXPECT_EQ(index, 3);
}

TEST_F(Backdrop, WithoutThreeCloudsItSaysSoThriceAndLaysOutTheRest) {
    const Vec2 cloudBefore = Cloud(0)->transform()->localPosition();
    // Writes 5 to cloud 1 and keeps the same number for the last check. A full setup would give
    // this cloud -96, so finding 5 again shows that the draw order of the clouds was left alone.
    const int sortingBefore = Cloud(1)->sortingOrder = 5;
    // Clouds 0 and 1 keep their indices; Cloud(2) must not be called from here on.
    bg->clouds.pop_back();
    bg->scale = {2.0f, 2.0f};
    eng::LogCapture log;
    bg->Setup();
    int said = 0;
    for (const eng::LogEntry& e : log.Entries())
        said += e.message == Background::kCloudsInvalid;
    EXPECT_EQ(said, 3);
    EXPECT_EQ(Sprite()->sortingOrder, -99);
    EXPECT_NE(Sprite()->sharedMaterial, nullptr);
    EXPECT_EQ(bg->transform()->localScale(), (Vec2{2.0f, 2.0f}));
    // Counter-scaling still reaches the children, at 1 / (1.65 x 2) = 0.30303; only the steps that
    // need all three clouds are skipped, so cloud 0 keeps its position.
    EXPECT_NEAR(Cloud(0)->transform()->localScale().x, 0.30303f, 1e-4f);
    EXPECT_EQ(Cloud(1)->sortingOrder, sortingBefore);
    EXPECT_EQ(Cloud(0)->transform()->localPosition(), cloudBefore);
}

TEST_F(Backdrop, TheLayoutGuideShowsTheReferenceScreen) {
    // Half of the 5.4 x 9.6 view: 2.7 across and 4.8 up.
    const Vec2 half = bg->GuideHalfExtents();
    EXPECT_NEAR(half.x, 2.7f, 1e-4f);
    EXPECT_NEAR(half.y, 4.8f, 1e-4f);
}

} // namespace
