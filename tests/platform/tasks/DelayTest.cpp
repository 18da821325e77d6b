#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using namespace std::chrono_literals;
using testing::FakeFrames;

TEST(Delay, EndsOnTheClockItWasAskedFor) {
    struct Case {
        const char* name;
        double timeScale;
        Task<void> (*start)();
        std::int64_t endsAfterMs;  // -1: never within the run
    };
    const Case cases[] = {
        {"milliseconds", 1.0, [] { return Delay(250); }, 250},
        {"chrono", 1.0, [] { return Delay(250ms); }, 250},
        {"seconds", 1.0, [] { return DelaySeconds(0.25); }, 250},
        {"real time ignores the time scale", 0.5, [] { return Delay(250); }, 250},
        {"scaled at half speed", 0.5, [] { return DelayScaled(0.25); }, 500},
        {"scaled while paused", 0.0, [] { return DelayScaled(0.25); }, -1},
    };
    for (const auto& c : cases) {
        FakeFrames frames;
        frames.timeScale = c.timeScale;
        Task<void> delay = c.start();
        std::int64_t elapsed = 0;
        while (!delay.IsCompleted() && elapsed < 2000) {
            frames.Frame(10);
            elapsed += 10;
        }
        EXPECT_EQ(delay.IsCompleted() ? elapsed : -1, c.endsAfterMs) << c.name;
    }
}

TEST(Delay, RejectsBadDurationsAndCompletesAZeroOne) {
    FakeFrames frames;
    EXPECT_THROW(Delay(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(DelaySeconds(std::nan("")), ArgumentOutOfRangeException);
    EXPECT_TRUE(Delay(0).IsCompletedSuccessfully());
}

Task<void> WaitAndRecord(std::chrono::microseconds delay, CancellationToken token, std::string* outcome) {
    try {
        co_await Delay(delay, token);
        *outcome = "elapsed";
    } catch (const OperationCanceledException& e) {
        *outcome = e.TypeName();
    }
}

TEST(Delay, CancellationBeforeAndDuringTheWait) {
    FakeFrames frames;
    CancellationTokenSource before;
    before.Cancel();
    EXPECT_TRUE(Delay(100, before.Token()).IsCanceled());

    CancellationTokenSource during;
    std::string outcome;
    Task<void> waiter = WaitAndRecord(1s, during.Token(), &outcome);
    frames.Run(500);
    during.Cancel();
    EXPECT_EQ(outcome, "") << "the awaiter resumes in the continuation phase";
    frames.Frame();
    EXPECT_EQ(outcome, "TaskCanceledException");
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());

    // A cancellation after the end changes nothing.
    CancellationTokenSource late;
    std::string lateOutcome;
    Task<void> lateWaiter = WaitAndRecord(100ms, late.Token(), &lateOutcome);
    frames.Run(100);
    late.Cancel();
    EXPECT_EQ(lateOutcome, "elapsed");
}

TEST(WhenAny, ReportsTheFirstToEndAndLeavesTheOthers) {
    FakeFrames frames;
    TaskCompletionSource<int> slow;
    Task<void> delay = Delay(100);
    Task<Task<void>> any = WhenAny(slow.Task(), delay);
    frames.Run(90);
    EXPECT_FALSE(any.IsCompleted());
    frames.Run(10);
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    EXPECT_TRUE(any.Result() == delay);
    EXPECT_FALSE(slow.Task().IsCompleted());

    // A faulted task wins like any other; WhenAny itself does not fault.
    TaskCompletionSource<int> failing;
    Task<Task<int>> first = WhenAny(std::vector<Task<int>>{failing.Task(), slow.Task()});
    failing.SetException(std::make_exception_ptr(TimeoutException("x")));
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(first.Result() == failing.Task());
    EXPECT_TRUE(first.Result().IsFaulted());
    first.Result().Exception();

    // Among tasks already ended, the first in order.
    Task<Task<void>> done = WhenAny(FromCanceled(), CompletedTask());
    EXPECT_TRUE(done.Result().IsCanceled());
    EXPECT_THROW(WhenAny(std::vector<Task<void>>{}), ArgumentException);
}

TEST(WhenAll, EndsWhenEveryTaskHasEnded) {
    FakeFrames frames;
    TaskCompletionSource<int> a, b;
    Task<std::vector<int>> both = WhenAll(std::vector<Task<int>>{a.Task(), b.Task()});
    b.SetResult(2);
    EXPECT_FALSE(both.IsCompleted());
    a.SetResult(1);
    EXPECT_EQ(both.Result(), (std::vector<int>{1, 2}));

    // The first fault in order wins over a cancellation; neither is logged twice.
    LogCapture capture(frames.logger);
    {
        TaskCompletionSource<void> canceled, faulted;
        Task<void> all = WhenAll(canceled.Task(), faulted.Task());
        canceled.SetCanceled();
        faulted.SetException(std::make_exception_ptr(InvalidOperationException("second")));
        EXPECT_EQ(ExceptionMessage(all.Exception()), "second");
        Task<void> onlyCanceled = WhenAll(canceled.Task(), CompletedTask());
        EXPECT_TRUE(onlyCanceled.IsCanceled());
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

Task<int> EndsWhen(Task<void> trigger, std::exception_ptr fault) {
    co_await trigger;
    if (fault) std::rethrow_exception(fault);
    co_return 7;
}

TEST(WithTimeout, TimesOutOnTheClockAndLeavesTheTaskRunning) {
    FakeFrames frames;
    TaskCompletionSource<void> trigger;
    Task<int> inner = EndsWhen(trigger.Task(), nullptr);
    Task<int> timed = WithTimeout(inner, 100ms, "Session lobby join");
    frames.Run(99);
    EXPECT_FALSE(timed.IsCompleted());
    frames.Frame(1);
    ASSERT_TRUE(timed.IsFaulted());
    EXPECT_EQ(ExceptionTypeName(timed.Exception()), "TimeoutException");
    EXPECT_EQ(ExceptionMessage(timed.Exception()), "Session lobby join timed out.");

    EXPECT_FALSE(inner.IsCompleted()) << "the loser is not cancelled";
    trigger.SetResult();
    frames.Frame();
    EXPECT_EQ(inner.Result(), 7);
}

TEST(WithTimeout, TheLosersLaterFaultIsLoggedOnce) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    TaskCompletionSource<void> trigger;
    Task<int> timed = WithTimeoutMessage(
        EndsWhen(trigger.Task(), std::make_exception_ptr(InvalidOperationException("late failure"))), 1s,
        "Sign-in timed out after 1 seconds.");
    frames.Run(1000);
    EXPECT_EQ(ExceptionMessage(timed.Exception()), "Sign-in timed out after 1 seconds.");
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    trigger.SetResult();
    frames.Run(100);
    EXPECT_EQ(capture.Count(LogLevel::Error, "InvalidOperationException: late failure"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST(WithTimeout, AnEarlyEndPassesThroughAndStopsTheTimer) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    TaskCompletionSource<void> trigger;
    Task<int> ok = WithTimeout(EndsWhen(trigger.Task(), nullptr), 1s, "op");
    trigger.SetResult();
    frames.Frame();
    EXPECT_EQ(ok.Result(), 7);

    TaskCompletionSource<void> failTrigger;
    Task<int> failed =
        WithTimeout(EndsWhen(failTrigger.Task(), std::make_exception_ptr(ArgumentException("bad", "x"))), 1s, "op");
    failTrigger.SetResult();
    frames.Frame();
    EXPECT_EQ(ExceptionTypeName(failed.Exception()), "ArgumentException");

    TaskCompletionSource<void> canceled;
    Task<void> cancel = WithTimeout(Task<void>(canceled.Task()), 1s, "op");
    canceled.SetCanceled();
    frames.Frame();
    EXPECT_TRUE(cancel.IsCanceled());

    frames.Run(2000);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace hs::tasks
