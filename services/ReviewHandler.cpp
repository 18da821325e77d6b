/*
 * Runs the store's review flow in two steps: it requests the review info, then launches the review
 * with it. OnGameCompleted leads to RequestReviewIfAvailable, which finds or creates a handler,
 * and RequestReview starts the Flow coroutine on it. The outcome is not reported to the caller.
 */
#include "services/ReviewHandler.h"

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/mobile/StoreReviewService.h"

namespace hs {

void ReviewHandler::LogReviewDebug(const std::string& message) {
    Logger& logger = Logger::Current();
    // The switch is shared by the whole app, so its value is kept and put back after the one
    // message.
    bool wasEnabled = logger.enabled;
    logger.enabled = true;
    logger.Write(LogLevel::Info, message);
    logger.enabled = wasEnabled;
}

void ReviewHandler::RequestReviewIfAvailable() {
    LogReviewDebug("[ReviewHandler] RequestReviewIfAvailable called.");
    engine::World& world = engine::World::Current();
    ReviewHandler* handler = world.FindObjectOfType<ReviewHandler>(true);
    if (!handler) {
        LogReviewDebug("[ReviewHandler] No ReviewHandler found in scene. Creating runtime ReviewHandler.");
        engine::GameObject* go = world.CreateGameObject("ReviewHandler");
        // Keeps the new object across scene loads, so a scene change does not take the handler
        // away in the middle of a flow.
        engine::DontDestroyOnLoad(go);
        handler = go->AddComponent<ReviewHandler>();
    }
    handler->RequestReview();
}

void ReviewHandler::RequestReview() {
    LogReviewDebug("[ReviewHandler] RequestReview called.");
    if (!_isRequestingReview) StartCoroutine(Flow());
}

void ReviewHandler::RequestReviewRoutine() { StartCoroutine(Delayed()); }

engine::Coroutine ReviewHandler::Delayed() {
    co_await engine::WaitForSeconds(RoutineDelaySeconds);
    RequestReview();
}

void ReviewHandler::OnGameCompleted(int completedGamesBefore) {
    // The count excludes the game just finished, so 0 means this was the first; from 1 on nothing
    // is asked.
    if (completedGamesBefore == 0) RequestReviewIfAvailable();
}

engine::Coroutine ReviewHandler::Flow() {
    co_yield nullptr;
    mobile::StoreReviewService* store = mobile::StoreReviewService::Of(world());
    if (!store) co_return;
    // Set after the store check, so a missing store ends the flow without leaving the flag on.
    _isRequestingReview = true;
    try {
        tasks::Task<mobile::ReviewInfoResult> request = store->RequestReviewFlow();
        mobile::ReviewInfoResult info = co_await request;
        if (info.Error != mobile::ReviewErrorCode::NoError) {
            Log::Warning(std::string("Review request failed: ") + mobile::ToString(info.Error));
        } else if (!info.Info) {
            Log::Warning("Review request returned null PlayReviewInfo.");
        } else {
            // Reached only with no error and with info present, which makes the dereference valid.
            tasks::Task<mobile::ReviewErrorCode> launch = store->LaunchReviewFlow(*info.Info);
            mobile::ReviewErrorCode launched = co_await launch;
            if (launched != mobile::ReviewErrorCode::NoError)
                Log::Warning(std::string("Review launch failed: ") + mobile::ToString(launched));
        }
    } catch (...) {
        // A store that fails outright ends the flow like any store error.
        Log::Exception(std::current_exception(), "Review flow");
    }
    // Stands after the catch so that a failed flow clears the flag too; left on, it would make
    // RequestReview ignore later calls.
    _isRequestingReview = false;
}

}  // namespace hs
