#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace Google::Play::Review {
class ReviewOperation;
}

/// The desktop's picture of the store's review sheet: a small dialog over everything that ends its launch
/// when the player closes it, or by itself after a few real seconds.
class StoreReviewDialog : public eng::Component {
public:
    void Open(std::shared_ptr<Google::Play::Review::ReviewOperation> op, float seconds);
    void Update() override;
    void OnDestroy() override;
    /// Bound to the dialog's button.
    void OnBtnCloseClicked();

private:
    void Close(const char* how);
    std::shared_ptr<Google::Play::Review::ReviewOperation> operation;
    double closeAt = 0.0;
    bool closed = false;
};
