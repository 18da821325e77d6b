/*
 * Exercises a world and the simulation that steps it: the order of phases in a frame, time and
 * fixed steps, per-world slots, loggers and preferences, and how several worlds are run, paused
 * and removed. Tests on the fixture use one ready-made world, while the SimTest cases build their
 * own simulation and choose the current world with scopes. Most of them record events into a local
 * list or counter, step a known amount of time, and compare the record with what that time must
 * produce.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

// Writes into a vector it does not own. The vector must outlive the behaviour, because OnDestroy
// still appends to it.
class PhaseProbe : public Behaviour {
public:
    explicit PhaseProbe(std::vector<std::string>* steps) : steps_(steps) {}

protected:
    void Start() override { steps_->push_back("Start"); }
    void FixedUpdate() override { steps_->push_back("FixedUpdate"); }
    void Update() override { steps_->push_back("Update"); }
    void LateUpdate() override { steps_->push_back("LateUpdate"); }
    void OnDestroy() override { steps_->push_back("destroy"); }

private:
    std::vector<std::string>* steps_;
};

// Resumes twice within one frame: first among the resumptions after Update, then again at the end
// of the frame, just before the EndOfFrame hooks.
Coroutine NextFrameThenEnd(std::vector<std::string>* steps) {
    co_yield nullptr;
    steps->push_back("coroutine");
    co_await WaitForEndOfFrame();
    steps->push_back("end-of-frame coroutine");
}

using WorldTest = EngineTest;

TEST_F(WorldTest, OneFrameRunsItsPhasesInOrder) {
    std::vector<std::string> steps;
    auto* probe = GameObject::Create("probe")->AddComponent<PhaseProbe>(&steps);
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::BeginFrame, "begin"},          {FramePhase::FixedUpdate, "physics"},
        {FramePhase::NetworkTick, "network tick"},  {FramePhase::Update, "tweens"},
        {FramePhase::Continuations, "after resumptions"}, {FramePhase::LateUpdate, "after late"},
        {FramePhase::NetworkRender, "network render"}, {FramePhase::CameraAndUI, "camera and ui"},
        {FramePhase::EndOfFrame, "end"},
    };
    // The handles have to be kept, since a hook is removed when its handle goes out of scope.
    // Being declared after the list of steps, they are also destroyed before it.
    std::vector<PhaseHookHandle> hooks;
    for (auto [phase, label] : phases)
        hooks.push_back(world.AddPhaseHook(phase, [&steps, label = std::string(label)] { steps.push_back(label); }));
    // This frame gets the probe's Start out of the way, so the next one shows only the recurring
    // phases. Its 0.01 seconds stay below the 0.02 step; together with the next frame 0.03 has
    // passed, which is one fixed step with 0.01 left over.
    Frame(0.01);  // no fixed step yet
    probe->StartCoroutine(NextFrameThenEnd(&steps));
    tasks::Scheduler::Current()->Post([&steps] { steps.push_back("continuation"); });
    // Destruction is deferred: the probe still takes part in the whole next frame, including its
    // coroutine, and "destroy" comes after the last hook.
    Destroy(probe->gameObject());
    steps.clear();

    Frame(0.02);  // exactly one fixed step
    EXPECT_THAT(steps, ElementsAre("begin", "FixedUpdate", "physics", "network tick", "Update", "tweens",
                                   "continuation", "coroutine", "after resumptions", "LateUpdate", "after late",
                                   "network render", "camera and ui", "end-of-frame coroutine", "end", "destroy"));
}

TEST_F(WorldTest, PhaseHooksAreRemovedByTheirHandleAndAFaultyHookDoesNotStopTheFrame) {
    LogCapture capture(world.logger());
    int calls = 0;
    // Added before the counting hook, so the count only rises if the exception is caught around
    // each single hook.
    auto faulty = world.AddPhaseHook(FramePhase::Update, [] { throw std::runtime_error("hook broke"); });
    auto counted = world.AddPhaseHook(FramePhase::Update, [&] { ++calls; });
    {
        // Leaving the block drops the handle and removes the hook before any frame runs; otherwise
        // the count would be 101 instead of 1.
        auto scoped = world.AddPhaseHook(FramePhase::Update, [&] { calls += 100; });
    }
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "hook broke"), 1);
    counted.Remove();
    EXPECT_FALSE(counted.IsActive());
    Frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(WorldTest, TimeFollowsTheClockScaleAndLimits) {
    Frame(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::SetTimeScale(0.5f);
    Frame(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Scaled time is 0.1 + 0.1 * 0.5 = 0.15, while unscaled time is 0.1 + 0.1 = 0.2.
    EXPECT_NEAR(Time::time(), 0.15, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
    EXPECT_EQ(Time::frameCount(), 2);
    Frame(5.0);  // a long stall counts for at most maximumDeltaTime of game time
    // The limit is applied before the scale, hence half of the maximum. Real time is not limited:
    // 0.1 + 0.1 + 5.0 = 5.2.
    EXPECT_NEAR(Time::deltaTime(), 0.5f * Time::maximumDeltaTime(), 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.2, 1e-6);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_THROW(Time::SetTimeScale(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), ArgumentOutOfRangeException);
}

TEST_F(WorldTest, FixedStepsKeepTheFixedRate) {
    struct Fixed : Behaviour {
        int steps = 0;
        float delta = 0;
        void FixedUpdate() override {
            ++steps;
            // Inside a fixed step deltaTime reports the fixed step, not the 1/60 of the
            // surrounding frame.
            delta = Time::deltaTime();
        }
    };
    auto* fixed = GameObject::Create("f")->AddComponent<Fixed>();
    sim.StepFrames(60, 1.0 / 60.0);  // one second
    // One second at 0.02 per step is 50 steps over 60 frames, so some frames have to run none; the
    // remainder must carry over from frame to frame.
    EXPECT_EQ(fixed->steps, 50);
    EXPECT_FLOAT_EQ(fixed->delta, 0.02f);
    Time::SetTimeScale(0);
    sim.StepFrames(10);
    EXPECT_EQ(fixed->steps, 50);
}

struct Registry {
    int value = 0;
};

TEST_F(WorldTest, SlotsHoldOneValuePerTypePerWorld) {
    // TryGetSlot only looks and never creates, whereas Slot makes a default value on first use.
    // Clearing takes the world back to the state where the lookup gives null.
    EXPECT_EQ(world.TryGetSlot<Registry>(), nullptr);
    world.Slot<Registry>().value = 4;
    EXPECT_EQ(world.TryGetSlot<Registry>()->value, 4);
    world.SetSlot<Registry>(Registry{9});
    EXPECT_EQ(world.Slot<Registry>().value, 9);
    world.ClearSlot<Registry>();
    EXPECT_EQ(world.TryGetSlot<Registry>(), nullptr);
}

TEST(SimTest, TwoWorldsKeepSeparateStaticsLoggersAndPreferences) {
    testing::Sim sim;
    World& host = sim.AddWorld("host");
    World& client = sim.AddWorld("client");
    LogCapture hostLog(host.logger());
    LogCapture clientLog(client.logger());

    // Reaches its world only through World::Current(), so the counts come out right only if each
    // world is made current while its own behaviours run.
    struct Talker : Behaviour {
        void Update() override {
            World& w = World::Current();
            w.Slot<Registry>().value += 1;
            Log::Info("frame of " + w.name());
        }
    };
    {
        WorldScope scope(host);
        GameObject::Create("talker")->AddComponent<Talker>();
        host.playerPrefs().SetString("name", "Host");
    }
    {
        WorldScope scope(client);
        // Switches off logging for this world alone. Its behaviours still run, as the slot count
        // shows.
        client.logger().enabled = false;
        GameObject::Create("talker")->AddComponent<Talker>();
        GameObject::Create("talker2")->AddComponent<Talker>();
        client.playerPrefs().SetString("name", "Client");
    }
    sim.StepFrames(3);
    EXPECT_EQ(host.Slot<Registry>().value, 3);
    // Two talkers over three frames make 6 here, against one talker and 3 in the host.
    EXPECT_EQ(client.Slot<Registry>().value, 6);
    EXPECT_EQ(hostLog.Count(LogLevel::Info, "frame of host"), 3);
    EXPECT_EQ(hostLog.Count(LogLevel::Info, "client"), 0);
    EXPECT_EQ(clientLog.Entries().size(), 0u);  // its own switch is off
    EXPECT_EQ(host.logger().Prefix(), "[host]");
    EXPECT_EQ(host.playerPrefs().GetString("name"), "Host");
    EXPECT_EQ(client.playerPrefs().GetString("name"), "Client");
    EXPECT_NE(host.playerPrefs().FilePath(), client.playerPrefs().FilePath());
    EXPECT_NE(host.random().NextUInt(), client.random().NextUInt());
}

TEST(SimTest, ScopesNestAndRestoreThePreviousWorld) {
    testing::Sim sim;
    World& a = sim.AddWorld("a");
    World& b = sim.AddWorld("b");
    EXPECT_EQ(World::TryCurrent(), nullptr);
    {
        WorldScope outer(a);
        {
            WorldScope inner(b);
            EXPECT_EQ(&World::Current(), &b);
            EXPECT_EQ(&Logger::Current(), &b.logger());
            EXPECT_EQ(tasks::Scheduler::Current(), &b.scheduler());
        }
        EXPECT_EQ(&World::Current(), &a);
    }
    EXPECT_EQ(World::TryCurrent(), nullptr);
    // With no scope open, Current throws while TryCurrent returns null.
    EXPECT_THROW(World::Current(), InvalidOperationException);
    EXPECT_THROW(sim.AddWorld("a"), ArgumentException);
}

TEST(SimTest, HooksRunAroundEachWorldOrAroundTheIsolatedFramesAndAfterEveryWorldRan) {
    struct Case {
        int threads;
        std::vector<std::string> order;
    };
    // Without worker threads each world's frame is wrapped by its own pair of hooks. With one or
    // more, all the before hooks run first, then the frames, then all the after hooks, in the
    // order the worlds were added. The digit is the frame count, which grows between before and
    // after; the star means the hook ran with its world current.
    const std::vector<Case> cases{
        {0, {"before a0*", "after a1*", "before b0*", "after b1*", "step", "before a1*", "after a2*", "before b1*", "after b2*"}},
        {1, {"before a0*", "before b0*", "after a1*", "after b1*", "step", "before a1*", "before b1*", "after a2*", "after b2*"}},
        {3, {"before a0*", "before b0*", "after a1*", "after b1*", "step", "before a1*", "before b1*", "after a2*", "after b2*"}},
    };
    for (const Case& c : cases) {
        testing::Sim sim;
        sim.SetWorkerThreads(c.threads);
        sim.AddWorld("a");
        sim.AddWorld("b");
        std::vector<std::string> order;
        auto note = [&](const char* when) {
            return [&order, when](World& w) {
                order.push_back(when + w.name() + std::to_string(w.time().frameCount) +
                                (&World::Current() == &w ? "*" : ""));
            };
        };
        sim.AddBeforeWorldFrameHook(note("before "));
        sim.AddAfterWorldFrameHook(note("after "));
        // Removed by its number after the first step, which is why "step" appears once in each
        // expected order.
        int step = sim.AddAfterStepHook([&] { order.push_back("step"); });
        sim.Step(0.1);
        sim.RemoveHook(step);
        sim.Step(0.1);
        EXPECT_EQ(order, c.order) << c.threads << " threads";

        // A hook that changes the count mid-Step changes the next Step's.
        const int other = c.threads == 0 ? 2 : 0;
        sim.AddBeforeWorldFrameHook([&](World&) { sim.SetWorkerThreads(other); });
        sim.Step(0.1);
        sim.Step(0.1);
        EXPECT_EQ(sim.workerThreads(), other);
        for (World* w : sim.worlds()) EXPECT_EQ(w->time().frameCount, 4) << c.threads << " threads";
    }
    EXPECT_THROW(testing::Sim().SetWorkerThreads(-1), ArgumentOutOfRangeException);
}

TEST(SimTest, PausedAndQuitWorldsRunNoFrames) {
    for (int threads : {0, 2}) {
        testing::Sim sim;
        sim.SetWorkerThreads(threads);
        World& paused = sim.AddWorld("paused");
        World& quit = sim.AddWorld("quit");
        World& running = sim.AddWorld("running");
        paused.SetApplicationPaused(true);
        quit.Quit();
        sim.StepFrames(2);
        EXPECT_EQ(paused.time().frameCount, 0) << threads;
        EXPECT_EQ(quit.time().frameCount, 0) << threads;
        EXPECT_EQ(running.time().frameCount, 2) << threads;
        paused.SetApplicationPaused(false);
        sim.Step(1.0);
        // The time spent paused is not lost: the first frame after resuming covers its own second
        // plus the two skipped frames of 1/60 each.
        EXPECT_NEAR(paused.time().unscaledDeltaTime, 1.0 + 2.0 / 60.0, 1e-6) << threads;
    }
}

TEST(SimTest, RunUntilStopsAtThePredicateOrTheTimeout) {
    testing::Sim sim;
    World& w = sim.AddWorld("w");
    EXPECT_TRUE(sim.RunUntil([&] { return w.time().frameCount == 5; }, 10.0));
    EXPECT_EQ(w.time().frameCount, 5);
    EXPECT_FALSE(sim.RunUntil([] { return false; }, 0.5, 0.1));
    // Five frames of 1/60 from the first call plus the 0.5 seconds of the second; a timeout still
    // advances the clock.
    EXPECT_NEAR(sim.clock().NowSeconds(), 5.0 / 60.0 + 0.5, 1e-5);
}

struct EndSeen {
    std::string world;
    bool staticsLive = false;
};

// A local of a suspended task that notes where it is destroyed.
struct EndProbe {
    // Shared with the test, because the probe dies with the suspended task and its findings have
    // to be read afterwards.
    std::shared_ptr<EndSeen> seen;
    ~EndProbe() {
        // TryCurrent rather than Current: the latter throws when there is no world, and an
        // exception leaving a destructor ends the program.
        World* w = World::TryCurrent();
        seen->world = w ? w->name() : "none";
        seen->staticsLive = w && w->TryGetSlot<Registry>() != nullptr;
    }
};

tasks::Task<void> WaitsForever(tasks::Task<void> never, std::shared_ptr<EndSeen> seen) {
    // Lives in the coroutine's own frame, so its destructor runs when the suspended task is torn
    // down.
    EndProbe probe{std::move(seen)};
    co_await never;
}

TEST(SimTest, AnEndingWorldsSuspendedTasksEndInThatWorldWhileItsStaticsLive) {
    testing::Sim sim;
    World& host = sim.AddWorld("host");
    World& client = sim.AddWorld("client");
    tasks::TaskCompletionSource<void> never;
    auto seen = std::make_shared<EndSeen>();
    tasks::Task<void> pending;
    {
        WorldScope scope(client);
        // Creates the slot that the probe looks for. Finding it later means the tasks are ended
        // before the world's slots are cleared.
        client.Slot<Registry>();
        pending = WaitsForever(never.Task(), seen);
    }
    WorldScope other(host);  // another World is current when the client ends
    sim.RemoveWorld(client);
    EXPECT_EQ(seen->world, "client");
    EXPECT_TRUE(seen->staticsLive);
    // The task object outlives its world and must report cancellation instead of staying pending.
    EXPECT_TRUE(pending.IsCanceled());
    EXPECT_EQ(&World::Current(), &host);
}

TEST(SimTest, QuitSavesChangedPreferences) {
    testing::Sim sim;
    World& w = sim.AddWorld("w");
    w.playerPrefs().SetInt("level", 3);
    w.Quit();
    // A second object on the same file sees only what was written to disk, and nothing here but
    // Quit could have saved it.
    PlayerPrefs reread(w.playerPrefs().FilePath());
    EXPECT_EQ(reread.GetInt("level"), 3);
}

}  // namespace
}  // namespace hs::engine::test
