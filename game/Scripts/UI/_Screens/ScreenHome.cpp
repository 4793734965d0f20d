/*
 * Drives the home screen: the balloon preview, the level pages with their dots, the shop list, and
 * the moves between these panels. Enabling the screen starts SetupRoutine, which waits for the
 * data tables and then builds the three views. Templates and sprites arrive through asynchronous
 * loads, whose callbacks hold a Handle to the screen and give up if it is gone. Button handlers
 * mostly pass through an interstitial offer before they act, and both Play and the level buttons
 * end in StartLevel.
 */
#include "game/Scripts/UI/_Screens/ScreenHome.h"


#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "game/PluginPackages/AddressableImpl/AddressableConstant.h"
#include "game/PluginPackages/AddressableImpl/AddressableManager.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/Scripts/UI/_Screens/BtnLevel.h"
#include "game/Scripts/UI/_Screens/ShopItem.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Ads/Privacy/GoogleMobileAdsController.h"

using AddressableImpl::AddressableConstant;
using AddressableImpl::AddressableManager;

namespace {

/// Seconds of the start-up overlay's bar.
constexpr float kStartLoadingSeconds = 4.5f;

/// Runs `action` once the interstitial offer of `placement` is over (at once without the facade).
void AfterInterstitial(const std::string& placement, std::function<void()> action) {
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(std::move(action), placement);
    else
        action();
}

void Restart(eng::TweenAnimation* animation) {
    if (animation)
        animation->Restart();
}

// Asks for the state in the hierarchy, so a panel under an inactive parent counts as not showing,
// as does a missing one.
bool IsActive(eng::RectTransform* panel) {
    return panel && panel->gameObject()->activeInHierarchy();
}

/// The home screen lets the game run on every enable, but not while the consent step holds its launch freeze:
/// that pause is the consent controller's to give back.
void ResumeUnlessConsentHolds() {
    using Orrin::GoogleMobileAds::GoogleMobileAdsController;
    if (GoogleMobileAdsController* consent = GoogleMobileAdsController::Instance(); consent && consent->HoldsPause())
        return;
    GameController::Instance()->ResumeGame();
}

} // namespace

// --- controller hooks -----------------------------------------------------------------------------------

void ScreenHome::OnEnable() {
    QorController::OnEnable();
    // The overlay is shown until OnLoadingDone has set wasLoaded; later returns to the home screen
    // skip it.
    if (!wasLoaded) {
        eng::Handle<ScreenHome> self(this);
        // The top scene's canvas; on the first open, while the navigator has not made this screen current
        // yet, this screen's own.
        eng::Transform* parent = GlobalFunction::TopSceneCanvas();
        if (!parent)
            if (auto* canvas = GetComponentInChildren<eng::Canvas>())
                parent = canvas->transform();
        GlobalFunction::Instance()->ShowLoadingWithAOA(kStartLoadingSeconds, true, parent,
                                                       [self] {
                                                           if (ScreenHome* home = self.Get())
                                                               home->OnLoadingDone();
                                                       });
    }
    UserInfo::Instance().IncreaseShowHomeNumber(1);
    SoundController::PlayBGM(Track::BGMHome, 0.5f, true);
    // The views are rebuilt on each enable, so progress made in a level shows up when the player
    // comes back. The routine may still be waiting for data when this method returns.
    StartCoroutine(SetupRoutine());
    ResumeUnlessConsentHolds();
}

void ScreenHome::OnEnableFS() {
    QorController::OnEnableFS();
    UserInfo& user = UserInfo::Instance();
    // The switches are derived from the saved volumes: a volume of 0 turns the channel off, and
    // any value above it, such as 0.5, turns it on.
    SoundController::TurnOnSound(user.GetSoundVolume() > 0.0f);
    SoundController::TurnOnMusic(user.GetMusicVolume() > 0.0f);
}

void ScreenHome::OnShow() {
    QorController::OnShow();
    GlobalFunction::Instance()->ShowRate();
}

void ScreenHome::OnFocus(bool isFocus) {
    // Until the start-up overlay has finished, a focus change shows no advertisement;
    // OnLoadingDone makes the first call itself.
    if (isFocus && wasLoaded)
        ShowAds();
}

void ScreenHome::OnDisable() {
    QorController::OnDisable();
    // Clears the mark of a pending Play press. If it stayed set, the check in OnBtnPlayClicked
    // would ignore the next press after the screen returns.
    playWaiting = false;
}

void ScreenHome::OnLoadingDone() {
    wasLoaded = true;
    ShowAds();
}

eng::Routine ScreenHome::SetupRoutine() {
    // The views read levels, balls and the profile's progress against the tables, so nothing is
    // built before they are loaded. If they are already there, the loop does not wait a single
    // frame.
    while (!GameController::Instance()->dataLoaded)
        co_await eng::NextFrame{};
    // The clean-up comes before InitHomeView requests the preview, so it cannot run after the new
    // balloon has been placed.
    GameController::Instance()->CleanGame();
    InitHomeView();
    InitLevelView();
    InitShopView();
    // Asked again after the wait, because the consent step may have taken or released its pause in
    // the frames between.
    ResumeUnlessConsentHolds();
}

eng::Routine ScreenHome::delayShow(float seconds, std::function<void()> action) {
    // The wait takes place even with an empty action, which is then skipped.
    co_await eng::WaitForSeconds{seconds};
    if (action)
        action();
}

// --- home view and preview ------------------------------------------------------------------------------

void ScreenHome::InitHomeView() {
    const std::string& highest = UserInfo::Instance().GetHighestLevel();
    // The highest level may have no row in the table; the label then falls back to a fixed text.
    const auto* row = TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Level>(highest);
    if (eng::Label* label = txtPlayLevel.Get())
        label->SetText(row ? row->Name : std::string("Level 1"));
    LoadPreview(nullptr, true);
}

// Replaces the balloon shown on the home screen. A null ballData stands for the ball currently
// chosen in the profile, and clearChildren also empties the game container at once, before the new
// template has arrived.
void ScreenHome::LoadPreview(const TabulaImpl::Ball* ballData, bool clearChildren) {
    if (!ballData)
        ballData = UserInfo::Instance().GetCurBall();
    GameController* game = GameController::Instance();
    if (clearChildren)
        GlobalFunction::ClearChildren(game->gameContainer.Get());
    if (!ballData)
        return;
    // Only the last preview asked for is placed, and only while the home screen is still up: a template
    // arriving after Play must not replace the balloon of the run.
    const long long serial = ++previewSerial;
    eng::Handle<ScreenHome> self(this);
    AddressableManager::LoadAssetAsync<eng::Prefab>(
        ballData->PrefabAddress, [self, serial, ballData](std::shared_ptr<eng::Prefab> prefab) {
            ScreenHome* home = self.Get();
            // Two quick requests get, say, serials 4 and 5. When the template for 4 arrives,
            // previewSerial is already 5 and the callback drops it, whichever of the two loads
            // finishes first.
            if (!home || home->previewSerial != serial || !home->gameObject()->activeInHierarchy() || !prefab)
                return;
            GameController* controller = GameController::Instance();
            eng::Transform* container = controller->gameContainer.Get();
            eng::Vec2 position{};
            eng::Transform* parent = container ? container->parent() : nullptr;
            // The new balloon takes over the place and parent of the old one. Without an old one,
            // or when it is already being destroyed, it goes beside the game container at the
            // default position.
            if (BallController* old = controller->GetBalloon(); old && !old->gameObject()->beingDestroyed()) {
                position = old->transform()->position();
                parent = old->transform()->parent();
                eng::Destroy(old->gameObject());
            }
            eng::GameObject* made = prefab->Instantiate(parent);
            BallController* ball = made ? made->GetComponentInChildren<BallController>(true) : nullptr;
            // An instance without a BallController cannot serve as the balloon, so it is destroyed
            // again rather than left in the scene.
            if (!ball) {
                eng::Log::Error("ScreenHome: balloon template '" + ballData->PrefabAddress + "' has no BallController");
                if (made)
                    eng::Destroy(made);
                return;
            }
            // Position and registration with the controller come before Setup, so the ball is
            // already in place and known as the current balloon when it is set up.
            made->transform()->SetPosition(position);
            controller->SetBalloon(ball);
            ball->Setup(ballData);
        });
}

// --- level pages ----------------------------------------------------------------------------------------

eng::SpritePtr ScreenHome::SpriteOrLoad(eng::SpritePtr& field, std::string_view address) {
    // A filled field wins. The result of the load below is returned but not stored, so while the
    // field is empty each call asks again.
    if (field)
        return field;
    // Only a sprite that is there at once; the level view's list load fills the fields for later.
    return AddressableManager::LoadAssetAsync<eng::Sprite>(std::string(address));
}

eng::SpritePtr ScreenHome::GetSpritePassedLevel() {
    return SpriteOrLoad(spritePassedLevel, AddressableConstant::SPRITE_PASSED_LEVEL);
}
eng::SpritePtr ScreenHome::GetSpriteCurLevel() {
    return SpriteOrLoad(spriteCurLevel, AddressableConstant::SPRITE_CUR_LEVEL);
}
eng::SpritePtr ScreenHome::GetSpriteLockedLevel() {
    return SpriteOrLoad(spriteLockedLevel, AddressableConstant::SPRITE_LOCKED_LEVEL);
}
eng::SpritePtr ScreenHome::GetSpriteLockedGiftLevel() {
    return SpriteOrLoad(spriteLockedLevelWithGift, AddressableConstant::SPRITE_LOCKED_LEVEL_GIFT);
}

// Starts two independent loads, the four button sprites and the page template, which may finish in
// either order. Buttons built before the sprites arrive are redrawn by RefreshLevelButtons.
void ScreenHome::InitLevelView() {
    // The spritesLoading flag keeps a second enable from starting the list load again while the
    // first is still pending.
    if ((!spritePassedLevel || !spriteCurLevel || !spriteLockedLevel || !spriteLockedLevelWithGift) &&
        !spritesLoading) {
        spritesLoading = true;
        eng::Handle<ScreenHome> self(this);
        AddressableManager::LoadAssetsAsync<eng::Sprite>(
            {std::string(AddressableConstant::SPRITE_PASSED_LEVEL), std::string(AddressableConstant::SPRITE_CUR_LEVEL),
             std::string(AddressableConstant::SPRITE_LOCKED_LEVEL),
             std::string(AddressableConstant::SPRITE_LOCKED_LEVEL_GIFT)},
            nullptr, [self](const AddressableImpl::AsyncListOperation<eng::Sprite>& op) {
                ScreenHome* home = self.Get();
                if (!home)
                    return;
                home->spritesLoading = false;
                for (const eng::SpritePtr& sprite : op.Result) {
                    // Each sprite goes into the first field that is still empty, tried in the same
                    // order as the requested addresses. The inner break stops one sprite from
                    // filling several fields.
                    for (eng::SpritePtr* field : {&home->spritePassedLevel, &home->spriteCurLevel,
                                                  &home->spriteLockedLevel, &home->spriteLockedLevelWithGift})
                        if (!*field) {
                            *field = sprite;
                            break;
                        }
                }
                // Buttons made before the sprites arrived get their backgrounds now.
                home->RefreshLevelButtons();
            });
    }
    // Once loaded, the template is kept, so later calls build the pages at once without another
    // load.
    if (levelContainerPrefab) {
        BuildPages();
        return;
    }
    eng::Handle<ScreenHome> self(this);
    AddressableManager::LoadAssetAsync<eng::Prefab>(std::string(AddressableConstant::LEVEL_CONTAINER),
                                                    [self](std::shared_ptr<eng::Prefab> prefab) {
                                                        ScreenHome* home = self.Get();
                                                        if (!home || !prefab)
                                                            return;
                                                        home->levelContainerPrefab = prefab;
                                                        home->BuildPages();
                                                    });
}

void ScreenHome::RefreshLevelButtons() {
    eng::PageScroller* scroller = srLevelPanelContainer.Get();
    if (!scroller)
        return;
    // With no pages built yet the loop does nothing, so this may be called before BuildPages.
    // Passing true includes inactive buttons, which would otherwise keep their old background
    // until the next rebuild.
    for (int i = 0; i < scroller->pageCount(); ++i)
        if (eng::GameObject* page = scroller->GetPage(i))
            for (BtnLevel* button : page->GetComponentsInChildren<BtnLevel>(true))
                button->LoadUI();
}

// Rebuilds the level pages and their dots from scratch. It uses levelContainerPrefab without a
// check, so callers must have set it first.
void ScreenHome::BuildPages() {
    eng::PageScroller* scroller = srLevelPanelContainer.Get();
    if (!scroller) {
        eng::Log::Error("ScreenHome: no level scroller (srLevelPanelContainer); the level pages are not built");
        return;
    }
    scroller->RemoveAllPages();
    GlobalFunction::ClearChildren(dotContainer.Get());
    const auto levels = TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Level>();
    // A zero or negative setting falls back to 20, which also keeps the division below from
    // dividing by zero. At 20 per page, 45 levels give 3 pages, 40 also give 3, and an empty table
    // gives 1.
    const int perPage = buttonPerContainer > 0 ? buttonPerContainer : 20;
    // levels / per page + 1, not the ceiling: a full last page is followed by a page of placeholders.
    const int pages = static_cast<int>(levels.size()) / perPage + 1;
    for (int i = 0; i < pages; ++i) {
        eng::GameObject* page = levelContainerPrefab->Instantiate(nullptr);
        if (!page)
            continue;
        // Page i covers the half-open range from i * perPage to (i + 1) * perPage, so page 1 at 20
        // per page holds the indexes 20 to 39. The last page usually runs past the table, and
        // LevelContainer turns those indexes into placeholders.
        if (auto* container = page->GetComponentInChildren<LevelContainer>(true))
            container->Setup(i * perPage, (i + 1) * perPage);
        scroller->AddPage(page, i);
    }
    scroller->GoToPage(0, false);
    // The old dots were cleared above, so their handles go too. Otherwise new dots would be
    // appended behind dead entries and a dot's position in the list would no longer match its
    // page.
    togDotCounters.clear();
    if (dotPrefab) {
        AddDots(pages);
        return;
    }
    // The callback takes the page count by value, because it can run after this method has
    // returned.
    eng::Handle<ScreenHome> self(this);
    AddressableManager::LoadAssetAsync<eng::Prefab>(std::string(AddressableConstant::DOT_LEVEL_COUNTER),
                                                    [self, pages](std::shared_ptr<eng::Prefab> prefab) {
                                                        ScreenHome* home = self.Get();
                                                        if (!home || !prefab)
                                                            return;
                                                        home->dotPrefab = prefab;
                                                        home->AddDots(pages);
                                                    });
}

// Appends one dot per page to togDotCounters without clearing it, so the caller has to empty the
// list beforehand.
void ScreenHome::AddDots(int pages) {
    eng::Transform* parent = dotContainer.Get();
    if (!parent || !dotPrefab)
        return;
    for (int i = 0; i < pages; ++i) {
        eng::GameObject* dot = dotPrefab->Instantiate(parent);
        eng::Toggle* toggle = dot ? dot->GetComponentInChildren<eng::Toggle>(true) : nullptr;
        if (!toggle)
            continue;
        toggle->SetGroup(dotGroup.Get());
        togDotCounters.emplace_back(toggle);
        // The selection is applied again after each new dot, so a template that starts switched on
        // does not take it from the first page.
        ActiveDotCounter(0);
    }
}

// Lights the dot of one page and switches the others off: with three dots and index 1 they become
// off, on, off. Dots that no longer exist are skipped but still count as positions.
void ScreenHome::ActiveDotCounter(int index) {
    for (std::size_t i = 0; i < togDotCounters.size(); ++i)
        if (eng::Toggle* dot = togDotCounters[i].Get())
            dot->SetIsOn(static_cast<int>(i) == index);
}

void ScreenHome::OnPanelSelected(int index) {
    // The scroller's own centred page takes precedence over the passed index, which matters only
    // when there is no scroller.
    if (eng::PageScroller* scroller = srLevelPanelContainer.Get())
        index = scroller->CenteredPage();
    ActiveDotCounter(index);
}

// --- shop ----------------------------------------------------------------------------------------------

void ScreenHome::InitShopView() {
    // As with the level pages, the item template is loaded once and then reused. The advertisement
    // label further down does not depend on it and is set without waiting.
    if (shopItemPrefab) {
        BuildShopList();
    } else {
        eng::Handle<ScreenHome> self(this);
        AddressableManager::LoadAssetAsync<eng::Prefab>(std::string(AddressableConstant::SHOP_ITEM),
                                                        [self](std::shared_ptr<eng::Prefab> prefab) {
                                                            ScreenHome* home = self.Get();
                                                            if (!home || !prefab)
                                                                return;
                                                            home->shopItemPrefab = prefab;
                                                            home->BuildShopList();
                                                        });
    }
    if (eng::Label* label = txtAds.Get())
        label->SetText("<size=40>Get\n</size>" + std::to_string(shopAdsCoin) + " <sprite=1>");
}

void ScreenHome::BuildShopList() {
    if (eng::Toggle* tab = togBall.Get())
        tab->SetIsOn(true);
    eng::ScrollRect* list = srBall.Get();
    eng::RectTransform* content = list ? list->content.Get() : nullptr;
    if (!content) {
        eng::Log::Error("ScreenHome: the balloon list (srBall) has no content; the shop is not built");
        return;
    }
    // Items of an earlier build are removed first, since this runs on each enable and would
    // otherwise list the balls twice.
    GlobalFunction::ClearChildren(content);
    UserInfo& user = UserInfo::Instance();
    for (const TabulaImpl::Ball* ball : TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Ball>()) {
        // Gift balls stay out of the list until the player owns them; balls with another unlock
        // type are listed whether owned or not. A ball won as a gift therefore appears at the next
        // rebuild, not through ReloadAllShopItem.
        if (user.GetBallUnlockType(ball->Id) == TabulaImpl::UnlockType::Gift && !user.IsOwnedBall(ball->Id))
            continue;
        eng::GameObject* made = shopItemPrefab->Instantiate(content);
        if (ShopItem* item = made ? made->GetComponentInChildren<ShopItem>(true) : nullptr)
            item->Setup(ball, false);
    }
    eng::GameObject* go = content->gameObject();
    // The old fitters are removed immediately rather than at the end of the frame, so the one
    // added below never shares the object with them. The new fitter makes the content as wide as
    // its items prefer.
    for (auto* fitter : go->GetComponents<eng::ContentSizeFitter>())
        eng::DestroyImmediate(fitter);
    go->AddComponent<eng::ContentSizeFitter>()->horizontalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
}

// Redraws the buttons and icons of the items already in the list, without adding or removing any.
// It is used where the coin balance may have changed, since that can alter what an item offers.
void ScreenHome::ReloadAllShopItem() {
    eng::ScrollRect* list = srBall.Get();
    eng::RectTransform* content = list ? list->content.Get() : nullptr;
    if (!content)
        return;
    for (ShopItem* item : content->gameObject()->GetComponentsInChildren<ShopItem>(true)) {
        // Items cleared by a rebuild may still hang under the content while their destruction is
        // pending; they need no redraw.
        if (item->gameObject()->beingDestroyed())
            continue;
        item->LoadButton();
        item->LoadIcon();
    }
}

// The three tab handlers map to fixed pages of the shop scroller: balls to 0, protectors to 1 and
// characters to 2. The order of the pages in the scroller has to match.
void ScreenHome::OnTogBallClicked() {
    if (eng::PageScroller* pages = ssViewShop.Get())
        pages->GoToPage(0);
}
void ScreenHome::OnTogProtectorClicked() {
    if (eng::PageScroller* pages = ssViewShop.Get())
        pages->GoToPage(1);
}
void ScreenHome::OnTogCharClicked() {
    if (eng::PageScroller* pages = ssViewShop.Get())
        pages->GoToPage(2);
}

void ScreenHome::OnBtnAdsClicked() {
    PopupKit::ClickFeedback();
    eng::Handle<ScreenHome> self(this);
    auto reward = [self] {
        ScreenHome* home = self.Get();
        if (!home)
            return;
        UserInfo& user = UserInfo::Instance();
        const std::string coin(ResourcesKey::COIN);
        // The coins are added before the event is posted, because the event reports the new
        // balance: 120 coins and a reward of 50 post an amount of 50 and coins of 170. The shop
        // items are redrawn last, against that balance.
        user.AddResource(coin, home->shopAdsCoin);
        RunEvents::Post("coins_added", {{"amount", home->shopAdsCoin}, {"coins", user.GetResource(coin)}});
        home->ReloadAllShopItem();
    };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowRewarded(reward, "BtnAds_ScreenShop");
    else
        reward();
}

// --- buttons and panels ---------------------------------------------------------------------------------

std::string ScreenHome::PlayableLevel() {
    // The profile's highest level may have no row in the table, in which case the first level is
    // used. An empty result means the table holds no levels at all, and PlayWhenLoaded checks for
    // it. The answer is meaningful only once the tables are loaded.
    const auto& data = TabulaImpl::DataManager::Instance();
    const std::string& highest = UserInfo::Instance().GetHighestLevel();
    if (data.GetData<TabulaImpl::Level>(highest))
        return highest;
    const auto levels = data.GetDatas<TabulaImpl::Level>();
    return levels.empty() ? std::string() : levels.front()->Id;
}

// The game screen is requested before the level is loaded. The method is static, so a level button
// can call it from a delayed callback without holding on to the home screen.
void ScreenHome::StartLevel(const std::string& levelId) {
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        navigator->OpenScreen(ScreenNames::GAME);
    GameController::Instance()->LoadGame(levelId);
}

void ScreenHome::OnBtnPlayClicked() {
    PopupKit::ClickFeedback();
    AfterInterstitial("BtnPlay_ScreenHome", [] {
        ScreenHome* home = ScreenHome::Instance();
        // A second press while the first still waits for the tables is ignored, so at most one
        // PlayWhenLoaded is pending from here and the run is not started twice.
        if (home->playWaiting)
            return;
        home->playWaiting = true;
        home->StartCoroutine(home->PlayWhenLoaded());
    });
}

eng::Routine ScreenHome::PlayWhenLoaded() {
    // Pressed before the tables arrived: the run starts once they are there, on a level that exists.
    while (!GameController::Instance()->dataLoaded)
        co_await eng::NextFrame{};
    // Cleared before the level is checked, so that the early return below leaves the Play button
    // usable.
    playWaiting = false;
    const std::string level = PlayableLevel();
    if (level.empty()) {
        eng::Log::Info("<color=red>Level data is null!!!</color>");
        co_return;
    }
    // The gameplay music starts only after a level has been found; if there is none, the home
    // music keeps playing.
    SoundController::PlayBGM(Track::BGMGameplay, 0.5f, true);
    StartLevel(level);
}

void ScreenHome::OnBtnShopClicked() {
    PopupKit::ClickFeedback();
    AfterInterstitial("BtnShop_ScreenHome", [] {
        ScreenHome* home = ScreenHome::Instance();
        home->chosenBtn.clear();
        // A null ball brings the preview back to the one chosen in the profile, in case another
        // was being shown. Like the rest of this callback, it happens after the advertisement, not
        // at the tap.
        home->LoadPreview(nullptr, true);
        // The panels have to be active before the animation restarts, or the shop would slide in
        // unseen. The level button keeps the same order.
        home->OnUIMove();
        Restart(home->animShowShop.Get());
        RunEvents::Post("panel_shown", {{"panel", "shop"}});
        // The items may have been drawn before coins were earned in other ways, so they are
        // refreshed as the shop opens.
        home->ReloadAllShopItem();
    });
}

void ScreenHome::OnBtnLevelClicked() {
    PopupKit::ClickFeedback();
    AfterInterstitial("BtnLevel_ScreenHome", [] {
        ScreenHome* home = ScreenHome::Instance();
        home->OnUIMove();
        Restart(home->animShowLevel.Get());
        RunEvents::Post("panel_shown", {{"panel", "level"}});
    });
}

void ScreenHome::OnBtnHomeClicked() {
    PopupKit::ClickFeedback();
    AfterInterstitial("BtnBackToMainHome", [] {
        ScreenHome* home = ScreenHome::Instance();
        // Leaving a panel drops a ball that was merely being previewed and shows the profile's
        // choice again.
        home->LoadPreview(nullptr, true);
        home->MoveToHome();
        RunEvents::Post("panel_shown", {{"panel", "home"}});
    });
}

void ScreenHome::OnBtnSettingsClicked() {
    PopupKit::ClickFeedback();
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        navigator->OpenPopup(PopupNames::SETTINGS);
}

// Activates all three panels, so that both the one leaving and the one arriving are visible during
// a move. Missing panels are skipped.
void ScreenHome::OnUIMove() {
    for (eng::RectTransform* panel : {homeContainer.Get(), shopContainer.Get(), levelContainer.Get()})
        if (panel)
            panel->gameObject()->SetActive(true);
}

// The same move as the shop button makes, but without click feedback, advertisement, preview reset
// or event. MoveToLevel is its counterpart for the level panel.
void ScreenHome::MoveToShop() {
    OnUIMove();
    Restart(animShowShop.Get());
}

void ScreenHome::MoveToLevel() {
    OnUIMove();
    Restart(animShowLevel.Get());
}

void ScreenHome::MoveToHome() {
    // Whether each panel was showing, before the move activates them all.
    const bool shopShown = IsActive(shopContainer.Get());
    // Both states must be read before OnUIMove, after which the panels would be reported as
    // showing regardless of where the player came from.
    const bool levelShown = IsActive(levelContainer.Get());
    OnUIMove();
    // Going home reverses the animation that brought the panel in. Coming from the shop, with the
    // level panel hidden, plays just the shop animation backwards; the other has nothing to undo.
    if (eng::TweenAnimation* anim = animShowShop.Get(); anim && shopShown)
        anim->PlayBackwards();
    if (eng::TweenAnimation* anim = animShowLevel.Get(); anim && levelShown)
        anim->PlayBackwards();
}

void ScreenHome::OnMoveDone(eng::RectTransform*) {}

namespace {
using H = ScreenHome;
// Registers the fields and then the button handlers during static initialisation. The calls are
// joined with &&, so they run in the written order and the first one to return false stops those
// after it.
const bool registered =
    eng::RegisterComponent<ScreenHome>("ScreenHome")
        .Base("QorController")
        .Field("homeContainer", &H::homeContainer)
        .Field("shopContainer", &H::shopContainer)
        .Field("levelContainer", &H::levelContainer)
        .Field("txtPlayLevel", &H::txtPlayLevel)
        .Field("animShowLevel", &H::animShowLevel)
        .Field("srLevelPanelContainer", &H::srLevelPanelContainer)
        .Field("dotContainer", &H::dotContainer)
        .Field("dotGroup", &H::dotGroup)
        .Field("buttonPerContainer", &H::buttonPerContainer)
        .Field("spritePassedLevel", &H::spritePassedLevel)
        .Field("spriteCurLevel", &H::spriteCurLevel)
        .Field("spriteLockedLevel", &H::spriteLockedLevel)
        .Field("spriteLockedLevelWithGift", &H::spriteLockedLevelWithGift)
        .Field("levelContainerPrefab", &H::levelContainerPrefab)
        .Field("dotPrefab", &H::dotPrefab)
        .Field("colorPassedLevel", &H::colorPassedLevel)
        .Field("colorCurLevel", &H::colorCurLevel)
        .Field("animShowShop", &H::animShowShop)
        .Field("ssViewShop", &H::ssViewShop)
        .Field("srBall", &H::srBall)
        .Field("togBall", &H::togBall)
        .Field("txtAds", &H::txtAds)
        .Field("shopItemPrefab", &H::shopItemPrefab)
        .Field("shopAdsCoin", &H::shopAdsCoin)
        .Done() &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnPlayClicked", &H::OnBtnPlayClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnShopClicked", &H::OnBtnShopClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnLevelClicked", &H::OnBtnLevelClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnHomeClicked", &H::OnBtnHomeClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnSettingsClicked", &H::OnBtnSettingsClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnTogBallClicked", &H::OnTogBallClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnTogProtectorClicked", &H::OnTogProtectorClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnTogCharClicked", &H::OnTogCharClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnBtnAdsClicked", &H::OnBtnAdsClicked) &&
    eng::UIMethods::Register<H>("ScreenHome", "OnPanelSelected", &H::OnPanelSelected);
} // namespace
