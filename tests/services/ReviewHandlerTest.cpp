/*
 * Drives the review flow against a headless store and checks how often the store is asked, what it
 * launches and what reaches the log. The fixture installs the store in the phone's World before a
 * test starts a flow, then the tests step game time in 50 ms frames until the flow has had time to
 * end. Results are read from the store's counters, the handler's busy flag and the captured log.
 */
#include "services/ReviewHandler.h"

#include <gtest/gtest.h>

#include "platform/mobile/StoreReviewServiceHeadless.h"
#include "tests/services/ServicesTestWorld.h"

namespace hs {
namespace {

using mobile::ReviewErrorCode;

class ReviewHandlerTest : public ServicesTestWorld {
protected:
    ReviewHandlerTest() {
        store = std::make_shared<mobile::StoreReviewServiceHeadless>();
        mobile::StoreReviewService::Install(world, store);
    }
    // Null until something has made the handler, which the first test uses to see that no flow was
    // started.
    ReviewHandler* Handler() { return world.FindObjectOfType<ReviewHandler>(true); }
    // Shared with the World, so a test can set the store's answers and read its counters while the
    // handler uses it.
    std::shared_ptr<mobile::StoreReviewServiceHeadless> store;
};

TEST_F(ReviewHandlerTest, TheFirstCompletedGameAsksAndLaterOnesDoNot) {
    // The argument 0 leads to the request. With 1 not even a handler is made.
    ReviewHandler::OnGameCompleted(1);
    StepSeconds(1);
    EXPECT_EQ(Handler(), nullptr);
    EXPECT_EQ(store->Requests(), 0);

    ReviewHandler::OnGameCompleted(0);
    StepSeconds(1);
    EXPECT_EQ(store->Requests(), 1);
    EXPECT_EQ(store->Launches(), 1);
}

TEST_F(ReviewHandlerTest, OneHandlerIsMadeAndReused) {
    ReviewHandler::RequestReviewIfAvailable();
    StepSeconds(1);
    ReviewHandler::RequestReviewIfAvailable();
    StepSeconds(1);
    EXPECT_EQ(world.FindGameObjectsByName("ReviewHandler").size(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Info, "Creating runtime ReviewHandler."), 1);
    EXPECT_EQ(store->Requests(), 2);
}

TEST_F(ReviewHandlerTest, ARequestDuringAFlowOnlyLogs) {
    // The half-second delay keeps the first flow open across the second call. The 2 s afterwards
    // leave room for a wrongly started second request to show up.
    store->delaySeconds = 0.5;
    ReviewHandler::RequestReviewIfAvailable();
    StepFrames(2);
    ASSERT_TRUE(Handler()->IsRequestingReview());
    ReviewHandler::RequestReviewIfAvailable();
    StepSeconds(2);
    EXPECT_EQ(store->Requests(), 1);
    EXPECT_EQ(capture.Count(LogLevel::Info, "[ReviewHandler] RequestReview called."), 2);
}

TEST_F(ReviewHandlerTest, EveryOutcomeEndsTheFlowAndNamesTheError) {
    struct Case {
        std::string name;
        ReviewErrorCode requestError;
        bool noInfo;
        ReviewErrorCode launchError;
        std::string warning;
        int launches;
    };
    const std::vector<Case> cases = {
        {"request error", ReviewErrorCode::ErrorRequestingFlow, false, ReviewErrorCode::NoError,
         "Review request failed: ErrorRequestingFlow", 0},
        {"no info", ReviewErrorCode::NoError, true, ReviewErrorCode::NoError,
         "Review request returned null PlayReviewInfo.", 0},
        {"launch error", ReviewErrorCode::NoError, false, ReviewErrorCode::ErrorLaunchingFlow,
         "Review launch failed: ErrorLaunchingFlow", 1},
        {"success", ReviewErrorCode::NoError, false, ReviewErrorCode::NoError, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one World and one store, so the log is cleared and launches are taken as
        // a difference. The last two cases each add 1, whatever the counter held before.
        capture.Clear();
        store->requestError = c.requestError;
        store->giveNoInfo = c.noInfo;
        store->launchError = c.launchError;
        int launchesBefore = store->Launches();
        ReviewHandler::RequestReviewIfAvailable();
        StepSeconds(1);
        EXPECT_FALSE(Handler()->IsRequestingReview());
        EXPECT_EQ(store->Launches() - launchesBefore, c.launches);
        // Exactly one warning is expected on a failure, so a flow that reports one error twice
        // does not pass.
        EXPECT_EQ(capture.Count(LogLevel::Warning), c.warning.empty() ? 0 : 1);
        if (!c.warning.empty()) {
            EXPECT_TRUE(capture.Contains(c.warning));
        }
    }
}

TEST_F(ReviewHandlerTest, RequestLinesAreWrittenWhileLoggingIsOffAndTheSwitchIsLeftAsItWas) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        capture.Clear();
        world.logger().enabled = enabled;
        // The failing request gives the flow one warning to write, which shows whether the switch
        // is obeyed.
        store->requestError = ReviewErrorCode::ErrorRequestingFlow;
        ReviewHandler::RequestReviewIfAvailable();
        // Looked at straight after the call and again after the flow, so a switch that is changed
        // and not put back is caught at either point.
        EXPECT_EQ(world.logger().enabled, enabled);
        StepSeconds(1);
        EXPECT_EQ(world.logger().enabled, enabled);
        EXPECT_TRUE(capture.Contains("[ReviewHandler] RequestReviewIfAvailable called."));
        EXPECT_TRUE(capture.Contains("[ReviewHandler] RequestReview called."));
        EXPECT_EQ(capture.Count(LogLevel::Warning), enabled ? 1 : 0) << "the flow's warnings follow the switch";
    }
}

TEST_F(ReviewHandlerTest, TheRoutineWaitsOneSecondOfGameTime) {
    ReviewHandler* handler = Spawn<ReviewHandler>("ReviewHandler");
    handler->RequestReviewRoutine();
    // This is 18 frames, and the next step adds 6 to reach 1.2 s, so the one-second mark lies
    // clearly between the two checks.
    StepSeconds(0.9);
    EXPECT_EQ(store->Requests(), 0);
    StepSeconds(0.3);
    EXPECT_EQ(store->Requests(), 1);
}

}  // namespace
}  // namespace hs
