#pragma once

#include <memory>
#include <string>
#include <vector>

/// Desktop stand-in of the store's in-app review: a request that prepares a review and a launch that shows
/// it. Each operation finishes a frame or more after it was made, as the store's do; what each one reports
/// is scripted (tests, docs/services.md). A launch that succeeds shows a small dialog of our own
/// ("StoreReviewDialog") until the player closes it or it times out, and every outcome is written to the log
/// and posted as "store_review" {"step", "result"} on the event log.
namespace Google::Play::Review {

enum class ReviewErrorCode {
    NoError = 0,
    /// The request or the launch failed (no store account, no network...).
    ErrorRequestingFlow = 1,
    ErrorLaunchingFlow = 2,
    /// The device has no store that takes reviews.
    PlayStoreNotFound = 3,
};

const char* ToString(ReviewErrorCode code);

/// A prepared review; a launch uses it once.
struct PlayReviewInfo {
    long long serial = 0;
};

/// One asynchronous operation of the review API.
class ReviewOperation {
public:
    bool IsDone() const;
    ReviewErrorCode Error() const { return error; }
    /// The prepared review of a successful request, else null.
    std::shared_ptr<PlayReviewInfo> GetResult() const { return result; }

    // Filled by the stand-in.
    long long doneFrame = 0;
    bool waitsForDialog = false;
    bool finished = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::shared_ptr<PlayReviewInfo> result;
};

class ReviewManager {
public:
    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    /// A null or already used info fails with ErrorLaunchingFlow.
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const std::shared_ptr<PlayReviewInfo>& info);
};

/// What the stand-in's operations report, set by tests (and left at success in the game).
enum class Outcome { Success, Failure, NotSupported };
struct Script {
    Outcome request = Outcome::Success;
    Outcome launch = Outcome::Success;
    /// Frames an operation takes before it is done (at least 1).
    int frames = 1;
    /// Real seconds the desktop dialog stays up when nobody closes it.
    float dialogSeconds = 2.5f;
    /// Show the dialog on a successful launch (off: the launch ends after `frames`).
    bool dialog = true;
};
Script& CurrentScript();
/// Back to the defaults, forgetting the record.
void ResetStandIn();
/// "request:NoError", "launch:ErrorLaunchingFlow"... in the order the operations finished.
const std::vector<std::string>& Record();

/// Called by the dialog when it closes: the launch it belongs to is done.
void FinishDialog(const std::shared_ptr<ReviewOperation>& op);

} // namespace Google::Play::Review
