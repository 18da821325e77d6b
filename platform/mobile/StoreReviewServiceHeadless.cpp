/*
 * Plays the review flow from scripted fields: both steps count the call, fix their outcome, then
 * wait before answering.
 */
#include "platform/mobile/StoreReviewServiceHeadless.h"

#include "platform/tasks/Delay.h"

namespace hs::mobile {

tasks::Task<ReviewInfoResult> StoreReviewServiceHeadless::RequestReviewFlow() {
    ++requests_;
    ReviewInfoResult result;
    result.Error = requestError;
    // The id is the request count, so the first request gives 1; an error or `giveNoInfo` leaves
    // Info empty.
    if (requestError == ReviewErrorCode::NoError && !giveNoInfo) result.Info = ReviewInfo{requests_};
    tasks::Task<void> wait = tasks::DelaySeconds(delaySeconds);
    co_await wait;
    co_return result;
}

tasks::Task<ReviewErrorCode> StoreReviewServiceHeadless::LaunchReviewFlow(ReviewInfo) {
    ++launches_;
    // Read before the wait, so changing launchError meanwhile does not affect this call.
    ReviewErrorCode result = launchError;
    tasks::Task<void> wait = tasks::DelaySeconds(delaySeconds);
    co_await wait;
    co_return result;
}

}  // namespace hs::mobile
