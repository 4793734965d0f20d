/*
 * Drives the TweenAnimation component the way game code and prefabs do: fields are set first, then
 * either the component's start or a call makes the tween. One group of tests checks the motion
 * frame by frame, for showing, hiding and autoplay. The others read fields from JSON through the
 * component registry and check what happens when the object lacks what the animation needs. Fields
 * have to be set before the first frame, because an autoplaying component builds its tween from
 * them then.
 */
#include "TweenFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/tween/TweenAnimation.h"

using namespace eng;
using tweentest::TweenTest;

namespace {

using TweenAnimations = TweenTest;

/// The level panel's show animation: slides up from below, shown by restarting, hidden by playing backwards.
TweenAnimation* MakePanelAnimation(GameObject* panel) {
    // The panel owns the component, so the returned pointer is good only until the panel is
    // destroyed.
    auto* anim = panel->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::AnchorPos;
    anim->useFrom = true;
    anim->from = {0.0f, -500.0f};
    anim->to = {0.0f, 0.0f};
    anim->duration = 0.5f;
    anim->ease = Ease::Linear;
    // Keeps the panel in place until Restart; otherwise the first frame would throw it to y =
    // -500.
    anim->autoPlay = false;
    return anim;
}

TEST_F(TweenAnimations, RestartShowsAndPlayBackwardsHides) {
    GameObject* panel = GameObject::Create("LevelPanel", nullptr, true);
    RectTransform* rect = panel->rectTransform();
    TweenAnimation* anim = MakePanelAnimation(panel);
    Run(2, 0.25);
    EXPECT_FALSE(anim->tween().IsActive()) << "no autoplay: nothing happens until asked";
    EXPECT_EQ((Vec2{0.0f, 0.0f}), rect->anchoredPosition);

    anim->Restart();
    // The restarted tween shows its start value for one frame before time counts; the next two
    // frames cover the 0.5 s.
    Run(1, 0.25);
    EXPECT_EQ((Vec2{0.0f, -500.0f}), rect->anchoredPosition);
    Run(2, 0.25);
    EXPECT_EQ((Vec2{0.0f, 0.0f}), rect->anchoredPosition);
    EXPECT_TRUE(anim->tween().IsActive()) << "kept after completing, to play backwards later";

    anim->PlayBackwards();
    // Going backwards takes up time at once, so a single frame covers half of the 500 units.
    Run(1, 0.25);
    EXPECT_EQ((Vec2{0.0f, -250.0f}), rect->anchoredPosition);
    Run(1, 0.25);
    EXPECT_EQ((Vec2{0.0f, -500.0f}), rect->anchoredPosition);

    // Restarting after a full hide must play forwards again and not keep the backward direction.
    anim->Restart();
    EXPECT_EQ((Vec2{0.0f, -500.0f}), rect->anchoredPosition);
    Run(3, 0.25);
    EXPECT_EQ((Vec2{0.0f, 0.0f}), rect->anchoredPosition);

    DestroyImmediate(panel);
    // The tween is kept after completion, so destroying its target is what removes it. The count
    // is read after one more pass.
    Run(1, 0.25);
    EXPECT_EQ(0, Tween::ActiveCount());
}

TEST_F(TweenAnimations, AutoplayStartsWithTheComponentAndRealTimeIgnoresThePause) {
    Transform* icon = GameObject::Create("icon")->transform();
    auto* anim = icon->gameObject()->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::Scale;
    anim->to = {2.0f, 3.0f};
    anim->duration = 0.5f;
    anim->ease = Ease::Linear;
    anim->loops = 2;
    anim->loopType = LoopType::Yoyo;
    anim->realTime = true;
    // Stops game time before the first frame, so the motion below can come only from realTime.
    Time::SetTimeScale(0.0f);
    Run(1, 0.25); // Start makes it; its first pass follows in the same frame
    EXPECT_EQ((Vec2{1.0f, 1.0f}), icon->localScale());
    // 0.5 s is exactly the end of the first pass, where a yoyo stands at its peak; the start was
    // the icon's own scale, as useFrom is not set.
    Run(2, 0.25);
    EXPECT_EQ((Vec2{2.0f, 3.0f}), icon->localScale());
    Run(2, 0.25);
    EXPECT_EQ((Vec2{1.0f, 1.0f}), icon->localScale());
}

// The least a field reader can be given: a fixed file name, and object references that are dropped
// without being resolved. That is enough here because the fields under test hold numbers, flags
// and enum names.
class NoContext : public LoadContext {
public:
    const std::string& File() const override { return file; }
    void DeferReference(const Json&, std::function<bool(GameObject*)>) override {}
    std::string file = "prefabs/ScreenHome.json";
};

TEST_F(TweenAnimations, RegisteredSoPrefabsCanNameItsFieldsAndEnums) {
    const ComponentType* type = ComponentRegistry::Get().Find("TweenAnimation");
    ASSERT_NE(nullptr, type);
    // Lives on the stack without a game object, as the readers only fill in its fields and no
    // frame is run.
    TweenAnimation anim;
    NoContext ctx;
    const Json fields = Json::parse(R"({"animationType": "Fade", "ease": "OutBack", "loopType": "Yoyo",
                                        "loops": -1, "to": [0.5, 0], "realTime": true})");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = ComponentRegistry::Get().FindField(*type, it.key());
        // Asserts instead of expecting, since the pointer is used just below; the key tells which
        // field is not registered.
        ASSERT_NE(nullptr, f) << it.key();
        std::string error;
        EXPECT_TRUE(f->read(static_cast<Component*>(&anim), it.value(), ctx, error))
            << it.key() << ": " << error;
    }
    EXPECT_EQ(TweenAnimationType::Fade, anim.animationType);
    EXPECT_EQ(Ease::OutBack, anim.ease);
    EXPECT_EQ(LoopType::Yoyo, anim.loopType);
    EXPECT_EQ(-1, anim.loops);
    EXPECT_TRUE(anim.realTime);

    std::string error;
    // An unknown enum name has to fail with a message that quotes it, so a typing error in a
    // prefab can be found.
    EXPECT_FALSE(ComponentRegistry::Get()
                     .FindField(*type, "ease")
                     ->read(static_cast<Component*>(&anim), Json("Flash"), ctx, error));
    EXPECT_EQ("unknown value \"Flash\"", error);
}

TEST_F(TweenAnimations, NothingToAnimateIsReportedOnce) {
    LogCapture log;
    // Created without the UI flag, so it has no anchored position to move.
    GameObject* plain = GameObject::Create("plain");
    auto* anim = plain->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::AnchorPos;
    Run(1, 0.25);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "TweenAnimation on 'plain': AnchorPos needs a UI object"));
    // Asking again must neither crash nor leave a tween behind; the handle stays empty.
    anim->PlayBackwards();
    EXPECT_FALSE(anim->tween().IsActive());
}

} // namespace
