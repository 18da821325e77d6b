/*
 * Checks when coroutine bodies run, how long their waits last and what ends them early. Tests
 * start routines on a Host component: the body runs at once up to its first suspension, and later
 * Frame() calls resume it. Routines report through a vector or flag whose address they were given,
 * and the tests compare that record with the expected order. Other tests cover owners that go
 * away, exceptions and the place of a resumed routine within the frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

// Runs routines handed to it; the tests write the routines as free
// functions taking what they use by value.
class Host : public Behaviour {};

class CoroutineTest : public EngineTest {
protected:
    // Member initializers run after the base fixture is constructed, so the object is created in a
    // world that is already set up.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> steps;
};

// Writes frames + 1 entries in all: one before each yield and one at the end. Tests use the number
// of entries to tell how often the routine was resumed.
Coroutine CountFrames(std::vector<std::string>* steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        steps->push_back("frame " + std::to_string(Time::frameCount()));
        co_yield nullptr;
    }
    steps->push_back("done " + std::to_string(Time::frameCount()));
}

// The first Frame() brings the count to 1, so the start logs "frame 1" inside StartCoroutine
// itself. The last Frame() shows that a finished routine adds nothing.
TEST_F(CoroutineTest, BodyRunsAtOnceThenOnceAFrame) {
    Frame();
    host->StartCoroutine(CountFrames(&steps, 2));
    EXPECT_THAT(steps, ElementsAre("frame 1"));
    Frame();
    Frame();
    Frame();
    EXPECT_THAT(steps, ElementsAre("frame 1", "frame 2", "done 3"));
}

// The wait is a parameter taken by value, so it lives in the coroutine's own frame while the
// routine is suspended.
Coroutine WaitThenMark(Wait wait, bool* done) {
    co_await std::move(wait);
    *done = true;
}

struct TimedWaitCase {
    const char* name;
    Wait wait;
    int framesBefore;  // frames of 0.1 s still waiting
};

TEST_F(CoroutineTest, WaitsOnScaledAndRealTimeAtHalfTimeScale) {
    // At half scale a frame of 0.1 s adds 0.05 s of scaled time, so one second needs 20 frames and
    // is still pending after 19. Real time ignores the scale and needs 10.
    const TimedWaitCase cases[] = {
        {"scaled 1 s takes 2 s", WaitForSeconds(1.0), 19},
        {"real 1 s takes 1 s", WaitForSecondsRealtime(1.0), 9},
    };
    Time::SetTimeScale(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        host->StartCoroutine(WaitThenMark(c.wait, &done));
        for (int i = 0; i < c.framesBefore; ++i) Frame(0.1);
        EXPECT_FALSE(done);
        Frame(0.1);
        EXPECT_TRUE(done);
    }
}

TEST_F(CoroutineTest, WaitUntilAndWaitWhileCheckEachFrameFromTheNext) {
    bool flag = true;
    bool untilDone = false;
    bool whileDone = false;
    // The predicates hold a reference to flag, so they see the later change. The condition is true
    // already, yet the routine is not done at once: the first check comes with the next frame.
    host->StartCoroutine(WaitThenMark(WaitUntil([&] { return flag; }), &untilDone));
    host->StartCoroutine(WaitThenMark(WaitWhile([&] { return flag; }), &whileDone));
    EXPECT_FALSE(untilDone);
    Frame();
    EXPECT_TRUE(untilDone);
    EXPECT_FALSE(whileDone);
    flag = false;
    Frame();
    EXPECT_TRUE(whileDone);
}

Coroutine Inner(std::vector<std::string>* steps) {
    steps->push_back("inner start");
    co_yield nullptr;
    steps->push_back("inner end");
}

Coroutine Outer(std::vector<std::string>* steps) {
    steps->push_back("outer start");
    co_await Inner(steps);
    steps->push_back("outer after inner");
    co_await Inner(steps);
    steps->push_back("outer end");
}

// Awaiting a routine starts its body at once, and its end resumes the outer one without losing a
// frame. That is why one Frame() adds three entries: the first inner end, the outer step and the
// second inner start.
TEST_F(CoroutineTest, ANestedRoutineRunsToItsEndBeforeTheOuterOneGoesOn) {
    auto handle = host->StartCoroutine(Outer(&steps));
    EXPECT_THAT(steps, ElementsAre("outer start", "inner start"));
    Frame();
    EXPECT_THAT(steps, ElementsAre("outer start", "inner start", "inner end", "outer after inner", "inner start"));
    EXPECT_TRUE(handle.IsRunning());
    Frame();
    EXPECT_EQ(steps.back(), "outer end");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(CoroutineTest, RoutinesStopWhenTheirOwnerIsDisabledDeactivatedOrDestroyed) {
    auto disable = [](Host& h) { h.SetEnabled(false); };
    auto deactivate = [](Host& h) { h.gameObject()->SetActive(false); };
    auto destroy = [](Host& h) { DestroyImmediate(&h); };
    // The plus turns each lambda without captures into a function pointer, which gives the three
    // one common type to loop over.
    for (auto stop : {+disable, +deactivate, +destroy}) {
        // Each round needs an owner of its own, since the one before was left disabled, inactive
        // or destroyed.
        auto* owner = GameObject::Create("owner")->AddComponent<Host>();
        steps.clear();
        auto handle = owner->StartCoroutine(CountFrames(&steps, 5));
        Frame();
        stop(*owner);
        Frame();
        Frame();
        EXPECT_EQ(steps.size(), 2u);  // the first step and one frame
        // In the last round the owner no longer exists, and the handle must still answer.
        EXPECT_FALSE(handle.IsRunning());
    }
}

TEST_F(CoroutineTest, StopCoroutineAndStopAllCoroutines) {
    std::vector<std::string> other;
    auto first = host->StartCoroutine(CountFrames(&steps, 5));
    host->StartCoroutine(CountFrames(&other, 5));
    // Both routines have already written their first entry here. The stopped one stays at 1, while
    // the other gets its second in the next frame and then stays at 2.
    host->StopCoroutine(first);
    Frame();
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(other.size(), 2u);
    host->StopAllCoroutines();
    Frame();
    EXPECT_EQ(other.size(), 2u);
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsRefused) {
    LogCapture capture(world.logger());
    host->gameObject()->SetActive(false);
    // Refused means that not even the first step runs: the handle is not running, nothing is
    // recorded and one error is logged.
    auto handle = host->StartCoroutine(CountFrames(&steps, 1));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(capture.Count(LogLevel::Error, "inactive"), 1);
}

class Target : public Behaviour {
public:
    int value = 42;
};

// The Ref is kept in the coroutine's frame across the wait and turns null once its target is
// destroyed, so the routine can test it on resuming. A plain pointer would give no sign of that.
Coroutine ReadLater(Ref<Target> target, std::vector<std::string>* steps) {
    steps->push_back(target ? "alive" : "null");
    co_await WaitForSeconds(0.5);
    steps->push_back(target ? "alive" : "null");
}

TEST_F(CoroutineTest, ARefToADestroyedComponentIsNullWhenTheRoutineResumes) {
    auto* target = GameObject::Create("target")->AddComponent<Target>();
    host->StartCoroutine(ReadLater(target, &steps));
    // The routine belongs to host, not to the target, so destroying the target does not stop it.
    Destroy(target->gameObject());
    sim.StepFrames(40);
    EXPECT_THAT(steps, ElementsAre("alive", "null"));
}

Coroutine ThrowAfterAFrame() {
    co_yield nullptr;
    throw std::runtime_error("routine failed");
}

// The exception leaves the inner routine through the co_await and ends the outer one too, yet the
// test expects a single log entry for both.
Coroutine ThrowNested() { co_await ThrowAfterAFrame(); }

TEST_F(CoroutineTest, AFaultingRoutineIsLoggedAndStoppedWhileOthersRunOn) {
    LogCapture capture(world.logger());
    auto failing = host->StartCoroutine(ThrowNested());
    host->StartCoroutine(CountFrames(&steps, 3));
    Frame();
    Frame();
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_EQ(capture.Count(LogLevel::Exception, "Coroutine of Host on 'host'"), 1);
    EXPECT_TRUE(capture.Contains("routine failed"));
    // One entry from the start and one from each of the two frames: the other routine missed no
    // turn when its neighbour failed.
    EXPECT_EQ(steps.size(), 3u);
}

Coroutine MarkAtEndOfFrame(std::vector<std::string>* steps) {
    co_await WaitForEndOfFrame();
    steps->push_back("end of frame");
}

TEST_F(CoroutineTest, EndOfFrameRunsAfterCamerasAndUiAndBeforeDestroys) {
    struct Late : Behaviour {
        std::vector<std::string>* steps;
        explicit Late(std::vector<std::string>* s) : steps(s) {}
        void LateUpdate() override { steps->push_back("late update"); }
        void OnDestroy() override { steps->push_back("destroyed"); }
    };
    auto* late = GameObject::Create("late")->AddComponent<Late>(&steps);
    auto ui = world.AddPhaseHook(FramePhase::CameraAndUI, [this] { steps.push_back("ui"); });
    host->StartCoroutine(MarkAtEndOfFrame(&steps));
    // Destroy is only a request here: the object still gets its LateUpdate in the coming frame,
    // and OnDestroy runs last, after the routine waiting for the end of the frame.
    Destroy(late->gameObject());
    Frame();
    EXPECT_THAT(steps, ElementsAre("late update", "ui", "end of frame", "destroyed"));
}

Coroutine AwaitTask(tasks::Task<int> task, std::vector<std::string>* steps) {
    int value = co_await task;
    steps->push_back("task " + std::to_string(value));
}

TEST_F(CoroutineTest, WaitsForATaskCompletedInTheContinuationPhase) {
    tasks::TaskCompletionSource<int> source;
    host->StartCoroutine(AwaitTask(source.Task(), &steps));
    // With the task still open, a whole frame passes without resuming the routine.
    Frame();
    EXPECT_TRUE(steps.empty());
    // The result is set during the Update phase, and the routine must resume later in that same
    // frame, so one Frame() is enough to see the value.
    auto hook = world.AddPhaseHook(FramePhase::Update, [&] { source.TrySetResult(5); });
    Frame();
    EXPECT_THAT(steps, ElementsAre("task 5"));
}

}  // namespace
}  // namespace hs::engine::test
