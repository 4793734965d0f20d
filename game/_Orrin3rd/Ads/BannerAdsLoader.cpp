/*
 * Turns the component's enable and disable into ShowBanner and HideBanner, looking the manager up
 * afresh each time so that no pointer is kept.
 */
#include "game/_Orrin3rd/Ads/BannerAdsLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

void BannerAdsLoader::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowBanner();
}

void BannerAdsLoader::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance())
        ads->HideBanner();
}

namespace {
const bool registered = eng::RegisterComponent<BannerAdsLoader>("BannerAdsLoader").Done();
}
