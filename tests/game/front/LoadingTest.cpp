// The first scene's start-up (SceneManager) and the loading overlay: its label and bar over time, the
// app-open offer, pausing and resuming a level behind it, and holding the back key and the touches above
// every popup while it shows.

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/SceneManager.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "tests/game/front/FrontFixture.h"

#include <algorithm>

namespace front {
namespace {

int CountCalls(const AdsManager* ads, const std::string& call) {
    return static_cast<int>(std::count(ads->Calls().begin(), ads->Calls().end(), call));
}

TEST(SceneManager, CameraSizeKeepsTheWidthAt5Point4Units) {
    EXPECT_NEAR(SceneManager::OrthographicSizeFor(9.0f / 16.0f), 4.8f, 1e-5f);
    EXPECT_NEAR(SceneManager::OrthographicSizeFor(9.0f / 19.5f), 5.85f, 1e-5f);
}

TEST(SceneManager, TheFirstSceneStartsTheGameAndOpensTheHomeScreen) {
    for (bool withScreen : {true, false}) {
        SCOPED_TRACE(withScreen ? "first screen ScreenHome" : "no first screen");
        bgtest::HarnessOptions options;
        options.render = false;
        options.navigator = false;
        bgtest::ScreenHarness h(options);
        eng::Input::SetMultiTouchEnabled(true);
        if (!withScreen)
            SceneManager::firstScreenOverride = std::string();
        eng::World::Get().LoadScene("Main", true);
        SceneManager::firstScreenOverride.reset();
        ASSERT_NE(eng::Navigator::Instance(), nullptr);
        EXPECT_EQ(eng::Time::targetFrameRate(), 65);
        EXPECT_FALSE(eng::Input::multiTouchEnabled());
        ASSERT_NE(eng::Camera::main(), nullptr);
        EXPECT_NEAR(eng::Camera::main()->orthographicSize, 4.8f, 1e-4f) << "540 x 960: 2.7 / 0.5625";
        ASSERT_TRUE(h.RunUntil([] { return GameController::Instance()->dataLoaded; }, 300));
        h.RunUntilIdle();
        EXPECT_EQ(h.CurrentScreen(), withScreen ? ScreenNames::HOME : "");
        // The first scene's objects that live for the whole run stay when a screen opens.
        ASSERT_TRUE(h.OpenScreen(ScreenNames::GAME));
        EXPECT_NE(AdsManager::Instance(), nullptr);
        EXPECT_NE(GlobalFunction::Instance()->loadingPrefab, nullptr) << "the first scene's GlobalFunction";
    }
}

TEST(LoadingLabel, PercentFormat) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, ".00%"}, {0.005f, ".50%"}, {0.0999f, "9.99%"}, {0.42f, "42.00%"}, {1.0f, "100.00%"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(Loading::FormatPercent(v), text) << v;
}

class LoadingTest : public FrontTest {
protected:
    Loading* Show(bool firstTime = true) {
        GlobalFunction::Instance()->ShowLoadingWithAOA(4.5f, firstTime, GlobalFunction::TopSceneCanvas(),
                                                       [this] { ++completions; });
        return GlobalFunction::Instance()->loading.Get();
    }
    std::string Label(Loading* o) const { return o->txtProgress.Get()->text; }
    float Fill(Loading* o) const { return o->imgLoadingFill.Get()->fillAmount; }
    bool Showing() const { return GlobalFunction::Instance()->loading.Get() != nullptr; }
    void RunToEnd() { ASSERT_TRUE(h->RunUntil([this] { return !Showing(); }, 400)); }
    int completions = 0;
};

TEST_F(LoadingTest, TheLabelAndBarFillOverFiveSecondsOfRealTime) {
    ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
    eng::Time::SetTimeScale(0.0f); // a paused game does not hold the overlay back
    const long long start = eng::Time::frameCount();
    Loading* overlay = Show();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Label(overlay), "0%");
    h->Step(30); // 0.46 s
    EXPECT_EQ(Label(overlay), "0%");
    EXPECT_EQ(Fill(overlay), 0.0f);
    // The first label after the half second is the tween's first update.
    std::vector<std::string> seen;
    while (Showing() && seen.size() < 400) {
        h->Step(1);
        if (Showing() && (seen.empty() || seen.back() != Label(overlay)))
            seen.push_back(Label(overlay));
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "0%");
    EXPECT_EQ(seen[1], ".00%");
    EXPECT_EQ(seen.back(), "100.00%");
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Loading::IsShowing());
    // 0.5 s + 4.5 s at 65 frames a second.
    EXPECT_NEAR(static_cast<double>(eng::Time::frameCount() - start), 325.0, 3.0);
}

TEST_F(LoadingTest, TheAppOpenOfferComesOnceFromHalfWayOrOnceAtTheEnd) {
    ASSERT_TRUE(h->OpenScreen(ScreenNames::HOME, 600));
    // Ready from the start: offered at the first step at or past 50 %, once.
    AdsManager::Script script;
    script.appOpenReady = true;
    ads->UseScript(script);
    ads->ClearCalls();
    Loading* overlay = Show();
    float before = 0.0f;
    while (CountCalls(ads, "ShowAOA true") == 0 && Showing()) {
        before = Fill(overlay);
        h->Step(1);
    }
    ASSERT_TRUE(Showing());
    EXPECT_GE(Fill(overlay), 0.5f);
    EXPECT_LT(before, 0.5f);
    RunToEnd();
    EXPECT_EQ(CountCalls(ads, "ShowAOA true"), 1) << "not again at the end";
    // Never ready: once, at the end.
    ads->EndScript();
    ads->ClearCalls();
    overlay = Show(false);
    h->Step(300);
    EXPECT_EQ(CountCalls(ads, "ShowAOA false"), 0);
    RunToEnd();
    EXPECT_EQ(CountCalls(ads, "ShowAOA false"), 1);
}

TEST_F(LoadingTest, ALevelBehindIsPausedAndResumedOnlyWhenNothingElseHoldsIt) {
    struct Case {
        const char* what;
        bool pausedByPopupFirst;
        bool popupDuring;
        bool resumed;
    };
    const Case cases[] = {
        {"nothing else", false, false, true},
        {"a pausing popup before", true, false, false},
        // The no-internet popup pauses without the popup flag: the run must not go on under it.
        {"the no-internet popup during", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3);
        ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
        if (c.pausedByPopupFirst)
            game->PauseGame(true);
        Show(false);
        h->Step(2);
        EXPECT_TRUE(game->isPausing);
        if (c.popupDuring) {
            h->navigator()->OpenPopup("PopupNoInternet");
            h->Step(40);
            ASSERT_EQ(h->TopScene(), "PopupNoInternet");
        }
        RunToEnd();
        EXPECT_EQ(!game->isPausing, c.resumed);
        EXPECT_EQ(game->pauseWithPopUp, c.pausedByPopupFirst) << "the flag keeps its value";
    }
}

TEST_F(LoadingTest, WhileItShowsItHoldsTheBackKeyAndTouchesAboveEveryPopup) {
    ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
    ASSERT_TRUE(h->OpenPopup("PopupPause"));
    Loading* overlay = Show(false);
    h->Step(2);
    h->PressBack();
    h->Step(30);
    EXPECT_EQ(h->TopScene(), "PopupPause") << "the back key stays with the overlay";
    // A popup opened while it fills draws below it, and a tap on its button reaches the overlay.
    h->navigator()->OpenPopup("PopupSettings");
    ASSERT_TRUE(h->RunUntilIdle());
    int highest = -100000;
    for (const std::string& name : {std::string("PopupPause"), std::string("PopupSettings")})
        for (auto* canvas : h->navigator()->FindScene(name)->GetComponentsInChildren<eng::Canvas>(true))
            if (canvas->gameObject() != overlay->gameObject()) // it sits under the top popup's canvas
                highest = std::max(highest, canvas->EffectiveSortingOrder());
    EXPECT_GT(overlay->GetComponent<eng::Canvas>()->EffectiveSortingOrder(), highest);
    const auto stack = h->PopupStack();
    h->Tap("PopupSettings/btnClose");
    h->Step(30);
    EXPECT_EQ(h->PopupStack(), stack);
    RunToEnd();
    h->PressBack();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->PopupStack().size(), stack.size() - 1) << "the back key is the popups' again";
}

} // namespace
} // namespace front
