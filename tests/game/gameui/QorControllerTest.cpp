// The controller base of every screen and popup: its hooks in the navigator's order (with OnEnableFS), the
// advertisement flags on focus, the editing rules, the back key, and QorSingleton's instance.

#include "game/Scripts/UI/QorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/UI/QorSingleton.h"
#include "game/Scripts/UI/_Screens/ScreenGame.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

// Pins down the order in which a controller's hooks run, along with its focus, back key, sound and
// singleton behaviour. TraceQor appends "scene.hook" lines to this shared list, the fixture's
// scene loader builds a TraceQor for whatever name is opened, and Of picks out the lines of one
// scene. The list is global and outlives each test, so a test that compares it must clear it
// first. Tests of single rules put a plain QorController on a probe object and call its methods
// directly.
Lines trace;

/// A controller that records its hooks and runs the base behaviour of each.
class TraceQor : public QorController {
public:
    explicit TraceQor(std::string n = {}) : scene(std::move(n)) {}
    std::string scene;
    void Note(const std::string& s) { trace.push_back(scene + "." + s); }
    void Awake() override {
        QorController::Awake();
        Note("Awake");
    }
    void Start() override {
        // Noted before the base call, so that any hook the base runs from here lands after "Start"
        // in the trace. Noting it afterwards would turn the recorded order round.
        Note("Start");
        QorController::Start();
    }
    void OnStartWithoutSceneManager() override { Note("OnStartWithoutSceneManager"); }
    void OnEnableFS() override { Note("OnEnableFS"); }
    void OnEnable() override {
        Note("OnEnable");
        QorController::OnEnable();
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnSet(const std::any&) override { Note("OnSet"); }
    void OnShow() override {
        Note("OnShow");
        QorController::OnShow();
    }
    void OnHide() override { Note("OnHide"); }
    void OnFocus(bool f) override {
        Note(std::string("OnFocus(") + (f ? "true" : "false") + ")");
        QorController::OnFocus(f);
    }
};

// Gives each test a harness with a navigator and an open screen "S", so popups have a screen
// beneath them and the back key has somewhere to end up.
class QorControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        bgtest::HarnessOptions o;
        o.render = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        // Accepts every name and builds the scene in code: a root named after the scene, a canvas
        // below it and a TraceQor carrying the same name. The names "S" and "P" therefore need no
        // scene data.
        World::Get().SetSceneLoader([](Scene&, const std::string& name) {
            GameObject* root = GameObject::Create(name);
            GameObject::Create("Canvas", root->transform(), true)->AddComponent<Canvas>();
            root->AddComponent<TraceQor>(name);
            return true;
        });
        ASSERT_TRUE(h->OpenScreen("S"));
        h->Step(1);
        // Drops the lines from opening "S", so a test starts with an empty trace.
        trace.clear();
    }
    void TearDown() override { h.reset(); }
    Lines Of(const std::string& scene) const {
        Lines out;
        for (auto& l : trace)
            if (l.rfind(scene + ".", 0) == 0)
                out.push_back(l.substr(scene.size() + 1));
        return out;
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
};

TEST_F(QorControllerTest, HooksFollowTheFirstOpenLaterOpenAndCloseOrders) {
    // The navigator's callbacks write into the same list under the "P." prefix, so Of("P") shows
    // where they fall between the controller's own hooks.
    auto onActive = [](NavigableController*) { trace.push_back("P.OnActive"); };
    auto onDeactive = [](NavigableController*) { trace.push_back("P.OnDeactive"); };
    h->navigator()->OpenPopup("P", {}, onActive, onDeactive);
    ASSERT_TRUE(h->RunUntilIdle());
    // The enable hook during the load runs no OnEnableFS: the controller has not started yet.
    EXPECT_EQ(Of("P"), (Lines{"Awake", "OnEnable", "OnActive", "OnSet", "Start", "OnEnableFS",
                              "OnFocus(true)", "OnShow"}));
    EXPECT_TRUE(dynamic_cast<QorController*>(h->navigator()->FindController("P"))->IsStarted);

    trace.clear();
    h->navigator()->Close();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDeactive", "OnDisable"}));

    trace.clear();
    // The second open reuses the closed popup: Awake and Start are absent from the expected list.
    // OnActive now comes before OnEnable, whereas on the first open the object was enabled during
    // the load, before the callback.
    h->navigator()->OpenPopup("P", {}, onActive);
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(Of("P"), (Lines{"OnActive", "OnEnable", "OnEnableFS", "OnSet", "OnFocus(true)", "OnShow"}));
}

TEST_F(QorControllerTest, CreationHookResetsTheMusicSettingsAndTheCacheFlag) {
    GameObject* go = GameObject::Create("Probe");
    // Inactive first, so that the creation hook waits for SetActive(true). On an active object it
    // would run inside AddComponent, before the values below are set, and the reset would go
    // untested.
    go->SetActive(false);
    auto* c = go->AddComponent<QorController>();
    // Each of these three values differs from what is expected after activation, so the checks
    // pass only if the hook overwrites them.
    c->BgmName = "Theme";
    c->BgmType = Bgm::PLAY;
    c->IsCache = false;
    go->SetActive(true);
    EXPECT_EQ(c->BgmName, "");
    EXPECT_EQ(c->BgmType, Bgm::NONE);
    EXPECT_TRUE(c->IsCache);
    EXPECT_TRUE(c->playSoundOnEnable);
    EXPECT_EQ(c->onEnableSound, SFX::SFXPopup);
}

TEST_F(QorControllerTest, FocusShowsTheAdvertisementTheFlagsAskFor) {
    GameObject* adsObject = GameObject::Create("AdsManager");
    auto* ads = adsObject->AddComponent<AdsManager>();
    // The expectations below read the calls from this object, which means something only if
    // Instance() hands out the same one.
    ASSERT_EQ(AdsManager::Instance(), ads);
    auto* c = GameObject::Create("Probe")->AddComponent<QorController>();
    struct Case {
        bool mrec, combine, max;
        Lines calls;
    };
    // Hiding comes first in every row, even with no flag set, so an advertisement left by the
    // previous screen goes away. The last row also fixes the order of the three show calls.
    const Case cases[] = {
        {false, false, false, {"HideAllMrecBA"}},
        {true, false, false, {"HideAllMrecBA", "ShowMRec"}},
        {false, true, false, {"HideAllMrecBA", "ShowCombineBanner 8"}},
        {false, false, true, {"HideAllMrecBA", "ShowOnlyMaxBanner"}},
        // Not possible through the editing rules, but each flag is tested on its own.
        {true, true, true, {"HideAllMrecBA", "ShowMRec", "ShowCombineBanner 8", "ShowOnlyMaxBanner"}},
    };
    for (const Case& k : cases) {
        c->ShowMRec = k.mrec;
        c->ShowCombineBanner = k.combine;
        c->ShowMaxBanner = k.max;
        ads->ClearCalls();
        c->OnFocus(true);
        EXPECT_EQ(ads->Calls(), k.calls);
        // Cleared between the two focus changes, so the empty list speaks for the loss of focus
        // alone.
        ads->ClearCalls();
        c->OnFocus(false);
        EXPECT_TRUE(ads->Calls().empty()) << "losing focus shows nothing";
    }
    // Without the facade in the scene the flags are skipped quietly.
    DestroyImmediate(adsObject);
    // DestroyImmediate takes effect without a step, so Instance() must already be null here. The
    // focus call after it has no expectation of its own: it passes by returning.
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    c->OnFocus(true);
}

TEST_F(QorControllerTest, EditingRulesKeepOneAdvertisementFlag) {
    auto* c = GameObject::Create("Probe")->AddComponent<QorController>();
    // Reads the three flags afresh on each call, in the order mrec, combine, max.
    auto flags = [&] { return std::vector<bool>{c->ShowMRec, c->ShowCombineBanner, c->ShowMaxBanner}; };
    // All three on is the state the rules must resolve. The rule called is that of the flag just
    // edited: its flag stays and the other two are cleared.
    c->ShowMRec = c->ShowCombineBanner = c->ShowMaxBanner = true;
    c->OnMrecChange();
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, false}));
    c->ShowCombineBanner = true;
    c->OnCombineBannerChange();
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, false}));
    c->ShowMaxBanner = true;
    c->OnMaxBannerChange();
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, true}));
    // A rule whose own flag is off changes nothing.
    c->OnMrecChange();
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, true}));
}

TEST_F(QorControllerTest, BackKeyClosesTheTopPopupThroughTheBase) {
    h->navigator()->OpenPopup("P");
    ASSERT_TRUE(h->RunUntilIdle());
    h->PressBack();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_TRUE(h->PopupStack().empty());
    // On the screen alone the base back operation asks for a close, which changes nothing.
    h->PressBack();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->CurrentScreen(), "S");
}

TEST(QorControllerAlone, AScreenWithoutANavigatorStartsOnItsOwn) {
    trace.clear();
    bgtest::HarnessOptions o;
    o.render = false;
    // Without a navigator OnStartWithoutSceneManager runs between Start and OnEnableFS, and the
    // hooks a navigator drives, such as OnSet, OnFocus and OnShow, stay out of the trace.
    o.navigator = false;
    bgtest::ScreenHarness h(o);
    GameObject::Create("Lonely")->AddComponent<TraceQor>("L");
    h.Step(1);
    EXPECT_EQ(trace,
              (Lines{"L.Awake", "L.OnEnable", "L.Start", "L.OnStartWithoutSceneManager", "L.OnEnableFS"}));
    // And its back operation needs no navigator.
    dynamic_cast<QorController*>(World::Get().Find("Lonely")->GetComponent<TraceQor>())->OnKeyBack();
}

TEST(QorSingleton, FindsTheCachedInactiveScreenInsteadOfMakingASecond) {
    bgtest::HarnessOptions o;
    o.render = false;
    bgtest::ScreenHarness h(o);
    ASSERT_TRUE(h.OpenScreen("ScreenGame"));
    auto* cached = dynamic_cast<ScreenGame*>(h.navigator()->FindController("ScreenGame"));
    ASSERT_NE(cached, nullptr);
    // Cached and inactive, as after the player went back home, before anything asked for the instance.
    h.navigator()->FindScene("ScreenGame")->SetActive(false);
    EXPECT_EQ(ScreenGame::Instance(), cached);
    // The argument true counts inactive objects too, so a second screen created beside the cached
    // one would make this 2.
    EXPECT_EQ(World::Get().FindObjectsOfType<ScreenGame>(true).size(), 1u);
}

TEST(QorSingleton, MakesOneWhenNoneExistsAndKeepsItAcrossScreenChanges) {
    bgtest::HarnessOptions o;
    o.render = false;
    o.navigator = false;
    bgtest::ScreenHarness h(o);
    // Nothing has made a ScreenGame yet, so this first call must create the object as well as the
    // component.
    ScreenGame* made = ScreenGame::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name, "ScreenGame");
    EXPECT_TRUE(made->gameObject()->survivesSceneChanges());
    EXPECT_EQ(ScreenGame::Instance(), made);
    // The id is copied while the object is alive, since made must not be read after the destroy.
    // Ids are compared rather than pointers because a new object may be given the old address.
    std::uint64_t first = made->InstanceId();
    DestroyImmediate(made->gameObject());
    ScreenGame* again = ScreenGame::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->InstanceId(), first) << "a destroyed instance is replaced";
}

} // namespace

namespace {

TEST_F(QorControllerTest, ShowPlaysTheShowSoundOnlyWhenAsked) {
    // A silent clip, registered under the name that the checks below look up. All its samples are
    // zero.
    AudioSystem::RegisterClip("SFXPopup", AudioClip::FromSamples(std::vector<std::int16_t>(2 * 4410, 0)));
    RecordingAudioBackend* recorder = AudioSystem::recorder();
    ASSERT_NE(recorder, nullptr);
    auto* c = GameObject::Create("Probe")->AddComponent<QorController>();
    recorder->calls.clear();
    c->OnShow();
    EXPECT_NE(recorder->VoiceOf("SFXPopup"), 0);
    // Forgets the first show, so that a voice found below could come only from the second. VoiceOf
    // gives 0 when no such sound was played.
    recorder->calls.clear();
    c->playSoundOnEnable = false;
    c->OnShow();
    EXPECT_EQ(recorder->VoiceOf("SFXPopup"), 0) << "no sound when playSoundOnEnable is off";
}

// No script is set here, so this covers the facade's default state: every request finishes inside
// its own call, with no step. The call list still names each request with its placement, including
// the one without a continuation and the one whose reward throws.
TEST(AdsManagerFacade, WithAdvertisementsOffContinuationsAndRewardsRunAtOnce) {
    bgtest::HarnessOptions o;
    o.render = false;
    o.navigator = false;
    bgtest::ScreenHarness h(o);
    auto* ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    int done = 0, rewarded = 0;
    ads->ShowInterstitial([&] { ++done; }, "BtnPlay_ScreenHome");
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    // A null continuation must be accepted: the request is recorded and nothing is run.
    ads->ShowInterstitial(nullptr, "BtnChooseLevel");
    ads->ShowRewarded([] { throw std::runtime_error("reward failed"); }, "BtnAds_ScreenShop");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(h.log().Contains(LogLevel::Exception, "reward failed"))
        << "a throwing reward is logged, not thrown";
    EXPECT_EQ(ads->Calls(), (Lines{"ShowInterstitial BtnPlay_ScreenHome", "ShowRewarded BtnClaim_PopupWin",
                                   "ShowInterstitial BtnChooseLevel", "ShowRewarded BtnAds_ScreenShop"}));
    EXPECT_FALSE(ads->IsAppOpenAdReady());
}

} // namespace
