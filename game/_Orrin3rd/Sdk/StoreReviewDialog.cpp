/*
 * Ties the review dialog on screen to the launch operation waiting for it. Open hands over the
 * operation and sets a deadline; the button, the deadline or the object's destruction then
 * finishes the operation. The closed flag keeps these endings from reporting twice.
 */
#include "game/_Orrin3rd/Sdk/StoreReviewDialog.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Sdk/PlayReview.h"

void StoreReviewDialog::Open(std::shared_ptr<Google::Play::Review::ReviewOperation> op, float seconds) {
    operation = std::move(op);
    closeAt = eng::Time::unscaledTime() + seconds;
    RunEvents::Post("store_review_dialog", {{"shown", true}});
}

void StoreReviewDialog::Update() {
    // Until Open is called closeAt is 0 and would already have passed; the operation test keeps
    // the dialog from closing then.
    if (!closed && operation && eng::Time::unscaledTime() >= closeAt)
        Close("timeout");
}

void StoreReviewDialog::OnBtnCloseClicked() { Close("button"); }

void StoreReviewDialog::OnDestroy() {
    // Gone with its scene or the run: the launch must still end.
    if (!closed)
        Google::Play::Review::FinishDialog(operation);
}

void StoreReviewDialog::Close(const char* how) {
    if (closed)
        return;
    // Set before Destroy, so OnDestroy finds the dialog closed and doesn't finish the operation
    // again.
    closed = true;
    Google::Play::Review::FinishDialog(operation);
    RunEvents::Post("store_review_dialog", {{"shown", false}, {"by", how}});
    gameObject()->SetActive(false);
    eng::Destroy(gameObject());
}

namespace {
const bool registered = eng::RegisterComponent<StoreReviewDialog>("StoreReviewDialog").Done();
const bool methods = eng::UIMethods::Register<StoreReviewDialog>("StoreReviewDialog", "OnBtnCloseClicked",
                                                                 &StoreReviewDialog::OnBtnCloseClicked);
} // namespace
