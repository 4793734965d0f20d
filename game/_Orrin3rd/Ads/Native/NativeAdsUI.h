#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/PluginPackages/Utilities/Event.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace eng {
class GameObject;
class Label;
class RawImage;
} // namespace eng

/// A native advertisement view: asks for one advertisement when it starts, shows its loading object until it
/// arrives, then fills its headline, call to action and advertiser labels (the network's texts shown as
/// text: markup in them is escaped) and shows the card. Removes itself when advertisements are off.
class NativeAdsUI : public eng::Component {
public:
    NativeAdsUI();

    eng::Handle<eng::GameObject> _content, _loading;
    eng::Handle<eng::RawImage> _icon, _adChoices;
    eng::Handle<eng::Label> _adHeadline, _adCallToAction, _adAdvertiser;
    static inline Event<bool> OnActiveNativeAds;

    void RequestNativeAd();
    void OnActiveNativeAdsAction(bool isActive);
    std::string GetID() const;
    /// The advertisement has been applied to the view.
    bool IsShown() const { return shown; }

    /// Rich-text markup in `text` shown as text (a tag's "<" no longer opens a tag).
    static std::string EscapeMarkup(const std::string& text);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// The hand-over from the network's callback: written there, read by the frame.
    struct HandOver {
        std::mutex mutex;
        std::optional<GoogleMobileAds::NativeAd> ad;
        std::atomic<bool> nativeAdLoaded{false};
    };
    std::shared_ptr<HandOver> handOver = std::make_shared<HandOver>();
    Delegate<void(bool)> activeHandler;
    int cardId = 0;
    bool shown = false;
};
