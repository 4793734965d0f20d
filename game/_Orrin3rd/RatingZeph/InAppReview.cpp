/*
 * Runs the Google Play review flow in two steps, requesting a review info and then launching it,
 * and falls back to the store when either step reports an error. RequestReview() does both steps
 * and opens the store app itself; Launch() can start from an info prepared earlier and leaves the
 * fallback to its caller. Both wait through WaitFor(), and the URL builders return an empty string
 * when a setting is missing.
 */
#include "game/_Orrin3rd/RatingZeph/InAppReview.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Url.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/ServicesSettings.h"

using namespace Google::Play::Review;

namespace {
InAppReview* instance = nullptr;

} // namespace

eng::Routine InAppReview::WaitFor(std::shared_ptr<ReviewOperation> op) {
    // A named wait holding a plain pointer (the frame keeps `op` alive): GCC 12 destroys some temporaries
    // of a co_await expression twice.
    const ReviewOperation* pending = op.get();
    eng::WaitUntil wait{[pending] { return pending->IsDone(); }};
    // An operation that is already done continues without suspending.
    if (!pending->IsDone())
        co_await wait;
}

namespace {

// The event is posted on failure too. An empty URL is never handed to the platform and counts as
// not opened.
bool OpenChecked(const std::string& url) {
    const bool opened = !url.empty() && eng::Url::Open(url);
    if (!opened)
        eng::Log::Warning("InAppReview: the store page '" + url + "' could not be opened");
    RunEvents::Post("store_page_opened", {{"url", url}, {"opened", opened}});
    return opened;
}

std::string ApplicationId() {
    const ServicesSettings& s = ServicesSettings::Get();
    return s.applicationIdentifier;
}
} // namespace

InAppReview* InAppReview::Instance() { return instance; }

void InAppReview::Awake() { instance = this; }

void InAppReview::OnDestroy() {
    // A later Awake() may have replaced the pointer, so only the current instance clears it.
    if (instance == this)
        instance = nullptr;
}

void InAppReview::StartRequestReview() { StartCoroutine(RequestReview()); }

eng::Routine InAppReview::RequestReview() {
    // Starts with a fresh manager each time, whereas Launch() reuses one that exists.
    reviewManager = std::make_shared<ReviewManager>();
    auto request = reviewManager->RequestReviewFlow();
    co_await WaitFor(request);
    if (request->Error() != ReviewErrorCode::NoError) {
        OpenStoreApp();
        co_return;
    }
    // Held in the member only while the launch is running, and cleared before the result is looked
    // at.
    playReviewInfo = request->GetResult();
    auto launch = reviewManager->LaunchReviewFlow(playReviewInfo);
    co_await WaitFor(launch);
    playReviewInfo = nullptr;
    if (launch->Error() != ReviewErrorCode::NoError)
        OpenStoreApp();
}

void InAppReview::StartLaunch(std::shared_ptr<PlayReviewInfo> prepared, std::function<void()> openStore) {
    StartCoroutine(Launch(std::move(prepared), std::move(openStore)));
}

eng::Routine InAppReview::Launch(std::shared_ptr<PlayReviewInfo> prepared, std::function<void()> openStore) {
    if (!reviewManager)
        reviewManager = std::make_shared<ReviewManager>();
    // A prepared info skips the request step, so the review can be launched without that wait.
    if (!prepared) {
        auto request = reviewManager->RequestReviewFlow();
        co_await WaitFor(request);
        if (request->Error() != ReviewErrorCode::NoError) {
            if (openStore)
                openStore();
            co_return;
        }
        prepared = request->GetResult();
    }
    playReviewInfo = prepared;
    auto launch = reviewManager->LaunchReviewFlow(prepared);
    co_await WaitFor(launch);
    playReviewInfo = nullptr;
    // Without an openStore callback a failed launch ends silently.
    if (launch->Error() != ReviewErrorCode::NoError && openStore)
        openStore();
}

std::string InAppReview::StoreWebPageUrl() {
    const std::string host = ServicesSettings::Get().storeWebHost;
    const std::string id = ApplicationId();
    // Either setting missing gives an empty URL, which OpenChecked() turns into a warning and
    // false.
    if (host.empty() || id.empty())
        return {};
    return "https://" + host + "/store/apps/details?id=" + eng::Url::EncodeComponent(id);
}

std::string InAppReview::StoreAppUrl() {
    const std::string id = ApplicationId();
    // The market scheme is handled by the store app, so unlike the web page it needs no host
    // setting.
    return id.empty() ? std::string() : "market://details?id=" + eng::Url::EncodeComponent(id);
}

bool InAppReview::OpenStoreWebPage() { return OpenChecked(StoreWebPageUrl()); }
bool InAppReview::OpenStoreApp() { return OpenChecked(StoreAppUrl()); }

namespace {
const bool registered = eng::RegisterComponent<InAppReview>("InAppReview").Done();
} // namespace
