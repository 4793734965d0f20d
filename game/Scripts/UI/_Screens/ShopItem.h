#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class Button;
class Image;
class Label;
} // namespace eng
namespace TabulaImpl {
class BaseModel;
class Ball;
} // namespace TabulaImpl

/// One entry of the balloon shop: its icon, a border while it is the chosen one, and exactly one of five
/// buttons: use (owned, not current), selected (current), unlock by advertisement, buy, buy greyed (too
/// few coins).
class ShopItem : public eng::Component {
public:
    eng::Handle<eng::Button> btnUse;
    eng::Handle<eng::Button> btnSelected;
    eng::Handle<eng::Button> btnAds;
    eng::Handle<eng::Button> btnBuy;
    eng::Handle<eng::Button> btnBuyGray;
    eng::Handle<eng::Image> imgIcon;
    eng::Handle<eng::Image> imgTail;
    eng::Handle<eng::Image> imgBorder;
    eng::Handle<eng::Label> txtAds;
    eng::Handle<eng::Label> txtPrice;
    eng::Handle<eng::Label> txtPrice2;
    /// The entry's row (a balloon row in this game).
    const TabulaImpl::BaseModel* btnData = nullptr;

    /// Price of an entry whose row is missing or not a balloon.
    static constexpr int kDefaultPrice = 1000;

    ShopItem() { receivesUpdates = false; }

    void Setup(const TabulaImpl::BaseModel* data, bool isReload);
    void LoadButton();
    void LoadIcon();
    bool IsSelected() const;
    bool IsOwned() const;
    int GetPrice() const;
    /// Activates one of the five buttons and deactivates the other four.
    void ActiveButton(eng::Button* button);
    /// The button that is active now (tests, tools).
    eng::Button* ActiveButtonNow() const;

    void OnClicked();
    void OnBtnUseClicked();
    void OnBtnAdsClicked();
    void OnBtnBuyClicked();

private:
    const TabulaImpl::Ball* Ball() const;
    std::string Id() const;
};
