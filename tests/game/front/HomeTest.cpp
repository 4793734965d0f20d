// The home screen: start-up overlay on its first appearance only, the Play label, the level pages and their
// dots for any number of levels, what each level button shows and does, Play before the tables arrive.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/Toggle.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Screens/BtnLevel.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"
#include "game/_Orrin3rd/Ads/Privacy/GoogleMobileAdsController.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"
#include "tests/game/front/FrontFixture.h"

namespace front {
namespace {

// A page number the scroller does not have gives an empty list instead of a crash here, but
// front() or an index on that list is still the caller's risk. The tests therefore ask only for
// pages they know exist.
std::vector<BtnLevel*> Buttons(ScreenHome* home, int page) {
    eng::GameObject* p = home->srLevelPanelContainer.Get()->GetPage(page);
    return p ? p->GetComponentsInChildren<BtnLevel>(true) : std::vector<BtnLevel*>{};
}

// One entry per toggle, in the order of the pages, so the position of the single true is the page
// shown. A toggle reference that is empty counts as off, which keeps the list as long as
// togDotCounters.
std::vector<bool> Dots(ScreenHome* home) {
    std::vector<bool> out;
    for (auto& t : home->togDotCounters)
        out.push_back(t.Get() && t.Get()->isOn());
    return out;
}

// Each page carries 20 buttons whether or not there are levels to fill them. With 21 levels there
// are 21 / 20 + 1 = 2 pages and 40 buttons, of which 21 hold level data and 19 are placeholders.
TEST_F(FrontTest, PagesAndDotsForAnyNumberOfLevels) {
    // levels / 20 + 1 pages: a full last page is followed by one of placeholders.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {20, 2}, {21, 2}, {40, 3}, {41, 3}};
    for (auto [levels, pages] : cases) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        // This replaces the 40-level set-up of the fixture, so the home screen has to be opened
        // and fetched again in each turn. A pointer kept from the turn before would belong to the
        // old game.
        Make(levels);
        ASSERT_TRUE(OpenHome());
        ScreenHome* home = Home();
        // These two checks end the test on failure, because the loop below indexes pages up to
        // this count and front() needs at least one dot.
        ASSERT_EQ(home->srLevelPanelContainer.Get()->pageCount(), pages);
        ASSERT_EQ(home->togDotCounters.size(), static_cast<size_t>(pages));
        EXPECT_EQ(Dots(home).front(), true);
        int real = 0;
        for (int p = 0; p < pages; ++p) {
            auto buttons = Buttons(home, p);
            ASSERT_EQ(buttons.size(), 20u);
            for (BtnLevel* b : buttons)
                real += b->levelData ? 1 : 0;
        }
        EXPECT_EQ(real, levels);
    }
}

// The highest level decides before the passed mark does: LVL003 is reported as passed here and
// still shows the current picture. LVL001 lies below it and shows the passed picture, though this
// test never reports it as passed.
TEST_F(FrontTest, LevelButtonsShowTheirLevelsState) {
    UserInfo& user = UserInfo::Instance();
    // Progress is written before the screen opens, so the buttons are first built from it.
    user.OnPassedLevel("LVL002");
    user.OnPassedLevel("LVL003");
    user.SetHighestLevel("LVL003");
    ASSERT_TRUE(OpenHome());
    ScreenHome* home = Home();
    h->Step(5); // the sprite list arrives
    auto buttons = Buttons(home, 0);
    ASSERT_EQ(buttons.size(), 20u);
    // The index counts from 0 within the first page, so index 4 is LVL005. An empty text goes with
    // a hidden label and is not compared.
    struct Case {
        int index;
        eng::SpritePtr sprite;
        bool label;
        std::string text;
    };
    const Case cases[] = {
        {0, home->GetSpritePassedLevel(), true, BtnLevel::LevelText("#63a8d9", "#2f79b5", 1)},
        {2, home->GetSpriteCurLevel(), true, BtnLevel::LevelText("#cf913d", "#c35d25", 3)},
        {3, home->GetSpriteLockedLevel(), false, ""},
        {4, home->GetSpriteLockedGiftLevel(), false, ""}, // LVL005 gives a gift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        BtnLevel* b = buttons[static_cast<size_t>(c.index)];
        // Without this check a picture that never loaded would equal a button's empty picture, and
        // the comparison below would pass for nothing.
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(b->imgBG.Get()->sprite, c.sprite);
        EXPECT_EQ(b->txtLevel.Get()->gameObject()->activeSelf(), c.label);
        if (c.label)
            EXPECT_EQ(b->txtLevel.Get()->text, c.text);
    }
    // Numbers are padded to two digits, so 1 becomes 01, while 100 keeps its three digits.
    EXPECT_EQ(BtnLevel::LevelText("#a", "#b", 1), "<color=#a>Lv</color>\n<size=75><color=#b>01</color></size>");
    EXPECT_NE(BtnLevel::LevelText("#a", "#b", 100).find(">100<"), std::string::npos);
    // A placeholder (page 3 of 40 levels) is locked and shows no number.
    BtnLevel* placeholder = Buttons(home, 2).front();
    // The 40 levels fill the pages with index 0 and 1 exactly, so every button on index 2 is
    // without data.
    EXPECT_EQ(placeholder->levelData, nullptr);
    EXPECT_EQ(placeholder->imgBG.Get()->sprite, home->GetSpriteLockedLevel());
    EXPECT_FALSE(placeholder->txtLevel.Get()->gameObject()->activeSelf());
}

// The refused taps come first, while the home screen is still open, and the tap that leaves it
// comes last. The handlers are called directly, so no button has to be scrolled into view.
TEST_F(FrontTest, TappingLevelButtons) {
    UserInfo::Instance().OnPassedLevel("LVL002");
    UserInfo::Instance().SetHighestLevel("LVL003");
    ASSERT_TRUE(OpenHome());
    ScreenHome* home = Home();
    // A placeholder and a locked level do nothing but say so.
    Buttons(home, 2).front()->OnClicked();
    EXPECT_TRUE(h->log().Contains("<color=red>LevelData is null!!!</color>"));
    // Index 10 is LVL011, well past the highest level LVL003.
    Buttons(home, 0)[10]->OnClicked();
    EXPECT_TRUE(h->log().Contains("<color=red>Level is locked!!!</color>"));
    EXPECT_EQ(h->CurrentScreen(), ScreenNames::HOME);
    EXPECT_TRUE(Events("level_start").empty());
    // A passed level starts through the interstitial offer.
    ads->ClearCalls();
    // Index 1 is LVL002. The recorded calls were emptied just before, so an interstitial found
    // below belongs to this tap.
    Buttons(home, 0)[1]->OnClicked();
    // The change of screen takes some frames, so the current screen is read only once the game is
    // idle.
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->CurrentScreen(), ScreenNames::GAME);
    ASSERT_EQ(Events("level_start").size(), 1u);
    EXPECT_NE(Events("level_start")[0].find("LVL002"), std::string::npos);
    EXPECT_NE(std::find(ads->Calls().begin(), ads->Calls().end(), "ShowInterstitial BtnChooseLevel"),
              ads->Calls().end());
}

TEST_F(FrontTest, PlayShowsAndStartsALevelThatExists) {
    ASSERT_TRUE(OpenHome());
    EXPECT_EQ(h->LabelText("ScreenHome/btnPlay/txtLevel"), "Level 1");
    // A highest level with no row: the label says "Level 1", and Play starts the first level there is.
    UserInfo::Instance().SetHighestLevel("LVL999");
    // The profile changed while the screen was already open, so the view is set up again before
    // its label is read.
    Home()->InitHomeView();
    EXPECT_EQ(h->LabelText("ScreenHome/btnPlay/txtLevel"), "Level 1");
    // Pressed before the tables are there: the run waits for them.
    game->dataLoaded = false;
    // The one press has to outlast the wait. Nothing taps again after dataLoaded turns true, so
    // the level_start seen below can only come from this press.
    ASSERT_TRUE(h->Tap("ScreenHome/btnPlay"));
    h->Step(20);
    EXPECT_EQ(h->CurrentScreen(), ScreenNames::HOME);
    EXPECT_TRUE(Events("level_start").empty());
    game->dataLoaded = true;
    ASSERT_TRUE(h->RunUntil([this] { return !Events("level_start").empty(); }, 60));
    // The quotes are part of the search, so only the complete id matches.
    EXPECT_NE(Events("level_start")[0].find("\"LVL001\""), std::string::npos);
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->CurrentScreen(), ScreenNames::GAME);
}

TEST_F(FrontTest, TheHomeScreenLeavesTheConsentFreezeToTheConsentStep) {
    // The consent form stays open: the launch freeze is the consent step's until the player answers.
    AdNetworks::Reset();
    // The settings are copied, changed and handed back as a whole; changing the copy alone has no
    // effect until SetSettings.
    AdNetworks::Settings s = AdNetworks::Get();
    s.consent.status = "Required";
    s.consent.formSeconds = -1;
    AdNetworks::SetSettings(s);
    Sdk::AttachToEngine(h->engine(), true);
    ads->EnableAll();
    eng::GameObject* go = eng::GameObject::Create("Consent");
    // OpenHome changes the screen below, and the consent objects must outlive that change to go on
    // holding the freeze.
    go->MarkSurvivesSceneChanges();
    go->AddComponent<Orrin::GoogleMobileAds::GoogleMobileAdsConsentController>();
    go->AddComponent<Orrin::GoogleMobileAds::GoogleMobileAdsController>();
    h->Step(1);
    // The freeze must already be in place before the home screen opens, or finding time stopped
    // afterwards would say nothing about the home screen.
    ASSERT_EQ(eng::Time::timeScale(), 0.0f);
    ASSERT_TRUE(OpenHome());
    h->Step(30);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "the home screen's enable keeps the consent step's freeze";
    // The form has to be up before it can be answered, and it must get there with the time scale
    // at 0.
    ASSERT_TRUE(h->RunUntil([] { return AdNetworks::Screen().consentForm; }, 200));
    AdNetworks::AnswerConsentForm();
    h->Step(65);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the answer gives it back";
    // These are static and outlast the fixture, so they are put back by hand; otherwise the next
    // test would start with this one's consent state.
    Orrin::GoogleMobileAds::GoogleMobileAdsController::_isInitialized.reset();
    Sdk::Worker::Clear();
    AdNetworks::Reset();
}

TEST_F(FrontTest, TheOverlayComesOnTheFirstAppearanceOnlyAndEveryAppearanceCounts) {
    ASSERT_TRUE(OpenHome(true));
    EXPECT_TRUE(Loading::IsShowing());
    EXPECT_FALSE(Home()->wasLoaded);
    ASSERT_TRUE(h->RunUntil([] { return !Loading::IsShowing(); }, 400));
    EXPECT_TRUE(Home()->wasLoaded);
    // The count is taken after the first appearance, so the one added below comes from the second
    // opening alone.
    const int counted = UserInfo::Instance().GetShowHomeNumber();
    ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
    ASSERT_TRUE(h->OpenScreen(ScreenNames::HOME));
    h->Step(2);
    EXPECT_FALSE(Loading::IsShowing());
    // Home() is asked again after the return, since the screen was left and opened anew.
    EXPECT_EQ(UserInfo::Instance().GetShowHomeNumber(), counted + 1);
    EXPECT_EQ(Home()->srLevelPanelContainer.Get()->pageCount(), 3) << "rebuilt";
}

TEST_F(FrontTest, TheDotsFollowThePages) {
    ASSERT_TRUE(OpenHome());
    ScreenHome* home = Home();
    ASSERT_TRUE(h->Tap("ScreenHome/btnLevel"));
    h->Step(30);
    eng::PageScroller* pages = home->srLevelPanelContainer.Get();
    pages->GoToPage(2);
    // The scroll needs frames to settle before the centred page and the dots are compared.
    h->Step(60);
    EXPECT_EQ(pages->CenteredPage(), 2);
    EXPECT_EQ(Dots(home), (std::vector<bool>{false, false, true}));
    // A swipe back one page.
    const eng::Rect r = h->ScreenRect("ScreenHome/Pages");
    // The finger moves right, from 20 % to 90 % of the width, which pulls the previous page in:
    // index 2 becomes index 1.
    h->Drag({r.x + r.w * 0.2f, r.Center().y}, {r.x + r.w * 0.9f, r.Center().y}, 6);
    h->Step(60);
    EXPECT_EQ(Dots(home), (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace front
