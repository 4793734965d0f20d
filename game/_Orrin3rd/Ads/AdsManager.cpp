#include "game/_Orrin3rd/Ads/AdsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"

#include <exception>
#include <sstream>

namespace {
eng::Handle<AdsManager> published;

// A continuation or reward from a screen must never take the caller down with it.
void RunSafely(const std::function<void()>& fn, const std::string& what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        eng::Log::Exception(e.what(), what);
    } catch (...) {
        eng::Log::Exception("unknown exception", what);
    }
}
} // namespace

AdsManager::AdsManager() {
    // Published when created, so it can be reached from the first hooks of any scene.
    if (!published)
        published = this;
}

AdsManager::~AdsManager() = default;

AdsManager* AdsManager::Instance() {
    return published.Get();
}

void AdsManager::Awake() {
    if (!published)
        published = this;
}

void AdsManager::OnDestroy() {
    if (published.Get() == this)
        published = nullptr;
}

void AdsManager::Record(std::string call) {
    eng::Log::Info("AdsManager." + call + " (advertisements off)");
    calls.push_back(std::move(call));
}

void AdsManager::HideAllMrecBA() {
    Record("HideAllMrecBA");
}
void AdsManager::HideAllBanner() {
    Record("HideAllBanner");
}
void AdsManager::ShowMRec() {
    Record("ShowMRec");
}
void AdsManager::HideMRec() {
    Record("HideMRec");
}

void AdsManager::ShowCombineBanner(float delay) {
    std::ostringstream text;
    text << "ShowCombineBanner " << delay;
    Record(text.str());
}

void AdsManager::ShowOnlyMaxBanner() {
    Record("ShowOnlyMaxBanner");
}

void AdsManager::ShowInterstitial(std::function<void()> actionDone, const std::string& placement, bool) {
    Record("ShowInterstitial " + placement);
    RunSafely(actionDone, "interstitial continuation " + placement);
}

void AdsManager::ShowRewarded(std::function<void()> callBack, const std::string& placement) {
    Record("ShowRewarded " + placement);
    RunSafely(callBack, "rewarded callback " + placement);
}

void AdsManager::ShowAOA(bool isFirstTime) {
    Record(std::string("ShowAOA ") + (isFirstTime ? "true" : "false"));
}

namespace {
const bool registered = eng::RegisterComponent<AdsManager>("AdsManager")
                            .Field("enabledAds", &AdsManager::enabledAds)
                            .Field("enabledAOA", &AdsManager::enabledAOA)
                            .Done();
} // namespace
