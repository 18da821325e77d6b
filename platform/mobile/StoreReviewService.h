#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/tasks/Task.h"

namespace hs::engine {
class World;
}

namespace hs::mobile {

enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow, InvalidRequest };
const char* ToString(ReviewErrorCode code);

// The store's permission to show its review dialog once.
struct ReviewInfo {
    int Id = 0;
};

struct ReviewInfoResult {
    std::optional<ReviewInfo> Info;  // absent: the store gave nothing
    ReviewErrorCode Error = ReviewErrorCode::NoError;
};

// The store's in-app review flow.
class StoreReviewService {
public:
    virtual ~StoreReviewService() = default;

    virtual tasks::Task<ReviewInfoResult> RequestReviewFlow() = 0;
    virtual tasks::Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) = 0;

    static StoreReviewService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<StoreReviewService> service);
};

}  // namespace hs::mobile
