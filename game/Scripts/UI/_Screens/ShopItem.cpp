/*
 * Draws one shop entry from its row and from shared state, and writes the player's choice back to
 * that state. Setup stores the row, then LoadButton and LoadIcon work out the look from UserInfo
 * and ScreenHome's chosenBtn; the entry keeps no copy of whether it is owned or chosen. The click
 * handlers change those sources and then call ReloadAllShopItem, because a new choice also alters
 * the entry that held it before.
 */
#include "game/Scripts/UI/_Screens/ShopItem.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PersistentCall.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

namespace {

int Coins() {
    return UserInfo::Instance().GetResource(std::string(ResourcesKey::COIN));
}

} // namespace

// Gives null both for a missing row and for a row of another type, so callers need a single null
// check.
const TabulaImpl::Ball* ShopItem::Ball() const {
    return dynamic_cast<const TabulaImpl::Ball*>(btnData);
}

std::string ShopItem::Id() const {
    return btnData ? btnData->Id : std::string();
}

// On a reload the data argument is ignored and the stored row is drawn again, so a caller that
// just wants a refresh need not know the row.
void ShopItem::Setup(const TabulaImpl::BaseModel* data, bool isReload) {
    if (!isReload)
        btnData = data;
    LoadButton();
    LoadIcon();
}

// Compares ids, not pointers, so two row objects with the same id count as the same balloon. A
// missing row or no current balloon gives false.
bool ShopItem::IsSelected() const {
    const TabulaImpl::Ball* ball = Ball();
    const TabulaImpl::Ball* current = UserInfo::Instance().GetCurBall();
    return ball && current && ball->Id == current->Id;
}

bool ShopItem::IsOwned() const {
    const TabulaImpl::Ball* ball = Ball();
    return ball && UserInfo::Instance().IsOwnedBall(ball->Id);
}

int ShopItem::GetPrice() const {
    const TabulaImpl::Ball* ball = Ball();
    return ball ? ball->Price : kDefaultPrice;
}

// Works by pointer comparison over the five handles. If the wanted button is unset in the scene,
// the argument is null and the other buttons are switched off with nothing in their place.
void ShopItem::ActiveButton(eng::Button* button) {
    for (eng::Button* b : {btnUse.Get(), btnSelected.Get(), btnAds.Get(), btnBuy.Get(), btnBuyGray.Get()})
        if (b)
            b->gameObject()->SetActive(b == button);
}

eng::Button* ShopItem::ActiveButtonNow() const {
    for (eng::Button* b : {btnUse.Get(), btnSelected.Get(), btnAds.Get(), btnBuy.Get(), btnBuyGray.Get()})
        if (b && b->gameObject()->activeSelf())
            return b;
    return nullptr;
}

void ShopItem::LoadButton() {
    UserInfo& user = UserInfo::Instance();
    const TabulaImpl::UnlockType unlock = user.GetBallUnlockType(Id());
    auto prices = [this] {
        const std::string text = std::to_string(GetPrice()) + " <sprite=1>";
        if (eng::Label* l = txtPrice.Get())
            l->SetText(text);
        if (eng::Label* l = txtPrice2.Get())
            l->SetText(text);
    };
    // The order matters: a balloon that is both current and owned must show the selected button,
    // so that test comes before ownership, and the unlock type counts just for balloons not owned
    // yet.
    if (IsSelected()) {
        ActiveButton(btnSelected.Get());
    } else if (IsOwned()) {
        ActiveButton(btnUse.Get());
    } else if (unlock == TabulaImpl::UnlockType::Ads) {
        ActiveButton(btnAds.Get());
    } else if (unlock == TabulaImpl::UnlockType::Coin) {
        // Having exactly the price is enough: with a price of 1000, 999 coins show the grey button
        // and 1000 the normal one. OnBtnBuyClicked uses the same comparison, so change both
        // together.
        ActiveButton(Coins() < GetPrice() ? btnBuyGray.Get() : btnBuy.Get());
        // Fills both price labels whichever buy button is on; a price of 1000 becomes "1000
        // <sprite=1>".
        prices();
    } else {
        ActiveButton(btnUse.Get());
    }
}

void ShopItem::LoadIcon() {
    ScreenHome* home = ScreenHome::Instance();
    std::string chosen = home->chosenBtn;
    // Before the first tap nothing is chosen, so the border falls on the current balloon.
    if (chosen.empty())
        if (const TabulaImpl::Ball* current = UserInfo::Instance().GetCurBall())
            chosen = current->Id;
    // The test for an empty id keeps the border off an entry without a row when there is no
    // current balloon either; otherwise two empty ids would match.
    if (eng::Image* border = imgBorder.Get())
        border->gameObject()->SetActive(!Id().empty() && Id() == chosen);
    if (eng::Image* tail = imgTail.Get())
        tail->gameObject()->SetActive(UserInfo::Instance().IsHasTail(Id()));
    if (eng::Image* icon = imgIcon.Get(); icon && btnData) {
        icon->sprite = btnData->Icon.empty() ? nullptr : eng::Assets::LoadSync<eng::Sprite>(btnData->Icon);
        icon->SetNativeSize();
    }
}

void ShopItem::OnClicked() {
    PopupKit::ClickFeedback();
    ScreenHome* home = ScreenHome::Instance();
    // Must be set before ReloadAllShopItem, as LoadIcon reads it to place the border.
    home->chosenBtn = Id();
    home->LoadPreview(Ball(), true);
    home->ReloadAllShopItem();
}

void ShopItem::OnBtnUseClicked() {
    OnClicked();
    UserInfo::Instance().SetCurBall(Id());
    RunEvents::Post("ball_selected", {{"ball", Id()}});
    // OnClicked has already reloaded the entries, but before SetCurBall; without this second pass
    // the buttons would still show the previous balloon as selected.
    ScreenHome::Instance()->ReloadAllShopItem();
}

void ShopItem::OnBtnBuyClicked() {
    // Coins are checked again here, whatever button is shown, because the balance may have changed
    // since the entry was last drawn. A refusal leaves the choice, the preview and the balance as
    // they were.
    const int price = GetPrice();
    if (Coins() < price) {
        GlobalFunction::Instance()->ShowNotify("Not enough coin!!!");
        RunEvents::Post("purchase_refused", {{"ball", Id()}, {"price", price}, {"coins", Coins()}});
        return;
    }
    OnClicked();
    SoundController::PlaySFX(SFX::SFXBuy, 1.0f, false);
    UserInfo& user = UserInfo::Instance();
    user.AddResource(std::string(ResourcesKey::COIN), -price);
    user.AddBall(Id());
    user.SetCurBall(Id());
    RunEvents::Post("purchase", {{"ball", Id()}, {"price", price}, {"coins", Coins()}});
    ScreenHome::Instance()->ReloadAllShopItem();
}

void ShopItem::OnBtnAdsClicked() {
    SoundController::PlaySFX(SFX::SFXBuy, 1.0f, false);
    // The reward may arrive after this entry has been destroyed, so the closure holds a handle
    // instead of this and does nothing once the handle is empty.
    eng::Handle<ShopItem> self(this);
    auto reward = [self] {
        ShopItem* item = self.Get();
        if (!item)
            return;
        // Choosing the entry is part of the reward, not of the tap, so an advertisement that
        // grants nothing leaves the choice and the preview unchanged.
        item->OnClicked();
        UserInfo& user = UserInfo::Instance();
        user.AddBall(item->Id());
        user.SetCurBall(item->Id());
        RunEvents::Post("ball_unlocked", {{"ball", item->Id()}, {"by", "ads"}});
        ScreenHome::Instance()->ReloadAllShopItem();
    };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowRewarded(reward, "BtnBuyItemWithAds");
    else
        reward();
}

namespace {
// The && chain stops at the first registration that returns false, and the ones after it are then
// not made.
const bool registered = eng::RegisterComponent<ShopItem>("ShopItem")
                            .Field("btnUse", &ShopItem::btnUse)
                            .Field("btnSelected", &ShopItem::btnSelected)
                            .Field("btnAds", &ShopItem::btnAds)
                            .Field("btnBuy", &ShopItem::btnBuy)
                            .Field("btnBuyGray", &ShopItem::btnBuyGray)
                            .Field("imgIcon", &ShopItem::imgIcon)
                            .Field("imgTail", &ShopItem::imgTail)
                            .Field("imgBorder", &ShopItem::imgBorder)
                            .Field("txtAds", &ShopItem::txtAds)
                            .Field("txtPrice", &ShopItem::txtPrice)
                            .Field("txtPrice2", &ShopItem::txtPrice2)
                            .Done() &&
                        eng::UIMethods::Register<ShopItem>("ShopItem", "OnClicked", &ShopItem::OnClicked) &&
                        eng::UIMethods::Register<ShopItem>("ShopItem", "OnBtnUseClicked", &ShopItem::OnBtnUseClicked) &&
                        eng::UIMethods::Register<ShopItem>("ShopItem", "OnBtnAdsClicked", &ShopItem::OnBtnAdsClicked) &&
                        eng::UIMethods::Register<ShopItem>("ShopItem", "OnBtnBuyClicked", &ShopItem::OnBtnBuyClicked);
} // namespace
