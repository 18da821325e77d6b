/*
 * Checks how an event calls two groups of listeners: persistent ones, which stand for scene
 * wiring, and runtime ones, which can be removed. Invoke works through the listeners present when
 * it starts, so a listener may change or even destroy the event while it runs. Listeners append to
 * a local list or counter, and the tests compare that with the expected calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneEvent.h"

namespace hs::engine {
namespace {

TEST(SceneEvent, PersistentListenersRunBeforeRuntimeOnesInOrder) {
    SceneEvent<int, const std::string&> event;
    std::vector<std::string> calls;
    auto record = [&](std::string tag) {
        // The tag is copied because record has returned by the time the listener runs; calls
        // outlives the event's use and can be held by reference.
        return [&calls, tag](int n, const std::string& s) { calls.push_back(tag + std::to_string(n) + s); };
    };
    event.AddListener(record("r1:"));
    event.AddPersistentListener(record("p1:"));
    event.AddListener(record("r2:"));
    event.AddPersistentListener(record("p2:"));
    event.Invoke(3, "x");
    // Order of adding counts only within a group: r1 was added first but runs third.
    EXPECT_EQ(calls, (std::vector<std::string>{"p1:3x", "p2:3x", "r1:3x", "r2:3x"}));
    EXPECT_EQ(event.GetPersistentEventCount(), 2);
    EXPECT_EQ(event.GetRuntimeListenerCount(), 2);
}

TEST(SceneEvent, RemoveByIdAndRemoveAllLeaveTheSceneWiring) {
    SceneEvent<> event;
    std::vector<int> calls;
    ListenerId p = event.AddPersistentListener([&] { calls.push_back(0); });
    ListenerId a = event.AddListener([&] { calls.push_back(1); });
    event.AddListener([&] { calls.push_back(2); });
    EXPECT_TRUE(event.RemoveListener(a));
    // An id works once; removing it again returns false and changes nothing.
    EXPECT_FALSE(event.RemoveListener(a));
    EXPECT_FALSE(event.RemoveListener(p));  // scene wiring is not a run-time listener
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));

    event.RemoveAllListeners();
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{0}));
    EXPECT_EQ(event.GetPersistentEventCount(), 1);
    EXPECT_EQ(event.GetRuntimeListenerCount(), 0);

    EXPECT_THROW(event.AddListener(nullptr), ArgumentNullException);
}

TEST(SceneEvent, ChangesDuringInvokeTakeEffectFromTheNextInvoke) {
    SceneEvent<> event;
    std::vector<std::string> calls;
    // Captured by reference and filled in after the first listener is added, but before Invoke
    // reads it.
    ListenerId second;
    event.AddListener([&] {
        calls.push_back("first");
        event.RemoveListener(second);
        event.AddListener([&] { calls.push_back("added"); });
    });
    second = event.AddListener([&] { calls.push_back("second"); });
    event.Invoke();
    // The removed listener still gets this call, and the one just added does not.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    event.Invoke();
    // The first listener adds another "added" on this pass too, which would wait for a third
    // Invoke.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(SceneEvent, AListenerMayDestroyTheEventItRunsFrom) {
    auto event = std::make_unique<SceneEvent<>>();
    int later = 0;
    // Frees the event while its Invoke is still running. The next listener must run all the same,
    // and it touches only the local counter.
    event->AddListener([&] { event.reset(); });
    event->AddListener([&] { ++later; });
    event->Invoke();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(later, 1);
}

TEST(SceneEvent, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    LogCapture capture;
    SceneEvent<int> event;
    int sum = 0;
    // One throws the platform's own exception type and one a standard type, from different groups;
    // neither may stop the summing listener.
    event.AddPersistentListener([](int) { throw InvalidOperationException("bad wiring"); });
    event.AddListener([](int) { throw std::runtime_error("boom"); });
    event.AddListener([&](int n) { sum += n; });
    event.Invoke(4);
    EXPECT_EQ(sum, 4);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "InvalidOperationException: bad wiring"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "boom"), 1);
}

}  // namespace
}  // namespace hs::engine
