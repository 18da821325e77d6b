#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exception.h"
#include "platform/tasks/Tasks.h"
#include "tests/platform/tasks/FakeFrames.h"

namespace hs::tasks {
namespace {

using namespace std::chrono_literals;
using testing::FakeFrames;

// The flow shown in platform/tasks/README.md.
Task<std::string> JoinRoom(AsyncGate* gate, Task<std::string> join, CancellationToken token) {
    AsyncGate::Releaser turn = co_await gate->WaitAsync(token);
    std::string room = co_await WithTimeout(join, 20s, "Room join");
    co_await DelaySeconds(0.5, token);
    co_return room;
}

TEST(ExampleFlow, JoinsInTurnTimesOutAndLogsAForgottenFailure) {
    FakeFrames frames;
    LogCapture capture(frames.logger);
    AsyncGate gate;
    CancellationTokenSource cancel;
    TaskCompletionSource<std::string> firstJoin, secondJoin;

    Task<std::string> first = JoinRoom(&gate, firstJoin.Task(), cancel.Token());
    FireAndForget(JoinRoom(&gate, secondJoin.Task(), cancel.Token()), "Join room");

    frames.Run(19000, 100);
    firstJoin.SetResult("ROOM1");
    frames.Run(500, 100);  // the half-second pause began with the frame at 19.1 s
    EXPECT_FALSE(first.IsCompleted());
    frames.Run(100, 100);
    EXPECT_EQ(first.Result(), "ROOM1");

    // The second flow got the gate only now, so its 20 s start now.
    frames.Run(19900, 100);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    frames.Run(100, 100);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Join room: TimeoutException: Room join timed out."), 1);
    EXPECT_EQ(gate.CurrentCount(), 1);
}

}  // namespace
}  // namespace hs::tasks
