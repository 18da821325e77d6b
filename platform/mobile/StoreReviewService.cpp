/*
 * Names the review error codes and keeps a World's review service in the slot for its type.
 */
#include "platform/mobile/StoreReviewService.h"

#include "platform/mobile/ServiceSlot.h"

namespace hs::mobile {

const char* ToString(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
        case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    }
    // Reached only by a value outside the enum, such as a cast integer. Having no default case
    // lets compilers warn when a new enumerator is not handled.
    return "";
}

StoreReviewService* StoreReviewService::Of(engine::World& world) { return ServiceOf<StoreReviewService>(world); }

void StoreReviewService::Install(engine::World& world, std::shared_ptr<StoreReviewService> service) {
    InstallService(world, std::move(service));
}

}  // namespace hs::mobile
