/*
 * Tests the start-up task that FirebaseBootstrap shares between its callers: a running or
 * successful start-up is handed out again, while a failed or cancelled one is replaced on the next
 * call. The fixture installs a ScriptedIdentity, whose dependency checks can be held back or made
 * to fail, and counts the calls that reach the headless service inside it. The bootstrap's state
 * is static, so installing an identity service is also what gives a test a fresh start.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "rooms/FirebaseBootstrap.h"
#include "tests/rooms/FirebaseTestWorld.h"

namespace hs::authtest {
namespace {

using mobile::IdentityOperation;

using FirebaseBootstrapTest = FirebaseTestWorld;

TEST_F(FirebaseBootstrapTest, StartsOnceLogsTheAppAndReusesTheSuccessfulStartUp) {
    // Drops what the fixture's own set-up logged, because the whole list of info lines is compared
    // at the end.
    capture.Clear();
    EXPECT_FALSE(FirebaseBootstrap::IsInitialized());
    tasks::Task<FirebaseApp> first = FirebaseBootstrap::EnsureInitializedAsync();
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(FirebaseBootstrap::IsInitialized());
    EXPECT_EQ(first.Result().Auth.get(), identity.get());
    EXPECT_EQ(first.Result().Options.ProjectId, "hideseek-local");

    // Comparing tasks asks whether both are the same task, not whether their results are equal.
    EXPECT_TRUE(FirebaseBootstrap::EnsureInitializedAsync() == first);
    EXPECT_EQ(Calls(IdentityOperation::CheckDependencies), 1);

    std::vector<std::string> lines = capture.Messages(LogLevel::Info);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Starting Firebase initialization. Platform=Headless, BundleId=com.hideseek.game",
                         "Firebase dependency status: Available",
                         "Firebase Core initialized successfully.\nBundle ID: com.hideseek.game\nProject ID: "
                         "hideseek-local\nFirebase App ID: 1:000000000000:headless:0",
                     }));
}

TEST_F(FirebaseBootstrapTest, ConcurrentCallersShareTheRunningStartUp) {
    identity->holdChecks = true;
    tasks::Task<FirebaseApp> first = FirebaseBootstrap::EnsureInitializedAsync();
    tasks::Task<FirebaseApp> second = FirebaseBootstrap::EnsureInitializedAsync();
    EXPECT_TRUE(first == second);
    Advance(60);  // no time-out of its own
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(FirebaseBootstrap::IsInitialized());

    identity->ReleaseChecks();
    // ReleaseChecks answers the held check, and the frame stepped here gives the waiting start-up
    // a turn before its outcome is read.
    Advance(0.25);
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_TRUE(FirebaseBootstrap::IsInitialized());
    // A held call reaches the inner service only on release, once for each call held. A count of
    // one therefore shows that the second caller did not start a check of its own.
    EXPECT_EQ(Calls(IdentityOperation::CheckDependencies), 1);
}

TEST_F(FirebaseBootstrapTest, AFailedOrCancelledStartUpIsLoggedAndRunAnewByTheNextCaller) {
    struct Case {
        const char* name;
        std::function<void(ScriptedIdentity&)> breakIt;
        std::string failure;  // "" for a cancellation
    };
    // The first two cases break the inner service. The last two queue a fault that
    // ScriptedIdentity returns before the inner service is asked, so those failed checks are not
    // counted.
    std::vector<Case> cases{
        {"dependencies missing",
         [](ScriptedIdentity& id) { id.inner.SetDependencyStatus(mobile::DependencyStatus::UnavailableUpdateRequired); },
         "InvalidOperationException: Could not resolve Firebase dependencies: UnavailableUpdateRequired"},
        {"service refused",
         [](ScriptedIdentity& id) { id.inner.SetBehaviour(IdentityOperation::CheckDependencies, mobile::IdentityBehaviour::Fail, 1); },
         "IdentityServiceException: The dependency check failed."},
        {"platform time-out",
         [](ScriptedIdentity& id) { id.checkFailures.push_back(Fault<TimeoutException>("The check timed out.")); },
         "TimeoutException: The check timed out."},
        {"cancelled",
         [](ScriptedIdentity& id) { id.checkFailures.push_back(Fault<OperationCanceledException>("Stopped.")); }, ""},
    };
    for (const auto& c : cases) {
        // Installing the service again drops the successful start-up that the previous case ended
        // with. Without it the next call would return that finished task and the break would not
        // be met.
        FirebaseBootstrap::Install(identity);
        capture.Clear();
        c.breakIt(*identity);

        tasks::Task<FirebaseApp> failed = FirebaseBootstrap::EnsureInitializedAsync();
        EXPECT_FALSE(FirebaseBootstrap::IsInitialized()) << c.name;
        // A cancellation is checked by the task's state alone; the error line is expected just for
        // faults.
        if (c.failure.empty()) {
            EXPECT_TRUE(failed.IsCanceled()) << c.name;
        } else {
            EXPECT_EQ(Failure(failed), c.failure) << c.name;
            EXPECT_EQ(capture.Messages(LogLevel::Error),
                      (std::vector<std::string>{"Firebase Core initialization failed:\n" + c.failure}))
                << c.name;
        }

        // Needed for the first case, whose bad status lasts until it is changed. The baseline
        // count is read after the failure because the cases differ in whether the failed check was
        // counted.
        identity->inner.SetDependencyStatus(mobile::DependencyStatus::Available);
        int checks = Calls(IdentityOperation::CheckDependencies);
        tasks::Task<FirebaseApp> retried = FirebaseBootstrap::EnsureInitializedAsync();
        EXPECT_FALSE(retried == failed) << c.name;
        EXPECT_TRUE(retried.IsCompletedSuccessfully()) << c.name;
        EXPECT_EQ(Calls(IdentityOperation::CheckDependencies), checks + 1) << c.name;
    }
    Advance(0.25);
    // The replaced faults were seen: nothing is reported as unobserved.
    EXPECT_EQ(capture.Count(LogLevel::Error, "Unobserved"), 0);
}

// A missing service is reported through the returned task and not thrown by the call. Installing
// one afterwards is enough for the next call to succeed.
TEST_F(FirebaseBootstrapTest, WithoutAnIdentityServiceTheStartUpFailsUntilOneIsInstalled) {
    FirebaseBootstrap::Install(nullptr);
    tasks::Task<FirebaseApp> failed = FirebaseBootstrap::EnsureInitializedAsync();
    EXPECT_EQ(Failure(failed), "InvalidOperationException: No identity service is installed.");
    FirebaseBootstrap::Install(identity);
    EXPECT_TRUE(FirebaseBootstrap::EnsureInitializedAsync().IsCompletedSuccessfully());
}

}  // namespace
}  // namespace hs::authtest
