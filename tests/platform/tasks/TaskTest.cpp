/*
 * Pins down how tasks start, end and pass on their outcome, and how the scheduler runs whatever
 * waits for them. A coroutine runs inside the call until it first waits for something unfinished;
 * when that ends, the rest is queued for the continuation phase, which a fake frame runs after
 * advancing the clock. Tests therefore complete a source, check that nothing has moved yet, run a
 * frame and then look. A whole chain of awaits settles in one frame, because work queued during
 * the phase still runs in it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using testing::FakeFrames;

Task<void> SetThenWait(int* value) {
    *value = 1;
    co_await NextFrame();
    *value = 2;
}

TEST(Task, StartsEagerlyAndRunsToItsFirstSuspension) {
    FakeFrames frames;
    int value = 0;
    Task<void> task = SetThenWait(&value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(task.Status(), TaskStatus::Running);
    frames.Frame();
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

Task<int> Doubled(Task<int> input) {
    int v = co_await input;
    co_return v * 2;
}

Task<void> RecordResult(Task<int> shared, std::vector<std::string>* log, std::string name) {
    int v = co_await shared;
    log->push_back(name + "=" + std::to_string(v));
}

TEST(Task, OneTaskServesAwaitersBeforeAndAfterItEnds) {
    FakeFrames frames;
    TaskCompletionSource<int> source;
    // Both recorders below wait on this one task, not on the source. The single frame first
    // resumes Doubled, which ends with 42, and then the two recorders in the order they began
    // waiting.
    Task<int> shared = Doubled(source.Task());
    std::vector<std::string> log;
    Task<void> first = RecordResult(shared, &log, "first");
    Task<void> second = RecordResult(shared, &log, "second");
    source.SetResult(21);
    frames.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first=42", "second=42"}));

    // Awaiting an ended task resumes at once, inside the call.
    Task<void> third = RecordResult(shared, &log, "third");
    EXPECT_TRUE(third.IsCompletedSuccessfully());
    EXPECT_EQ(log.back(), "third=42");
    EXPECT_TRUE(first.IsCompletedSuccessfully() && second.IsCompletedSuccessfully());
}

Task<void> CopyStateAfter(Task<void> signal, const int* state, int* seen) {
    co_await signal;
    *seen = *state;
}

TEST(Task, ContinuationsNeverRunInsideTheCompletingCall) {
    FakeFrames frames;
    TaskCompletionSource<void> source;
    int state = 0;
    int seen = -1;
    Task<void> waiter = CopyStateAfter(source.Task(), &state, &seen);
    // Ends the task but only queues the waiter. Were the waiter resumed here, it would copy state
    // while it is still 0, before the caller has finished its own work.
    source.SetResult();
    EXPECT_EQ(seen, -1) << "continuation ran inside SetResult";
    state = 1;  // the completing caller's clean-up, which the continuation must see
    frames.Frame();
    EXPECT_EQ(seen, 1);
}

Task<void> Append(Task<void> signal, std::vector<char>* order, char name) {
    co_await signal;
    order->push_back(name);
}

TEST(Task, ContinuationsRunInCompletionOrder) {
    FakeFrames frames;
    TaskCompletionSource<void> a, b, c;
    std::vector<char> order;
    auto ta = Append(a.Task(), &order, 'a');
    auto tb = Append(b.Task(), &order, 'b');
    auto tc = Append(c.Task(), &order, 'c');
    // The order of completion differs from the order of registration (a, b, c), so the result c,
    // a, b can only come from the former.
    c.SetResult();
    a.SetResult();
    b.SetResult();
    frames.Frame();
    EXPECT_EQ(order, (std::vector<char>{'c', 'a', 'b'}));
}

Task<int> Throws(std::exception_ptr error) {
    // Waits one frame first, so that the awaiters up the chain are already suspended when the
    // error is thrown. The error then has to travel through their continuations and not through
    // the starting call.
    co_await NextFrame();
    std::rethrow_exception(error);
    co_return 0;
}

Task<int> PassesOn(Task<int> inner) {
    int v = co_await inner;
    co_return v;
}

TEST(Task, FaultsKeepTheirTypeThroughAnAwaitChain) {
    struct Case {
        std::exception_ptr error;
        const char* typeName;
        TaskStatus status;
    };
    // The expected name is what ExceptionTypeName reports: the project's exceptions keep their own
    // names, while a plain std::runtime_error appears as std::exception. The two cancellation
    // types end a task as Canceled, the others as Faulted.
    const Case cases[] = {
        {std::make_exception_ptr(ObjectDisposedException("RunnerLifecycle")), "ObjectDisposedException",
         TaskStatus::Faulted},
        {std::make_exception_ptr(TimeoutException("Join timed out.")), "TimeoutException", TaskStatus::Faulted},
        {std::make_exception_ptr(ArgumentNullException("token")), "ArgumentNullException", TaskStatus::Faulted},
        {std::make_exception_ptr(std::runtime_error("boom")), "std::exception", TaskStatus::Faulted},
        // Cancellation is not failure, at every level of the chain.
        {std::make_exception_ptr(OperationCanceledException("stop")), "OperationCanceledException",
         TaskStatus::Canceled},
        {std::make_exception_ptr(TaskCanceledException("stop")), "TaskCanceledException", TaskStatus::Canceled},
    };
    for (const auto& c : cases) {
        FakeFrames frames;
        LogCapture capture(frames.logger);
        Task<int> inner = Throws(c.error);
        // Two levels above inner, so both the status and the exception type must survive being
        // rethrown by each co_await. One frame is enough for all three tasks to end.
        Task<int> outer = PassesOn(PassesOn(inner));
        frames.Frame();
        EXPECT_EQ(inner.Status(), c.status) << c.typeName;
        EXPECT_EQ(outer.Status(), c.status) << c.typeName;
        EXPECT_EQ(outer.IsFaulted(), c.status == TaskStatus::Faulted);
        EXPECT_EQ(outer.IsCanceled(), c.status == TaskStatus::Canceled);
        EXPECT_TRUE(outer.IsCompleted());
        EXPECT_FALSE(outer.IsCompletedSuccessfully());
        if (c.status == TaskStatus::Faulted) {
            EXPECT_EQ(ExceptionTypeName(outer.Exception()), c.typeName);
            EXPECT_EQ(ExceptionMessage(outer.Exception()), ExceptionMessage(c.error));
        } else {
            // A cancelled task exposes no exception here, although Result() below still throws one
            // of the original type. Code that must tell cancellation from success has to check the
            // status, not just look for a null exception.
            EXPECT_EQ(outer.Exception(), nullptr);
        }
        std::exception_ptr thrown;
        try {
            outer.Result();
        } catch (...) {
            thrown = std::current_exception();
        }
        EXPECT_EQ(ExceptionTypeName(thrown), c.typeName);
        EXPECT_EQ(inner.Exception() == nullptr, c.status == TaskStatus::Canceled);
    }
}

// Catches through the base type, so a TaskCanceledException is caught as well. Since the exception
// is handled here, this task itself ends successfully, not cancelled.
Task<void> AwaitCanceled(Task<void> task, std::string* caught) {
    try {
        co_await task;
    } catch (const OperationCanceledException& e) {
        *caught = e.TypeName();
    }
}

TEST(TaskCompletionSource, EndsOnceAndRejectsASecondEnd) {
    FakeFrames frames;
    TaskCompletionSource<int> source;
    // Asking an unfinished task for its result throws at once; it does not block until a value
    // arrives.
    EXPECT_THROW(source.Task().Result(), InvalidOperationException);
    EXPECT_TRUE(source.TrySetResult(1));
    // Once the task has ended, the Try calls return false and the plain Set calls throw. Neither
    // changes the outcome, so the result stays 1.
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_THROW(source.SetResult(3), InvalidOperationException);
    EXPECT_THROW(source.SetException(std::make_exception_ptr(TimeoutException("x"))), InvalidOperationException);
    EXPECT_EQ(source.Task().Result(), 1);

    // A cancelled source's awaiters catch it as OperationCanceledException.
    TaskCompletionSource<void> canceled;
    std::string caught;
    Task<void> waiter = AwaitCanceled(canceled.Task(), &caught);
    canceled.SetCanceled();
    EXPECT_TRUE(canceled.Task().IsCanceled());
    frames.Frame();
    EXPECT_EQ(caught, "TaskCanceledException");
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());
}

TEST(Task, ReadyMadeTasksNeedNoScheduler) {
    EXPECT_TRUE(CompletedTask().IsCompletedSuccessfully());
    EXPECT_EQ(FromResult(std::string("x")).Result(), "x");
    EXPECT_TRUE(FromCanceled().IsCanceled());
    Task<void> faulted = FromException(std::make_exception_ptr(TimeoutException("t")));
    EXPECT_EQ(ExceptionTypeName(faulted.Exception()), "TimeoutException");
    // A default-constructed Task refers to no task at all, so even asking for its status throws.
    EXPECT_THROW(Task<int>().IsCompleted(), InvalidOperationException);
}

TEST(Task, WithoutACurrentSchedulerFailsClearly) {
    int value = 0;
    try {
        // The exception comes out of the call itself and is not stored in a task. It is thrown
        // before the body runs, which is why value is still 0 afterwards.
        SetThenWait(&value);
        FAIL() << "no exception";
    } catch (const InvalidOperationException& e) {
        EXPECT_NE(e.Message().find("scheduler"), std::string::npos);
    }
    EXPECT_EQ(value, 0);
    EXPECT_THROW(Delay(10), InvalidOperationException);
    EXPECT_THROW(NextFrame(), InvalidOperationException);
    // The task has already ended, but its callback would still have to be posted, and without a
    // current scheduler there is nowhere to post it.
    EXPECT_THROW(CompletedTask().OnCompleted([] {}), InvalidOperationException);
}

// What an engine coroutine does to wait for a task: poll or be called back.
TEST(Task, CodeOutsideCoroutinesCanWaitForATask) {
    FakeFrames frames;
    TaskCompletionSource<int> source;
    Task<int> task = Doubled(source.Task());
    int calls = 0;
    // The callback captures locals by reference, so they must still exist when the frame runs it.
    // By then the task has ended and Result() gives 5 * 2 = 10.
    task.OnCompleted([&] {
        ++calls;
        EXPECT_EQ(task.Result(), 10);
    });
    source.SetResult(5);
    EXPECT_EQ(calls, 0);
    frames.Frame();
    EXPECT_EQ(calls, 1);
    // Registered after the end: still posted, not run inline.
    task.OnCompleted([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    frames.Frame();
    EXPECT_EQ(calls, 2);
}

Task<void> CountFrames(int* count, int limit) {
    for (int i = 0; i < limit; ++i) {
        // After resuming, the loop asks for the next frame while the phase is still running. That
        // wait must not be met by the same phase, or one frame would count all the way to limit.
        co_await NextFrame();
        ++*count;
    }
}

TEST(Scheduler, NextFrameWaitsForTheNextFramesPhase) {
    FakeFrames frames;
    int count = 0;
    Task<void> loop = CountFrames(&count, 1000);
    for (int frame = 1; frame <= 3; ++frame) {
        frames.Frame();
        EXPECT_EQ(count, frame);
    }

    // Asked for during a frame's update, before its continuation phase: not
    // that phase, the next frame's.
    frames.scheduler().SetScaledTime(1.0);
    // The frame is split by hand here: the time is set, the task is requested, and only then does
    // the phase run. Frame() does these steps in one call and leaves no room for code between
    // them.
    Task<void> next = NextFrame();
    frames.scheduler().RunFrame();
    EXPECT_FALSE(next.IsCompleted());
    frames.Frame();
    EXPECT_TRUE(next.IsCompleted());
}

TEST(Scheduler, WorkQueuedDuringThePhaseRunsInItUpToABound) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    std::vector<int> order;
    frames.scheduler().Post([&] {
        order.push_back(1);
        // Posted while the phase runs, so it goes behind the work already waiting: 2 runs before
        // 3, and both still run in this frame.
        frames.scheduler().Post([&] { order.push_back(3); });
    });
    frames.scheduler().Post([&] { order.push_back(2); });
    frames.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    int runs = 0;
    // The lambda refers to itself by reference, so again must outlive every frame that runs it.
    // Each run posts one more copy, so the queue never empties on its own.
    std::function<void()> again = [&] {
        ++runs;
        frames.scheduler().Post(again);
    };
    frames.scheduler().Post(again);
    frames.Frame();  // returns although the work never stops queueing itself
    // The phase allows more than 1000 runs before it stops, then warns once and keeps the rest.
    // The next frame carries on from there, so the cut-off work is delayed and not lost.
    EXPECT_GT(runs, 1000);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "left for the next frame"), 1);
    int afterFirst = runs;
    frames.Frame();
    EXPECT_GT(runs, afterFirst);
}

TEST(Scheduler, AThrowingContinuationIsLoggedAndTheOthersRun) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    bool ran = false;
    // Posted ahead of the other callback, so ran can only become true if the phase carries on
    // after the throw.
    frames.scheduler().Post([] { throw InvalidOperationException("broken hook"); });
    frames.scheduler().Post([&] { ran = true; });
    frames.Frame();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(capture.Contains("InvalidOperationException: broken hook"));
}

}  // namespace
}  // namespace hs::tasks
