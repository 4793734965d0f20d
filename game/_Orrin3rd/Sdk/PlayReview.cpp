/*
 * Answers in-app review calls from a script instead of a store. Both manager calls turn the
 * scripted outcome into an error code, wrap it in an operation that callers poll with IsDone, and
 * report it to the record, the log and the run events. A request that succeeds yields an info
 * whose serial the launch then consumes. A launch normally ends when its dialog calls
 * FinishDialog, and by frame count when no dialog is up. The script, record and serial counter
 * belong to the namespace, so all managers share them.
 */
#include "game/_Orrin3rd/Sdk/PlayReview.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Sdk/StoreReviewDialog.h"

namespace Google::Play::Review {

namespace {
Script script;
std::vector<std::string> record;
long long serials = 0;

ReviewErrorCode ErrorFor(Outcome outcome, ReviewErrorCode failure) {
    switch (outcome) {
    case Outcome::Success:
        return ReviewErrorCode::NoError;
    case Outcome::Failure:
        return failure;
    case Outcome::NotSupported:
        return ReviewErrorCode::PlayStoreNotFound;
    }
    return failure;
}

std::shared_ptr<ReviewOperation> Pending(ReviewErrorCode error) {
    auto op = std::make_shared<ReviewOperation>();
    op->error = error;
    // Done one frame later at the earliest: made in frame 100 with frames 0 or 1, the operation is
    // done from frame 101, so callers always see it unfinished first.
    op->doneFrame = eng::Time::frameCount() + (script.frames < 1 ? 1 : script.frames);
    return op;
}

void Report(const char* step, ReviewErrorCode error) {
    record.push_back(std::string(step) + ":" + ToString(error));
    eng::Log::Info(std::string("Store review (desktop stand-in): ") + step + " -> " + ToString(error));
    RunEvents::Post("store_review", {{"step", step}, {"result", ToString(error)}});
}
} // namespace

const char* ToString(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NoError";
    case ReviewErrorCode::ErrorRequestingFlow:
        return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow:
        return "ErrorLaunchingFlow";
    case ReviewErrorCode::PlayStoreNotFound:
        return "PlayStoreNotFound";
    }
    return "ErrorRequestingFlow";
}

bool ReviewOperation::IsDone() const {
    // With a dialog up, doneFrame is ignored and only FinishDialog ends the operation.
    if (waitsForDialog)
        return finished;
    return eng::Time::frameCount() >= doneFrame;
}

std::shared_ptr<ReviewOperation> ReviewManager::RequestReviewFlow() {
    auto op = Pending(ErrorFor(script.request, ReviewErrorCode::ErrorRequestingFlow));
    // The counter is raised before use, so the first serial is 1 and 0 stays free to mark a used
    // info.
    if (op->error == ReviewErrorCode::NoError)
        op->result = std::make_shared<PlayReviewInfo>(PlayReviewInfo{++serials});
    Report("request", op->error);
    return op;
}

std::shared_ptr<ReviewOperation> ReviewManager::LaunchReviewFlow(const std::shared_ptr<PlayReviewInfo>& info) {
    ReviewErrorCode error = ErrorFor(script.launch, ReviewErrorCode::ErrorLaunchingFlow);
    // A null or used info overrides the scripted outcome, even Success.
    if (!info || info->serial == 0)
        error = ReviewErrorCode::ErrorLaunchingFlow;
    auto op = Pending(error);
    // The info is spent whatever the outcome, so a retry after a failed launch needs a new
    // request.
    if (info)
        info->serial = 0; // used once
    if (error == ReviewErrorCode::NoError && script.dialog) {
        auto prefab = eng::Assets::LoadSync<eng::Prefab>("StoreReviewDialog");
        eng::GameObject* made = prefab ? prefab->Instantiate() : nullptr;
        auto* dialog = made ? made->GetComponent<StoreReviewDialog>() : nullptr;
        if (dialog) {
            // The operation now depends on the dialog, which therefore has to outlive a scene
            // change.
            made->MarkSurvivesSceneChanges();
            op->waitsForDialog = true;
            dialog->Open(op, script.dialogSeconds);
        } else {
            // An instance without the dialog component is removed; waitsForDialog stays false, so
            // the operation ends by its frame count.
            if (made)
                eng::Destroy(made);
            eng::Log::Warning("Store review (desktop stand-in): the template \"StoreReviewDialog\" is missing; "
                              "the review ends without a dialog");
        }
    }
    Report("launch", error);
    return op;
}

void FinishDialog(const std::shared_ptr<ReviewOperation>& op) {
    if (op)
        op->finished = true;
}

Script& CurrentScript() { return script; }

// The serial counter is not reset, so infos from before and after a reset never share a serial.
void ResetStandIn() {
    script = Script{};
    record.clear();
}

const std::vector<std::string>& Record() { return record; }

} // namespace Google::Play::Review
