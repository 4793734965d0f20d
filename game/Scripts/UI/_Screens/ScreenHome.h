#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/render/Sprite.h"
#include "game/Scripts/UI/QorSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Label;
class PageScroller;
class RectTransform;
class ScrollRect;
class Toggle;
class ToggleGroup;
class TweenAnimation;
} // namespace eng
namespace TabulaImpl {
class Ball;
} // namespace TabulaImpl

/// The home screen, the first screen of the game and the one a player comes back to from a level. One scene
/// holds three panels: home (the Play button over a preview of the current balloon in the play area), the
/// level pages (20 buttons a page, a dot per page) and the balloon shop (ShopItem entries). On its first
/// appearance it shows the start-up loading overlay; on every enable it counts a display, plays the home
/// music, resumes the game and, once the data tables are loaded, rebuilds its three views.
class ScreenHome : public QorSingleton<ScreenHome> {
public:
    // --- scene values -----------------------------------------------------------------------------------

    eng::Handle<eng::RectTransform> homeContainer;
    eng::Handle<eng::RectTransform> shopContainer;
    eng::Handle<eng::RectTransform> levelContainer;
    /// Label on the Play button: the highest level's name.
    eng::Handle<eng::Label> txtPlayLevel;
    /// True once the start-up overlay has ended.
    bool wasLoaded = false;
    /// Shows the level panel; played backwards to hide it.
    eng::Handle<eng::TweenAnimation> animShowLevel;
    /// The level pages.
    eng::Handle<eng::PageScroller> srLevelPanelContainer;
    /// Parent of the page dots.
    eng::Handle<eng::RectTransform> dotContainer;
    /// Keeps one page dot on (our addition: the dots are a toggle group).
    eng::Handle<eng::ToggleGroup> dotGroup;
    int buttonPerContainer = 20;
    eng::SpritePtr spritePassedLevel;
    eng::SpritePtr spriteCurLevel;
    eng::SpritePtr spriteLockedLevel;
    eng::SpritePtr spriteLockedLevelWithGift;
    /// Template of one page (loaded from "LevelContainer" when unset).
    std::shared_ptr<eng::Prefab> levelContainerPrefab;
    /// Template of one page dot (loaded from "togDotCounter" when unset).
    std::shared_ptr<eng::Prefab> dotPrefab;
    /// The page dots, one per page, in page order.
    std::vector<eng::Handle<eng::Toggle>> togDotCounters;
    /// Colours of the "Lv" caption and of the number: passed level, current level.
    std::vector<std::string> colorPassedLevel{"#63a8d9", "#2f79b5"};
    std::vector<std::string> colorCurLevel{"#cf913d", "#c35d25"};
    /// Shows the shop panel; played backwards to hide it.
    eng::Handle<eng::TweenAnimation> animShowShop;
    /// The three tab pages of the shop, the balloon list, the balloon tab, the coins button's label.
    eng::Handle<eng::PageScroller> ssViewShop;
    eng::Handle<eng::ScrollRect> srBall;
    eng::Handle<eng::Toggle> togBall;
    eng::Handle<eng::Label> txtAds;
    /// Template of one shop entry (loaded from "ShopItem" when unset).
    std::shared_ptr<eng::Prefab> shopItemPrefab;
    /// Coins of the shop's advertisement button.
    int shopAdsCoin = 200;
    /// Id of the balloon last tapped in the shop; empty when none.
    std::string chosenBtn;

    // --- controller hooks -------------------------------------------------------------------------------

    void OnEnable() override;
    void OnEnableFS() override;
    void OnShow() override;
    void OnFocus(bool isFocus) override;
    void OnDisable() override;

    /// The start-up overlay's completion action.
    void OnLoadingDone();

    // --- views ------------------------------------------------------------------------------------------

    /// Shows a balloon (the current one when null) in the play area, replacing the preview.
    void LoadPreview(const TabulaImpl::Ball* ballData, bool clearChildren);
    void InitHomeView();
    void InitLevelView();
    void InitShopView();
    /// Refreshes every shop entry.
    void ReloadAllShopItem();
    /// Switches on the dot of a page and every other dot off.
    void ActiveDotCounter(int index);
    /// The level scroller's page event.
    void OnPanelSelected(int index);

    eng::SpritePtr GetSpritePassedLevel();
    eng::SpritePtr GetSpriteCurLevel();
    eng::SpritePtr GetSpriteLockedLevel();
    eng::SpritePtr GetSpriteLockedGiftLevel();

    // --- buttons ----------------------------------------------------------------------------------------

    void OnBtnPlayClicked();
    void OnBtnShopClicked();
    void OnBtnLevelClicked();
    void OnBtnHomeClicked();
    void OnBtnSettingsClicked();
    void OnTogBallClicked();
    void OnTogProtectorClicked();
    void OnTogCharClicked();
    /// The shop's coins button: a rewarded advertisement for `shopAdsCoin` coins.
    void OnBtnAdsClicked();

    void OnUIMove();
    void MoveToShop();
    void MoveToLevel();
    void MoveToHome();
    void OnMoveDone(eng::RectTransform* target);
    /// Waits `seconds` of game time, then runs the action.
    eng::Routine delayShow(float seconds, std::function<void()> action);

    /// The level Play starts: the highest level when it has a row, else the first level of the table;
    /// empty when there are no levels.
    static std::string PlayableLevel();
    /// Opens "ScreenGame" and starts a level (Play and the level buttons).
    static void StartLevel(const std::string& levelId);

    /// The level pages' text format: {0} the caption's colour, {1} the number's, {2} the number.
    static constexpr const char* kStringLevel = "<color={0}>Lv</color>\n<size=75><color={1}>{2}</color></size>";

private:
    eng::Routine SetupRoutine();
    eng::Routine PlayWhenLoaded();
    void BuildPages();
    void AddDots(int pages);
    void BuildShopList();
    void RefreshLevelButtons();
    eng::SpritePtr SpriteOrLoad(eng::SpritePtr& field, std::string_view address);

    bool playWaiting = false;
    bool spritesLoading = false;
    long long previewSerial = 0;
};
