#pragma once

#include "platform/mobile/StoreReviewService.h"

namespace hs::mobile {

// The review flow without a store: each step answers after `delaySeconds`
// of real time with the scripted outcome, and is counted.
class StoreReviewServiceHeadless final : public StoreReviewService {
public:
    double delaySeconds = 0.1;
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    bool giveNoInfo = false;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;

    tasks::Task<ReviewInfoResult> RequestReviewFlow() override;
    tasks::Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) override;

    int Requests() const { return requests_; }
    int Launches() const { return launches_; }

private:
    int requests_ = 0;
    int launches_ = 0;
};

}  // namespace hs::mobile
