#include "RenderTestSupport.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/TextMesh.h"

using namespace eng;

namespace {

class ContentFieldsTest : public rendertest::HeadlessScene {
protected:
    void SetUp() override {
        Init(90, 160, 1.0f);
        Assets::Init(Assets::ResolveContentDir());
    }
    void TearDown() override {
        HeadlessScene::TearDown();
        Assets::Shutdown();
    }
};

TEST_F(ContentFieldsTest, PrefabFieldsReachTheRenderComponents) {
    const char* text = R"({
        "name": "Stage", "components": [
            {"type": "SpriteRenderer", "sprite": "EngineTestSprites[Panel]", "color": "#FF800080", "flipX": true,
             "drawMode": "Sliced", "size": [2, 1], "sortingLayerName": "Default", "sortingOrder": -99,
             "sharedMaterial": "Gradient"}],
        "children": [
            {"name": "Label", "rect": {"sizeDelta": [3, 1], "anchoredPosition": [0, 2]},
             "components": [{"type": "TextMesh", "text": "12", "fontSize": 0.6, "alignment": "Left",
                             "anchor": "UpperLeft", "sprites": ["EngineTestSprites[Coin]"]}]},
            {"name": "Puff", "components": [{"type": "ParticleEmitter", "rate": 5, "simulationSpace": "Local",
                                              "sprite": "EngineTestSprites[Dot]", "playOnAwake": false}]},
            {"name": "Balloon", "components": [{"type": "SkeletonAnimation", "skeletonData": "EngineTestSkeleton",
                                                "initialSkinName": "Red", "animationName": "animation",
                                                "unscaledTime": true}]},
            {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 2.5, "clearFlags": "Nothing",
                                            "cullingMask": 3}]}
        ]})";
    LogCapture log;
    std::string error;
    auto prefab = Prefab::FromText(text, "stage.json", error);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(prefab->ProblemCount(), 0);
    GameObject* stage = prefab->Instantiate();
    ASSERT_TRUE(stage);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    auto* sprite = stage->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite && sprite->sprite);
    EXPECT_EQ(sprite->sprite, Assets::LoadSync<Sprite>("EngineTestSprites[Panel]"));
    EXPECT_EQ(sprite->sprite->address, "EngineTestSprites[Panel]");
    EXPECT_TRUE(sprite->flipX);
    EXPECT_EQ(sprite->drawMode, SpriteDrawMode::Sliced);
    EXPECT_EQ(sprite->sortingOrder, -99);
    ASSERT_TRUE(sprite->sharedMaterial);
    EXPECT_EQ(sprite->sharedMaterial->shader, ShaderKind::Gradient);
    EXPECT_NEAR(sprite->color.a, 128.0f / 255.0f, 1e-3f);

    auto* label = stage->transform()->Find("Label")->GetComponent<TextMesh>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->alignment, TextAlignment::Left);
    EXPECT_EQ(label->anchor, TextAnchor::UpperLeft);
    ASSERT_EQ(label->sprites.size(), 1u);
    // On a RectTransform the block's upper-left corner sits at the rectangle's.
    Rect b = label->bounds();
    EXPECT_NEAR(b.xMin(), -1.5f, 0.05f);
    EXPECT_NEAR(b.yMax(), 2.5f, 0.05f);

    auto* puff = stage->transform()->Find("Puff")->GetComponent<ParticleEmitter>();
    ASSERT_TRUE(puff);
    EXPECT_EQ(puff->simulationSpace, SimulationSpace::Local);
    EXPECT_FALSE(puff->isPlaying());

    auto* balloon = stage->transform()->Find("Balloon")->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(balloon && balloon->valid());
    EXPECT_EQ(balloon->skeleton.skinName(), "Red");
    ASSERT_TRUE(balloon->animationState.GetCurrent(0));
    EXPECT_TRUE(balloon->unscaledTime);

    auto* cam = stage->transform()->Find("Cam")->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Nothing);
    EXPECT_EQ(cam->cullingMask, 3);

    // A copy of a live object carries the same fields and the same shared assets.
    GameObject* copy = Instantiate(stage);
    auto* copied = copy->GetComponent<SpriteRenderer>();
    EXPECT_EQ(copied->sprite, sprite->sprite);
    EXPECT_EQ(copied->sharedMaterial, sprite->sharedMaterial);
    EXPECT_EQ(copy->transform()->Find("Balloon")->GetComponent<SkeletonAnimation>()->skeleton.skinName(),
              "Red");
}

TEST_F(ContentFieldsTest, BadAssetFieldIsReportedAndKeepsTheDefault) {
    LogCapture log;
    std::string error;
    auto prefab = Prefab::FromText(
        R"({"name": "X", "components": [{"type": "SpriteRenderer", "sprite": "EngineTestSprites[Nope]",
                                          "sharedMaterial": "EngineTestSprites[Red]", "drawMode": "Tiled"}]})",
        "bad.json", error);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(prefab->ProblemCount(), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no part named 'Nope'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not of the kind this field holds"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown value \"Tiled\""));
    GameObject* go = prefab->Instantiate();
    auto* r = go->GetComponent<SpriteRenderer>();
    EXPECT_EQ(r->sprite, nullptr);
    EXPECT_EQ(r->drawMode, SpriteDrawMode::Simple);
}

} // namespace
