#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using testing::FakeFrames;

// Takes the gate, records its entry, holds the gate until `leave` ends.
Task<void> Enter(AsyncGate* gate, std::vector<std::string>* log, std::string name, CancellationToken token,
                 Task<void> leave) {
    try {
        AsyncGate::Releaser entry = co_await gate->WaitAsync(token);
        log->push_back(name);
        co_await leave;
    } catch (const OperationCanceledException&) {
        log->push_back(name + " canceled");
    }
}

TEST(AsyncGate, LetsWaitersInOneAtATimeInOrder) {
    FakeFrames frames;
    AsyncGate gate;
    EXPECT_EQ(gate.CurrentCount(), 1);
    std::vector<std::string> log;
    TaskCompletionSource<void> leaveHolder, leave1, leave2, leave3;
    CancellationTokenSource cancel2;
    Task<void> holder = Enter(&gate, &log, "holder", {}, leaveHolder.Task());
    EXPECT_EQ(log, (std::vector<std::string>{"holder"})) << "a free gate is entered at once";
    EXPECT_EQ(gate.CurrentCount(), 0);
    Task<void> w1 = Enter(&gate, &log, "w1", {}, leave1.Task());
    Task<void> w2 = Enter(&gate, &log, "w2", cancel2.Token(), leave2.Task());
    Task<void> w3 = Enter(&gate, &log, "w3", {}, leave3.Task());

    cancel2.Cancel();
    frames.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"holder", "w2 canceled"}));

    leaveHolder.SetResult();
    frames.Frame();
    EXPECT_EQ(log.back(), "w1");
    EXPECT_EQ(gate.CurrentCount(), 0);
    // A waiter arriving now queues behind w3.
    TaskCompletionSource<void> leave4;
    Task<void> w4 = Enter(&gate, &log, "w4", {}, leave4.Task());
    leave1.SetResult();
    frames.Frame();
    EXPECT_EQ(log.back(), "w3");
    leave3.SetResult();
    frames.Frame();
    EXPECT_EQ(log.back(), "w4");
    leave4.SetResult();
    frames.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"holder", "w2 canceled", "w1", "w3", "w4"}));
    EXPECT_EQ(gate.CurrentCount(), 1);
    for (const auto* t : {&holder, &w1, &w2, &w3, &w4}) EXPECT_TRUE(t->IsCompletedSuccessfully());
}

Task<void> FailInside(AsyncGate* gate) {
    AsyncGate::Releaser entry = co_await gate->WaitAsync();
    throw InvalidOperationException("failed while holding the gate");
}

TEST(AsyncGate, IsGivenBackOnEveryPath) {
    FakeFrames frames;
    AsyncGate gate;
    Task<void> failed = FailInside(&gate);
    EXPECT_TRUE(failed.IsFaulted());
    failed.Exception();
    EXPECT_EQ(gate.CurrentCount(), 1);

    // A cancelled token is refused even when the gate is free.
    CancellationTokenSource canceled;
    canceled.Cancel();
    EXPECT_TRUE(gate.WaitAsync(canceled.Token()).IsCanceled());
    EXPECT_EQ(gate.CurrentCount(), 1);

    // An entry nobody awaits is given back when its task goes.
    Task<AsyncGate::Releaser> first = gate.WaitAsync();
    Task<AsyncGate::Releaser> second = gate.WaitAsync();
    EXPECT_FALSE(second.IsCompleted());
    first = {};
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    second.Result().Release();
    EXPECT_EQ(gate.CurrentCount(), 1);
}

}  // namespace
}  // namespace hs::tasks
