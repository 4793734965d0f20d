#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "game/_Orrin3rd/Sdk/PlayReview.h"

#include <functional>
#include <memory>
#include <string>

/// The store's in-app review, on the long-lived service object: the review routines run here, so they go
/// on after the popup that asked for them has closed.
class InAppReview : public eng::Component {
public:
    /// The component on the service object, or null.
    static InAppReview* Instance();

    std::shared_ptr<Google::Play::Review::ReviewManager> reviewManager;
    std::shared_ptr<Google::Play::Review::PlayReviewInfo> playReviewInfo;

    void Awake() override;
    void OnDestroy() override;

    /// Starts RequestReview on this component.
    void StartRequestReview();
    /// Prepares and launches a review; the store application's page opens when either step fails.
    eng::Routine RequestReview();

    /// The rating sheet's launch: with `prepared` (null: prepare first), and `openStore` run once when the
    /// preparation or the launch fails. Runs on this component.
    void StartLaunch(std::shared_ptr<Google::Play::Review::PlayReviewInfo> prepared, std::function<void()> openStore);
    eng::Routine Launch(std::shared_ptr<Google::Play::Review::PlayReviewInfo> prepared, std::function<void()> openStore);

    /// Waits until a review operation is done (at once when it already is).
    static eng::Routine WaitFor(std::shared_ptr<Google::Play::Review::ReviewOperation> op);

    /// The store's web page of the game: https://<store host>/store/apps/details?id=<application id>.
    static std::string StoreWebPageUrl();
    /// The store application's own page of the game: market://details?id=<application id>.
    static std::string StoreAppUrl();
    /// Opens either through the engine's checked opener; posts "store_page_opened" {"url", "opened"}.
    static bool OpenStoreWebPage();
    static bool OpenStoreApp();
};
