/*
 * Requests one native advertisement and turns the answer into a filled view plus a card in
 * AdNetworks::Screen(). The LoadNative callback only stores its result in the shared HandOver;
 * Update picks it up on a later frame, sets the labels and adds the card. From then on Update
 * copies the view's rectangle and visibility to that card, until OnDestroy takes it off the list.
 */
#include "game/_Orrin3rd/Ads/Native/NativeAdsUI.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UILayout.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Ads/AdsRemote.h"

#include <algorithm>

namespace {
int nextCard = 1;

// Searched by id on each use, because a kept pointer could go stale when another view adds or
// erases a card. A view without a card has id 0 and finds nothing, as ids are handed out from 1.
AdNetworks::NativeCard* Card(int id) {
    for (auto& c : AdNetworks::Screen().natives)
        if (c.id == id)
            return &c;
    return nullptr;
}
} // namespace

NativeAdsUI::NativeAdsUI() {
    receivesUpdates = true;
}

// Only "<" is changed: "<b>" becomes "<", the joiner, then "b>", and a text without "<" comes back
// as it was.
std::string NativeAdsUI::EscapeMarkup(const std::string& text) {
    // A word joiner after "<": the label reads no tag there and draws the text as it came.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '<')
            out += "\u2060";
    }
    return out;
}

// Empty means that there is no unit, and RequestNativeAd then sends no request.
std::string NativeAdsUI::GetID() const {
    return AdsRemote::Unit(EnumRemoteVarible::NATIVE_AD_UNIT_ID, "desktop-native").value_or("");
}

void NativeAdsUI::Start() {
    if (AdsManager::IsRemoveAds() || !AdsRemote::Bool(EnumRemoteVarible::native_ad_on_off, true)) {
        gameObject()->SetActive(false);
        return;
    }
    RequestNativeAd();
    if (eng::GameObject* c = _content.Get())
        c->SetActive(false);
    if (eng::GameObject* l = _loading.Get())
        l->SetActive(true);
}

void NativeAdsUI::RequestNativeAd() {
    const std::string unit = GetID();
    if (unit.empty())
        return;
    // The callback holds a weak reference and never the view itself, so an answer that arrives
    // after the view is destroyed is dropped.
    std::weak_ptr<HandOver> to = handOver;
    GoogleMobileAds::LoadNative(unit, [to](std::optional<GoogleMobileAds::NativeAd> ad, const std::string&) {
        auto h = to.lock();
        if (!h || !ad)
            return; // a failed load leaves the loading object on
        std::lock_guard lock(h->mutex);
        // The advertisement has to be in place before the flag goes up, since Update dereferences
        // it as soon as it reads true.
        h->ad = std::move(ad);
        h->nativeAdLoaded = true;
    });
}

void NativeAdsUI::Update() {
    // The exchange reads and clears the flag in one step, so one answer is applied once and adds
    // one card.
    if (handOver->nativeAdLoaded.exchange(false)) {
        GoogleMobileAds::NativeAd ad;
        {
            std::lock_guard lock(handOver->mutex);
            ad = *handOver->ad;
        }
        if (eng::GameObject* c = _content.Get())
            c->SetActive(true);
        if (eng::GameObject* l = _loading.Get())
            l->SetActive(false);
        if (eng::Label* label = _adCallToAction.Get())
            label->SetText(EscapeMarkup(ad.callToAction));
        if (eng::Label* label = _adHeadline.Get())
            label->SetText(EscapeMarkup(ad.headline));
        if (eng::Label* label = _adAdvertiser.Get())
            label->SetText(EscapeMarkup(ad.advertiser));
        // The card takes the texts unescaped; only the labels get the escaped form.
        AdNetworks::NativeCard card;
        card.id = cardId = nextCard++;
        card.title = ad.headline;
        card.body = ad.body;
        card.callToAction = ad.callToAction;
        card.advertiser = ad.advertiser;
        AdNetworks::Screen().natives.push_back(card);
        shown = true;
    }
    if (AdNetworks::NativeCard* card = Card(cardId)) {
        card->visible = gameObject()->activeInHierarchy();
        if (eng::RectTransform* rt = gameObject()->rectTransform()) {
            const eng::Rect r = eng::UILayout::ScreenRect(rt);
            card->x = r.x;
            // The layout measures y from the bottom and the card from the top: on a screen 1920
            // high, a view at y 100 with height 300 gets 1920 - 100 - 300 = 1520.
            card->y = static_cast<float>(eng::Screen::height()) - r.y - r.h;
            card->w = r.w;
            card->h = r.h;
        }
    }
}

void NativeAdsUI::OnActiveNativeAdsAction(bool isActive) {
    (void)isActive; // the elements' hit targets follow the view on the desktop
}

void NativeAdsUI::OnEnable() {
    activeHandler = Delegate<void(bool)>::Bind<&NativeAdsUI::OnActiveNativeAdsAction>(this);
    OnActiveNativeAds.Add(activeHandler);
}

void NativeAdsUI::OnDisable() {
    OnActiveNativeAds.Remove(activeHandler);
    // The card stays in the list, only hidden; the next Update sets its visibility again.
    if (AdNetworks::NativeCard* card = Card(cardId))
        card->visible = false;
}

void NativeAdsUI::OnDestroy() {
    auto& natives = AdNetworks::Screen().natives;
    natives.erase(std::remove_if(natives.begin(), natives.end(), [&](const auto& c) { return c.id == cardId; }),
                  natives.end());
}

namespace {
const bool registered = eng::RegisterComponent<NativeAdsUI>("NativeAdsUI")
                            .Field("_content", &NativeAdsUI::_content)
                            .Field("_loading", &NativeAdsUI::_loading)
                            .Field("_adHeadline", &NativeAdsUI::_adHeadline)
                            .Field("_adCallToAction", &NativeAdsUI::_adCallToAction)
                            .Field("_adAdvertiser", &NativeAdsUI::_adAdvertiser)
                            .Done();
}
