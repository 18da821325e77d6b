#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using testing::FakeFrames;

TEST(Cancellation, CallbacksRunOnceInsideCancelUnlessDisposed) {
    CancellationTokenSource source;
    CancellationToken token = source.Token();
    std::vector<int> calls;
    auto kept = token.Register([&] { calls.push_back(1); });
    auto disposed = token.Register([&] { calls.push_back(2); });
    auto third = token.Register([&] { calls.push_back(3); });
    disposed.Dispose();
    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());

    source.Cancel();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    source.Cancel();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(token.IsCancellationRequested());
    try {
        token.ThrowIfCancellationRequested();
        FAIL();
    } catch (const OperationCanceledException& e) {
        EXPECT_EQ(e.TypeName(), "OperationCanceledException");
    }
    // Registering on a cancelled token runs the callback at once.
    auto late = token.Register([&] { calls.push_back(4); });
    EXPECT_EQ(calls.back(), 4);
}

TEST(Cancellation, ARegistrationDestroyedBeforeCancelNeverRuns) {
    CancellationTokenSource source;
    bool ran = false;
    {
        auto scoped = source.Token().Register([&] { ran = true; });
    }
    source.Cancel();
    EXPECT_FALSE(ran);
}

TEST(Cancellation, ATokenOutlivesItsSource) {
    CancellationToken never;
    CancellationToken canceled;
    {
        CancellationTokenSource a;
        never = a.Token();
        CancellationTokenSource b;
        canceled = b.Token();
        b.Cancel();
    }
    EXPECT_TRUE(never.CanBeCanceled());
    EXPECT_FALSE(never.IsCancellationRequested());
    auto registration = never.Register([] {});
    registration.Dispose();
    EXPECT_TRUE(canceled.IsCancellationRequested());
    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
    EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
}

TEST(Cancellation, ALinkedSourceFollowsItsParentsOnly) {
    CancellationTokenSource parentA, parentB;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource({parentA.Token(), parentB.Token()});
    auto other = CancellationTokenSource::CreateLinkedTokenSource({parentB.Token()});
    other.Cancel();
    EXPECT_FALSE(parentB.IsCancellationRequested());
    EXPECT_FALSE(linked.IsCancellationRequested());
    parentA.Cancel();
    EXPECT_TRUE(linked.Token().IsCancellationRequested());

    CancellationTokenSource done;
    done.Cancel();
    EXPECT_TRUE(CancellationTokenSource::CreateLinkedTokenSource({done.Token()}).IsCancellationRequested());

    // The linked token still follows its parent after the linked source is released.
    CancellationTokenSource parent;
    CancellationToken token = CancellationTokenSource::CreateLinkedTokenSource({parent.Token()}).Token();
    parent.Cancel();
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST(Cancellation, CancelAfterUsesTheWorldsClock) {
    EXPECT_THROW(CancellationTokenSource().CancelAfter(10), InvalidOperationException);
    FakeFrames frames;
    CancellationTokenSource source;
    source.CancelAfter(500);
    source.CancelAfter(200);  // replaces the first
    frames.Run(190);
    EXPECT_FALSE(source.IsCancellationRequested());
    frames.Run(10);
    EXPECT_TRUE(source.IsCancellationRequested());

    // A pending CancelAfter still reaches the tokens of a released source.
    std::optional<CancellationTokenSource> released{std::in_place};
    released->CancelAfter(100);
    CancellationToken token = released->Token();
    released.reset();
    frames.Run(100);
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST(Cancellation, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    CancellationTokenSource source;
    bool second = false;
    auto a = source.Token().Register([] { throw InvalidOperationException("callback broke"); });
    auto b = source.Token().Register([&] { second = true; });
    source.Cancel();
    EXPECT_TRUE(second);
    EXPECT_TRUE(capture.Contains("callback broke"));
}

}  // namespace
}  // namespace hs::tasks
