/*
 * Checks what ends a pending task and frees its coroutine frame when its scheduler, the last copy
 * of its source or the last reference to it goes away, and which faults are logged along the way.
 * Small coroutines start at once and stay suspended; counters passed by pointer then show whether
 * their locals were destroyed (live) and whether they got past their await (resumed). Completing a
 * task only queues its awaiters, so an outcome shows after a frame on the awaiter's own scheduler,
 * while destroying a scheduler cancels its tasks on the spot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using namespace std::chrono_literals;
using testing::FakeFrames;

// Counts live instances, to show that a frame's locals were destroyed.
struct Tracked {
    explicit Tracked(int* live) : live_(live) { ++*live_; }
    ~Tracked() { --*live_; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    int* live_;
};

// The task is taken by value so that the suspended frame keeps its own copy, while the two
// counters must outlive the frame. If the awaited task is cancelled, co_await throws: the
// increment is skipped and unwinding destroys tracked.
Task<void> Holds(Task<void> awaited, int* live, int* resumed) {
    Tracked tracked(live);
    co_await awaited;
    ++*resumed;
}

// The source lives in the frame that waits on it, so no outside code can end this task. Only the
// scheduler's destruction can break the cycle.
Task<void> AwaitsItsOwnSource(int* live, int* resumed) {
    TaskCompletionSource<void> own;
    Tracked tracked(live);
    co_await own.Task();
    ++*resumed;
}

// Tracked is built before the gate is asked for, so a caller still queued at the gate counts as
// live too. The releaser is a local of the frame, so destroying the frame gives the turn back.
Task<void> HoldsTheGate(AsyncGate* gate, Task<void> leave, int* live, int* resumed) {
    Tracked tracked(live);
    AsyncGate::Releaser entry = co_await gate->WaitAsync();
    co_await leave;
    ++*resumed;
}

TEST(Lifetime, ADestroyedWorldFreesEveryPendingTaskWithoutRunningIt) {
    int live = 0;
    int resumed = 0;
    TaskCompletionSource<void> outside;  // outlives the World and is never completed
    TaskCompletionSource<void> completedLater;
    std::vector<Task<void>> tasks;
    AsyncGate gate;
    {
        FakeFrames frames;
        CancellationTokenSource timeoutSource;
        timeoutSource.CancelAfter(10s);
        tasks.push_back(Holds(Delay(1000), &live, &resumed));
        tasks.push_back(Holds(DelayScaled(1.0, timeoutSource.Token()), &live, &resumed));
        tasks.push_back(Holds(NextFrame(), &live, &resumed));
        tasks.push_back(Holds(outside.Task(), &live, &resumed));
        tasks.push_back(Holds(tasks[0], &live, &resumed));  // a chain
        tasks.push_back(AwaitsItsOwnSource(&live, &resumed));  // a cycle
        // Takes the gate's single turn and keeps it, since outside never ends while the scheduler
        // lives. The next call therefore stays queued at the gate, which covers both the holder
        // and the waiter.
        tasks.push_back(HoldsTheGate(&gate, outside.Task(), &live, &resumed));
        tasks.push_back(HoldsTheGate(&gate, outside.Task(), &live, &resumed));
        tasks.push_back(WithTimeout(Task<void>(outside.Task()), 5s, "op"));
        // Completed, its continuation queued but not run yet.
        tasks.push_back(Holds(completedLater.Task(), &live, &resumed));
        completedLater.SetResult();
        frames.scheduler().Post([&] { ++resumed; });
        // Six tasks from Holds, one from AwaitsItsOwnSource and two from HoldsTheGate make 9. The
        // WithTimeout task has no Tracked and is checked only through its status below.
        EXPECT_EQ(live, 9);
        frames.DestroyScheduler();
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(resumed, 0);
    // The holder's turn came back, and it was not lost to the queued waiter, which was destroyed
    // as well.
    EXPECT_EQ(gate.CurrentCount(), 1);
    for (const auto& t : tasks) EXPECT_TRUE(t.IsCanceled());
    outside.SetResult();  // nothing left to resume
    EXPECT_EQ(resumed, 0);
}

TEST(Lifetime, ASourceDroppedBeforeItEndedCancelsItsTask) {
    FakeFrames frames;
    int live = 0, resumed = 0;
    std::optional<TaskCompletionSource<void>> source{std::in_place};
    TaskCompletionSource<void> copy = *source;
    Task<void> waiter = Holds(source->Task(), &live, &resumed);
    source.reset();
    frames.Frame();
    EXPECT_FALSE(waiter.IsCompleted()) << "a copy can still end it";
    // Assigning over the last copy releases the old source, and that is what cancels the task. The
    // awaiter is only queued by this, so its locals live until the next frame.
    copy = TaskCompletionSource<void>();
    EXPECT_EQ(live, 1) << "the awaiter resumes in the continuation phase";
    frames.Frame();
    EXPECT_TRUE(waiter.IsCanceled());
    EXPECT_EQ(live, 0);
    EXPECT_EQ(resumed, 0);
}

// co_await binds tighter than +, so the 1 is added to the awaited value. If the awaited task is
// cancelled, the exception leaves before the addition and this task ends cancelled too.
Task<int> PlusOne(Task<int> awaited) { co_return co_await awaited + 1; }

// Sources kept by value in a vector are copied as it grows and assigned
// over as it erases: every copy stays a working producer, and a source
// erased with no copy left cancels its task.
TEST(Lifetime, SourcesHeldByValueInAVectorSurviveItsGrowthAndErasure) {
    FakeFrames frames;
    struct Request {
        int id;
        TaskCompletionSource<int> answer;
    };
    std::vector<Request> requests;
    std::vector<Task<int>> awaiters;
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 40; ++i) {
        requests.push_back({i, {}});
        tasks.push_back(requests.back().answer.Task());
        awaiters.push_back(PlusOne(tasks.back()));
    }
    frames.Frame();
    // Erasing index 3 assigns each later request one place down, so the source with id 3 is
    // overwritten and no copy of it remains. The ids move with their sources: request 4 now sits
    // at index 3 but still answers tasks[4] with 40, and its awaiter gets 41.
    requests.erase(requests.begin() + 3);
    for (auto& r : requests) r.answer.SetResult(r.id * 10);
    frames.Frame();
    EXPECT_TRUE(tasks[3].IsCanceled());
    EXPECT_TRUE(awaiters[3].IsCanceled());
    for (int i : {0, 4, 39}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tasks[i].Result(), i * 10);
        EXPECT_EQ(awaiters[i].Result(), i * 10 + 1);
    }
    requests.clear();
    EXPECT_TRUE(tasks[39].IsCompletedSuccessfully()) << "dropping ended sources changes nothing";
}

// A World's coroutine always resumes in its own World, whoever completes
// what it awaits.
Task<void> RecordScheduler(Task<void> awaited, Scheduler** resumedIn) {
    co_await awaited;
    *resumedIn = Scheduler::Current();
}

TEST(Lifetime, ACoroutineResumesInTheWorldItStartedIn) {
    ManualClock clock;
    Scheduler a(clock), b(clock);
    TaskCompletionSource<void> source;
    Scheduler* resumedIn = nullptr;
    Task<void> inA;
    {
        Scheduler::Scope scope(a);
        inA = RecordScheduler(source.Task(), &resumedIn);
    }
    {
        Scheduler::Scope scope(b);
        source.SetResult();
        // The source ended while b was current, yet b has nothing to run: the continuation belongs
        // to a, the scheduler that was current when the coroutine started.
        b.RunFrame();
    }
    EXPECT_EQ(resumedIn, nullptr);
    {
        Scheduler::Scope scope(a);
        a.RunFrame();
    }
    EXPECT_EQ(resumedIn, &a);
}

TEST(Lifetime, AnAwaiterOfATaskWhoseWorldIsGoneIsCancelledInItsOwnWorld) {
    ManualClock clock;
    std::optional<Scheduler> a(std::in_place, clock);
    Scheduler b(clock);
    int live = 0, resumed = 0;
    Task<void> inB;
    {
        Scheduler::Scope scope(*a);
        Task<void> inA = NextFrame();
        Scheduler::Scope scopeB(b);
        // The innermost scope wins, so both Holds coroutines belong to b although the task they
        // wait for belongs to a.
        inB = Holds(Holds(inA, &live, &resumed), &live, &resumed);
    }
    EXPECT_EQ(live, 2);
    a.reset();
    // Destroying a cancels its task but must not touch frames owned by b. They stay alive until b
    // runs its own phase, where one frame unwinds the inner and then the outer coroutine.
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(inB.IsCompleted());
    Scheduler::Scope scope(b);
    b.RunFrame();
    EXPECT_TRUE(inB.IsCanceled());
    EXPECT_EQ(live, 0);
    EXPECT_EQ(resumed, 0);
}

Task<void> FailsAfter(Task<void> trigger, std::exception_ptr error) {
    co_await trigger;
    std::rethrow_exception(error);
}

TEST(Faults, AnUnobservedFaultIsLoggedOnceWhenTheTaskGoes) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    TaskCompletionSource<void> trigger;
    auto error = std::make_exception_ptr(TimeoutException("nobody looked"));
    std::optional<Task<void>> unobserved = FailsAfter(trigger.Task(), error);
    Task<void> observed = FailsAfter(trigger.Task(), error);
    Task<void> canceled = FailsAfter(trigger.Task(), std::make_exception_ptr(OperationCanceledException("stop")));
    trigger.SetResult();
    frames.Frame();
    EXPECT_TRUE(unobserved->IsFaulted());
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << "still referenced";
    // Reading the exception counts as observing the fault, so dropping this task logs nothing. The
    // cancelled task logs nothing either, which leaves exactly one line, from unobserved.
    observed.Exception();
    observed = {};
    canceled = {};
    unobserved.reset();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Unobserved task fault: TimeoutException: nobody looked"), 1);
}

TEST(Faults, FireAndForgetLogsAFaultWithItsContextAndNeverThrows) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    TaskCompletionSource<void> trigger;
    FireAndForget(FailsAfter(trigger.Task(), std::make_exception_ptr(InvalidOperationException("no runner"))),
                  "Leave room");
    FireAndForget(FailsAfter(trigger.Task(), std::make_exception_ptr(OperationCanceledException("stop"))),
                  "Cancelled work");
    FireAndForget(FromException(std::make_exception_ptr(ArgumentException("bad"))), "Already failed");
    // This task had failed before it was handed over, so its fault is logged inside the call, with
    // no frame run yet.
    EXPECT_EQ(capture.Count(LogLevel::Error, "Already failed: ArgumentException: bad"), 1);
    trigger.SetResult();
    EXPECT_NO_THROW(frames.Run(100));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Leave room: InvalidOperationException: no runner"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2) << "logged once each, cancellation not at all";
}

}  // namespace
}  // namespace hs::tasks
