/*
 * Follows the splash screen from its first frame to hiding, with the network's readiness played by
 * the test. FakeNetwork records each request and leaves it open until the test completes, fails or
 * cancels its answer. Show starts the splash, Frame moves the Sim by one fixed step, and the tests
 * read the bar, the log and the request list. The bar creeps towards a cap while waiting and fills
 * to 1 once readiness or the deadline arrives, and then the splash hides.
 */
#include "frontend/SplashScreenHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs {
namespace {

// Fixed, so that times can be counted in frames: 20 of them make a second.
constexpr double kFrame = 0.05;

// Needs no behaviour, because the tests compare facades by identity alone.
class FakeFacade : public engine::Behaviour {};

// The facades a test puts in place, and every readiness request, answered
// by the test.
class FakeNetwork : public IMainMenuNetwork {
public:
    // One call for readiness: whom it was about, when it came, and the source through which the
    // test answers it.
    struct Request {
        engine::Ref<engine::Behaviour> facade;
        double askedAt;
        tasks::TaskCompletionSource<bool> answer;
    };
    // Null until a test sets it, which the splash sees as having no facade to ask.
    engine::Ref<engine::Behaviour> current;
    std::vector<Request> requests;

    engine::Ref<engine::Behaviour> CurrentFacade() const override { return current; }
    // The returned task is unfinished and completes when the test sets a result, an exception or a
    // cancellation on the stored source.
    tasks::Task<bool> EnsureMainMenuNetworkReady(engine::Behaviour& facade) override {
        requests.push_back({engine::Ref<engine::Behaviour>(&facade), engine::Time::realtimeSinceStartup(), {}});
        return requests.back().answer.Task();
    }
};

class SplashScreenHandlerTest : public ::testing::Test {
protected:
    SplashScreenHandlerTest() {
        splashObject = world.CreateGameObject("Splash");
        // Kept inactive while its slider and network are set, so the splash starts at Show and not
        // halfway through this set-up.
        splashObject->SetActive(false);
        splash = splashObject->AddComponent<SplashScreenHandler>();
        splash->slider = world.CreateGameObject("Bar")->AddComponent<ui::Slider>();
        splash->mainMenuNetwork = &network;
        // A zero scale gives the splash something to put right: the first test expects full size
        // after Show.
        splashObject->transform()->SetLocalScale(Vector3{0, 0, 0});
    }

    FakeFacade* MakeFacade(const char* name) { return world.CreateGameObject(name)->AddComponent<FakeFacade>(); }
    void Show() { splashObject->SetActive(true); }
    void Frame() { sim.Step(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until the splash hides (at most `limit`), answering how many.
    int FramesUntilHidden(int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (!splashObject->activeSelf()) return i;
        }
        return -1;
    }
    float Bar() const { return splash->slider->value(); }
    double Now() const { return world.time().realtimeSinceStartup; }

    engine::testing::Sim sim;
    // The world, its scope and the log capture are set up in this order before the constructor's
    // body creates objects in that world.
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
    LogCapture log{world.logger()};
    FakeNetwork network;
    engine::GameObject* splashObject = nullptr;
    SplashScreenHandler* splash = nullptr;
};

TEST_F(SplashScreenHandlerTest, ReadinessAtOnceFillsTheBarAtFourPerSecondAndHidesAFrameLater) {
    network.current = MakeFacade("Flow");
    Show();
    EXPECT_EQ(splashObject->transform()->localScale(), Vector3::one);
    // The request is made during Show itself, before a frame has run.
    ASSERT_EQ(network.requests.size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "Waiting for main menu network initialization to complete..."), 1);
    network.requests[0].answer.SetResult(true);
    // 0 -> 1 at 4 per second is 5 frames of 0.05 s; the first frame also reads the answer.
    int framesAtOne = -1;
    for (int i = 1; i <= 20 && splashObject->activeSelf(); ++i) {
        Frame();
        // The exact comparison with 1 holds because the fill stops at 1 and does not overshoot.
        // Just the first such frame is kept, as the bar stays full afterwards.
        if (framesAtOne < 0 && Bar() == 1.0f) framesAtOne = i;
    }
    EXPECT_EQ(framesAtOne, 5);
    EXPECT_FALSE(splashObject->activeSelf());
    EXPECT_EQ(Bar(), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Info, "Main menu network initialization completed successfully."), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(network.requests.size(), 1u);
    // The splash's routine has ended too, not merely been hidden with its object.
    EXPECT_FALSE(splash->IsRunning());
}

TEST_F(SplashScreenHandlerTest, AFailedRequestIsAskedAgainASecondLaterAndTheBarStaysUnderTheCap) {
    network.current = MakeFacade("Flow");
    Show();
    float highest = 0;
    // The 15 s stay below the 20 s deadline, so the splash may not give up yet. At 0.45 per second
    // the bar needs about 1.9 s to reach 0.85, which leaves plenty of time to catch it passing the
    // cap.
    for (int i = 0; i < 300; ++i) {  // 15 s
        if (!network.requests.empty() && !network.requests.back().answer.Task().IsCompleted())
            network.requests.back().answer.SetResult(false);
        Frame();
        highest = std::max(highest, Bar());
    }
    EXPECT_TRUE(splashObject->activeSelf());
    EXPECT_FLOAT_EQ(highest, 0.85f);
    // Requests come 1.05 s apart, one second of delay plus the frame that reads the answer, so
    // about 14 fit into 15 s.
    ASSERT_GE(network.requests.size(), 10u);
    for (std::size_t i = 1; i < network.requests.size(); ++i)
        EXPECT_NEAR(network.requests[i].askedAt - network.requests[i - 1].askedAt, 1.0 + kFrame, kFrame / 2) << i;
}

TEST_F(SplashScreenHandlerTest, FaultedAndCancelledRequestsAreRetriedAndTheFaultIsLogged) {
    network.current = MakeFacade("Flow");
    Show();
    network.requests[0].answer.SetException(std::make_exception_ptr(InvalidOperationException("lobby down")));
    // Half a second: the fault has been read and logged, but the retry is not due.
    Frames(10);
    EXPECT_EQ(log.Count(LogLevel::Exception, "lobby down"), 1);
    EXPECT_EQ(network.requests.size(), 1u);  // waiting the retry delay
    // Together with the ten before, 22 frames or 1.1 s, just past the 1.05 s a retry takes.
    Frames(12);
    ASSERT_EQ(network.requests.size(), 2u);
    network.requests[1].answer.SetCanceled();
    Frames(22);
    ASSERT_EQ(network.requests.size(), 3u);
    network.requests[2].answer.SetResult(true);
    EXPECT_GT(FramesUntilHidden(), 0);
    // No warning means that the deadline did not open the menu: the third answer did.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(SplashScreenHandlerTest, AReplacedFacadeIsAskedAnewAndTheOldAnswerIsIgnored) {
    FakeFacade* first = MakeFacade("Flow1");
    network.current = first;
    Show();
    Frames(3);
    FakeFacade* second = MakeFacade("Flow2");
    network.current = second;
    // One frame is enough both to notice the change and to ask the new facade, without waiting for
    // the retry delay.
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Main menu network initialization owner changed before completion. Retrying with the current "
                        "FusionRoomFlow."),
              1);
    ASSERT_EQ(network.requests.size(), 2u);
    EXPECT_EQ(network.requests[1].facade.Get(), second);
    network.requests[0].answer.SetResult(true);  // too late: nobody reads it
    // Two seconds, in which a late yes that still counted would have filled the bar and hidden the
    // splash.
    Frames(40);
    EXPECT_TRUE(splashObject->activeSelf());
    EXPECT_LE(Bar(), 0.85f);

    // The facade destroyed while asked: none now counts as a change too.
    world.DestroyImmediate(second->gameObject());
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Warning, "owner changed"), 2);
    EXPECT_EQ(network.requests.size(), 2u);  // no facade: nothing to ask
    // Going back to the first facade needs a new request, even though its earlier one has been
    // answered with true.
    network.current = first;
    Frame();
    ASSERT_EQ(network.requests.size(), 3u);
    network.requests[2].answer.SetResult(true);
    EXPECT_GT(FramesUntilHidden(), 0);
}

TEST_F(SplashScreenHandlerTest, WithoutReadinessTheDeadlineWarnsThenFillsAndHides) {
    struct Case {
        const char* name;
        bool facade;  // a facade whose request never ends, else none at all
        float timeout;
        double deadline;
    };
    // The last case sets 0, which is raised to the minimum of 1 s, so its deadline is 1 and not at
    // once.
    for (const Case c : {Case{"no facade", false, 20, 20}, Case{"hanging request", true, 20, 20},
                         Case{"timeout 0", false, 0, 1}}) {
        SCOPED_TRACE(c.name);
        network.requests.clear();
        network.current = c.facade ? engine::Ref<engine::Behaviour>(MakeFacade("Flow")) : nullptr;
        // Emptied for each case, because the loop below stops at the first warning it finds.
        log.Clear();
        // Set before Show, so the run that starts there uses it. The previous case left the splash
        // hidden, so Show starts it afresh.
        splash->startupTimeoutSeconds = c.timeout;
        const double started = Now();
        Show();
        while (log.Count(LogLevel::Warning) == 0 && Now() - started < 60) Frame();
        EXPECT_NEAR(Now() - started, c.deadline, kFrame * 1.5);
        EXPECT_EQ(log.Count(LogLevel::Warning,
                            "Startup network verification did not finish in time. Opening the main menu; online play "
                            "still requires successful authentication."),
                  1);
        // A request that hangs is not repeated: a retry follows an answer, not the passing of
        // time.
        EXPECT_EQ(network.requests.size(), c.facade ? 1u : 0u);
        // Filling takes few frames at 0.2 each: from the cap of 0.85 it is one, and from about
        // 0.45 after the 1 s case it is three.
        EXPECT_GT(FramesUntilHidden(10), 0);
        EXPECT_EQ(Bar(), 1.0f);
    }
}

TEST_F(SplashScreenHandlerTest, TheTimingIsClampedIntoItsRanges) {
    struct Case {
        float cap, waiting, complete, retry, timeout;
        SplashScreenHandler::Timing expected;
    };
    // The cap is held between 0 and 1, both speeds at 0.01 or more so that the bar keeps moving,
    // the retry delay at 0 or more and the timeout at 1 or more. NaN fails ordinary comparisons,
    // so its row makes sure that it ends at the lower bounds.
    const Case cases[] = {
        {0.85f, 0.45f, 4, 1, 20, {0.85f, 0.45f, 4, 1, 20}},
        {1.5f, 0, 0, -1, 0, {1, 0.01f, 0.01f, 0, 1}},
        {-0.5f, -3, -3, 0.25f, 0.5f, {0, 0.01f, 0.01f, 0.25f, 1}},
        {NAN, NAN, NAN, NAN, NAN, {0, 0.01f, 0.01f, 0, 1}},
    };
    for (const Case& c : cases) {
        splash->waitingProgressCap = c.cap;
        splash->waitingFillSpeed = c.waiting;
        splash->completeFillSpeed = c.complete;
        splash->retryDelay = c.retry;
        splash->startupTimeoutSeconds = c.timeout;
        // Works from the fields as they are now, so the splash need not be shown for this.
        const auto t = splash->ClampedTiming();
        EXPECT_EQ(t.cap, c.expected.cap);
        EXPECT_EQ(t.waitingSpeed, c.expected.waitingSpeed);
        EXPECT_EQ(t.completeSpeed, c.expected.completeSpeed);
        EXPECT_EQ(t.retryDelay, c.expected.retryDelay);
        EXPECT_EQ(t.timeout, c.expected.timeout);
    }
}

TEST_F(SplashScreenHandlerTest, DisabledMidwayAndEnabledAgainItStartsOverFromZeroWithANewDeadline) {
    Show();  // no facade: it creeps
    // Enough to reach the cap, and a quarter of the way to the deadline.
    Frames(100);  // 5 s
    EXPECT_GT(Bar(), 0.8f);
    splash->SetEnabled(false);
    EXPECT_FALSE(splash->IsRunning());
    // Five more seconds while disabled. With the five before, an uninterrupted deadline would have
    // 10 s left.
    Frames(100);
    splash->SetEnabled(true);
    EXPECT_TRUE(splash->IsRunning());
    // One step is 0.45 * 0.05 = 0.0225, and the small addition allows for float rounding. Progress
    // kept from before would be over 0.8.
    EXPECT_LE(splash->progress(), 0.45f * kFrame + 1e-6f);  // from 0, one step in
    const double restarted = Now();
    while (log.Count(LogLevel::Warning) == 0 && Now() - restarted < 60) Frame();
    // The full 20 s counted from enabling again, so neither the earlier run nor the pause is
    // charged to it.
    EXPECT_NEAR(Now() - restarted, 20, kFrame * 1.5);
}

}  // namespace
}  // namespace hs
