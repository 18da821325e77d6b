#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/tasks/TaskCompletionSource.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

class Host : public Behaviour {};

// A lambda written inside a co_await statement is destroyed twice by g++ 12,
// so the waits refuse a temporary one that owns what it captured; plain
// captures, named lambdas and functions still build a wait.
TEST(CoroutineWaitPredicate, ATemporaryLambdaOwningItsCapturesIsRefused) {
    tasks::Task<void> task;
    std::string name;
    int number = 0;
    auto owningTask = [task] { return task.IsCompleted(); };
    auto owningName = [name] { return name.empty(); };
    auto byReference = [&task] { return task.IsCompleted(); };
    auto plain = [number] { return number > 0; };
    using OwningTask = decltype(owningTask);
    using OwningName = decltype(owningName);

    static_assert(!std::is_constructible_v<WaitUntil, OwningTask>);
    static_assert(!std::is_constructible_v<WaitUntil, OwningName>);
    static_assert(!std::is_constructible_v<WaitWhile, OwningTask>);
    static_assert(!std::is_constructible_v<WaitWhile, OwningName>);

    static_assert(std::is_constructible_v<WaitUntil, OwningTask&>, "a named lambda");
    static_assert(std::is_constructible_v<WaitWhile, const OwningName&>, "a named lambda");
    static_assert(std::is_constructible_v<WaitUntil, decltype(byReference)>);
    static_assert(std::is_constructible_v<WaitWhile, decltype(plain)>);
    static_assert(std::is_constructible_v<WaitUntil, std::function<bool()>>);
    static_assert(std::is_constructible_v<WaitUntil, bool (*)()>);
    SUCCEED();
}

// Each routine waits for `task` (a copy, in its frame) in one of the safe
// ways, then says whether it saw it completed.
using TaskWaiter = Coroutine (*)(tasks::Task<void>, std::vector<std::string>*);

Coroutine NamedOwningLambda(tasks::Task<void> task, std::vector<std::string>* steps) {
    auto completed = [task] { return task.IsCompleted(); };
    co_await WaitUntil(completed);
    steps->push_back(task.IsCompletedSuccessfully() ? "done" : "not done");
}

Coroutine LambdaByReference(tasks::Task<void> task, std::vector<std::string>* steps) {
    co_await WaitUntil([&task] { return task.IsCompleted(); });
    steps->push_back(task.IsCompletedSuccessfully() ? "done" : "not done");
}

Coroutine NamedWhileLambda(tasks::Task<void> task, std::vector<std::string>* steps) {
    auto running = [task] { return !task.IsCompleted(); };
    co_await WaitWhile(running);
    steps->push_back(task.IsCompletedSuccessfully() ? "done" : "not done");
}

Coroutine TheTaskItself(tasks::Task<void> task, std::vector<std::string>* steps) {
    co_await task;
    steps->push_back(task.IsCompletedSuccessfully() ? "done" : "not done");
}

Coroutine AnotherRoutine(tasks::Task<void> task, std::vector<std::string>* steps) {
    struct Waiter {
        static Coroutine Run(tasks::Task<void> t) {
            while (!t.IsCompleted()) co_yield nullptr;
        }
    };
    CoroutineHandle inner = World::Current().CreateGameObject("inner")->AddComponent<Host>()->StartCoroutine(
        Waiter::Run(task));
    co_await inner;
    steps->push_back(task.IsCompletedSuccessfully() ? "done" : "not done");
}

struct WaiterCase {
    const char* name;
    TaskWaiter routine;
};

const WaiterCase kWaiters[] = {
    {"a named lambda owning a copy", NamedOwningLambda},
    {"a lambda capturing the local by reference", LambdaByReference},
    {"a named lambda for WaitWhile", NamedWhileLambda},
    {"the task itself", TheTaskItself},
    {"another routine's handle", AnotherRoutine},
};

class CoroutineLifetimeTest : public EngineTest {
protected:
    // Starts the routine on the source's task and lets it wait a frame.
    CoroutineHandle StartWaiting(TaskWaiter routine, tasks::TaskCompletionSource<void>& source) {
        steps.clear();
        CoroutineHandle handle = host->StartCoroutine(routine(source.Task(), &steps));
        Frame();
        return handle;
    }

    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> steps;
};

// The source outlives the routine and is dropped after it: a copy of the
// task released once too often would free the state under it.
TEST_F(CoroutineLifetimeTest, ARoutineWaitingForATaskKeepsItsStateAlive) {
    for (const auto& c : kWaiters) {
        SCOPED_TRACE(c.name);
        tasks::TaskCompletionSource<void> source;
        CoroutineHandle handle = StartWaiting(c.routine, source);
        Frame();
        EXPECT_TRUE(steps.empty());
        source.SetResult();
        Frame();
        Frame();
        EXPECT_THAT(steps, ElementsAre("done"));
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(source.Task().IsCompletedSuccessfully());
    }
}

// A routine stopped while it waits has its frame destroyed; its predicate,
// which may point into that frame, is not asked again.
TEST_F(CoroutineLifetimeTest, AStoppedWaitIsNotPolledAfterItsFrameIsGone) {
    for (const auto& c : kWaiters) {
        SCOPED_TRACE(c.name);
        tasks::TaskCompletionSource<void> source;
        host->StopCoroutine(StartWaiting(c.routine, source));
        source.SetResult();
        Frame();
        Frame();
        EXPECT_TRUE(steps.empty());
        EXPECT_TRUE(source.Task().IsCompletedSuccessfully());
    }
}

}  // namespace
}  // namespace hs::engine::test
