#include "services/AdsController.h"

#include <gtest/gtest.h>

#include "platform/tasks/TaskCompletionSource.h"
#include "rooms/FusionRoomFlow.h"
#include "tests/services/AdsTestWorld.h"

namespace hs {
namespace {

using mobile::AdPlacement;

// The four low bits of the counter give all 16 combinations. For example, 10 is a live runner in a
// session and suppresses; 14 adds the shutdown flag and does not, as the room flow's own bit is
// clear in both.
TEST(AdsSuppressionTest, TheRoomFlowOrALiveRunnerInASessionSuppress) {
    for (int bits = 0; bits < 16; ++bits) {
        bool flow = bits & 1, exists = bits & 2, shutdown = bits & 4, inSession = bits & 8;
        bool expected = flow || (exists && !shutdown && inSession);
        EXPECT_EQ(AdsController::ShouldSuppressFullscreenAd(flow, exists, shutdown, inSession), expected) << bits;
    }
}

// The delay is 5 seconds doubled per attempt and capped at 60: attempt 3 gives 40, and attempt 4
// would give 80 but gives 60.
TEST(AdsRetryTest, DelaysDoubleFromFiveSecondsUpToAMinute) {
    const double expected[] = {5, 10, 20, 40, 60, 60, 60};
    for (int attempt = 0; attempt < 7; ++attempt)
        EXPECT_DOUBLE_EQ(AdsMediation::RetryDelaySeconds(attempt), expected[attempt]) << attempt;
    // A huge attempt number must reach the cap without overflowing, and a negative one counts as
    // the first attempt.
    EXPECT_DOUBLE_EQ(AdsMediation::RetryDelaySeconds(1 << 30), 60);
    EXPECT_DOUBLE_EQ(AdsMediation::RetryDelaySeconds(-3), 5);
}

class AdsControllerTest : public AdsTestWorld {};

// The absent consent manager does not stop the startup: both services are still started, once
// each, and are told that consent is not given.
TEST_F(AdsControllerTest, WithoutConsentManagerBothServicesAreToldThereIsNoConsent) {
    StartAds();
    StepFrames(1);
    EXPECT_EQ(mediation->CountOf("Initialize"), 0) << "the start waits 0.1 s";
    StepSeconds(0.2);
    EXPECT_TRUE(capture.Contains("ConsentManager is unavailable; starting SDKs without granting privacy consent."));
    EXPECT_EQ(mediation->HasUserConsent(), false);
    ASSERT_EQ(attribution->Consents().size(), 1u);
    EXPECT_FALSE(attribution->Consents()[0].HasConsentForDataUsage);
    EXPECT_FALSE(attribution->Consents()[0].HasConsentForAdsPersonalization);
    EXPECT_EQ(attribution->StartCount(), 1);
    EXPECT_EQ(mediation->CountOf("Initialize"), 1);
    EXPECT_FALSE(world.playerPrefs().HasKey(ConsentManager::ConsentPreferenceKey)) << "no answer is invented";

    StepSeconds(1);
    EXPECT_TRUE(ads->init);
    ads->Init();
    EXPECT_EQ(mediation->CountOf("Initialize"), 1) << "a second Init does nothing";
    EXPECT_EQ(mediation->CountOf("Load(INTER)"), 1);
    EXPECT_EQ(mediation->CountOf("Load(REWARDED)"), 1);
}

// The return value says whether a show got under way, and it also fixes when the completion runs:
// before the return for false, later for true. A display failure is reported only after the show
// call, so that case returns true, while a throwing show returns false.
TEST_F(AdsControllerTest, InterstitialRequestsReturnAndCompleteExactlyOnce) {
    struct Case {
        std::string name;
        std::function<void(AdsControllerTest&)> arrange;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"shown", [](AdsControllerTest&) {}, true},
        {"remote switch off", [](AdsControllerTest&) { Show::Values().Show_Ads = false; }, false},
        {"show throws", [](AdsControllerTest& t) { t.mediation->interstitial.showThrows = true; }, false},
        {"display fails", [](AdsControllerTest& t) { t.mediation->interstitial.displayFails = true; }, true},
        {"already showing", [](AdsControllerTest& t) { t.ads->fullscreenAdShowing = true; }, false},
    };
    StartReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch, the service's settings and the showing flag are put back before each case,
        // since a case may have changed any of them.
        Show::Values().Show_Ads = true;
        mediation->interstitial = {};
        ads->fullscreenAdShowing = false;
        StepSeconds(1.5);  // the previous case's ad reloaded
        ASSERT_TRUE(mediation->IsReady(AdPlacement::Interstitial, ""));
        c.arrange(*this);
        int completions = 0;
        bool result = controller->ShowInterstitialAd([&] { ++completions; });
        EXPECT_EQ(result, c.shown);
        // A refused request has already completed when the call returns, while a shown one must
        // still be waiting. The check after the steps then finds one completion either way.
        EXPECT_EQ(completions, c.shown ? 0 : 1);
        StepSeconds(1.5);
        EXPECT_EQ(completions, 1);
    }
    // Three of the five cases reach the service: the normal show, the one that throws and the one
    // whose display fails. The switch and the showing flag stop the other two earlier.
    EXPECT_EQ(mediation->CountOf("Show(INTER)"), 3);
}

// The refused request completes by itself, and the first one still gets its own single completion
// when its ad ends.
TEST_F(AdsControllerTest, ASecondInterstitialWhileOneShowsCompletesAtOnce) {
    StartReady();
    int first = 0, second = 0;
    EXPECT_TRUE(controller->ShowInterstitialAd([&] { ++first; }));
    EXPECT_FALSE(controller->ShowInterstitialAd([&] { ++second; }));
    EXPECT_EQ(second, 1);
    StepSeconds(1.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(mediation->CountOf("Load(INTER)"), 2) << "the next one is loaded after a show";
}

// No time is stepped after StartAds, so the requests arrive before the service is initialised. The
// rewarded one must run the action for no reward, never the reward.
TEST_F(AdsControllerTest, ANotInitialisedServiceShowsNothing) {
    StartAds();
    int done = 0;
    EXPECT_FALSE(controller->ShowInterstitialAd([&] { ++done; }));
    int reward = 0, without = 0;
    EXPECT_FALSE(controller->ShowRewardedInterstitialAd([&] { ++reward; }, [&] { ++without; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(without, 1);
    EXPECT_EQ(reward, 0);
}

TEST_F(AdsControllerTest, RewardedRequestsRunOneOfTheirActionsOnce) {
    struct Case {
        std::string name;
        std::function<void(AdsControllerTest&)> arrange;
        bool returned;
        int rewards;
        int withouts;
        int reloads;  // rewarded loads the request caused
    };
    // With the remote switch off the reward is given without an ad, so that row returns true with
    // one reward and no load. This differs from the interstitial, which returns false there. A
    // show that throws also returns false but still causes a reload; an empty unit id does not.
    const std::vector<Case> cases = {
        {"reward then hidden", [](AdsControllerTest&) {}, true, 1, 0, 1},
        {"closed without reward",
         [](AdsControllerTest& t) { t.mediation->rewarded.grantReward = false; }, true, 0, 1, 1},
        {"display fails", [](AdsControllerTest& t) { t.mediation->rewarded.displayFails = true; }, true, 0, 1, 1},
        {"show throws", [](AdsControllerTest& t) { t.mediation->rewarded.showThrows = true; }, false, 0, 1, 1},
        {"remote switch off", [](AdsControllerTest&) { Show::Values().Show_Ads = false; }, true, 1, 0, 0},
        {"empty unit id", [](AdsControllerTest& t) { t.ads->rewardedUnitID.clear(); }, false, 0, 1, 0},
    };
    StartReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show::Values().Show_Ads = true;
        mediation->rewarded = {};
        // The id is restored each time because one case clears it; this lets the rows stand in any
        // order.
        ads->rewardedUnitID = "fedcba9876543210";
        StepSeconds(1.5);
        ASSERT_TRUE(mediation->IsReady(AdPlacement::Rewarded, ""));
        c.arrange(*this);
        // Earlier cases have loaded ads too, so only the difference from this count belongs to the
        // request.
        int loadsBefore = mediation->CountOf("Load(REWARDED)");
        int rewards = 0, withouts = 0;
        EXPECT_EQ(controller->ShowRewardedInterstitialAd([&] { ++rewards; }, [&] { ++withouts; }), c.returned);
        StepSeconds(1.5);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(withouts, c.withouts);
        EXPECT_EQ(mediation->CountOf("Load(REWARDED)") - loadsBefore, c.reloads);
        // A flag left up would make later requests be refused as if an ad were still showing.
        EXPECT_FALSE(ads->fullscreenAdShowing);
    }
}

// The two callbacks are called by hand with the close before the reward. The close therefore must
// not settle the request at once: if it did, the action for no reward would already have run when
// the reward arrived.
TEST_F(AdsControllerTest, ARewardArrivingJustAfterTheCloseStillCounts) {
    StartReady();
    int rewards = 0, withouts = 0;
    ASSERT_TRUE(controller->ShowRewardedInterstitialAd([&] { ++rewards; }, [&] { ++withouts; }));
    StepFrames(1);
    ads->OnAdHidden(AdPlacement::Rewarded, {});
    ads->OnAdReceivedReward({});
    StepSeconds(0.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(withouts, 0);
}

// The load takes 5 seconds and only 0.5 are stepped, so the service is initialised but has no
// rewarded ad yet. The request is refused and adds one load to the count, even though the first is
// still under way.
TEST_F(AdsControllerTest, ARewardedAdThatIsNotReadyStartsALoad) {
    mediation->rewarded.loadDelaySeconds = 5;
    StartAds();
    StepSeconds(0.5);  // initialised, the rewarded load still on its way
    ASSERT_TRUE(ads->init);
    int without = 0;
    int loads = mediation->CountOf("Load(REWARDED)");
    EXPECT_FALSE(controller->ShowRewardedInterstitialAd([] {}, [&] { ++without; }));
    EXPECT_EQ(without, 1);
    EXPECT_EQ(mediation->CountOf("Load(REWARDED)"), loads + 1);
}

// The first five loads fail and the sixth succeeds, which gives six load times and five waits
// between them. Loads take no time here, so the gaps show the retry delays alone.
TEST_F(AdsControllerTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessResetsTheCount) {
    mediation->interstitial.loadFailures = 5;
    mediation->interstitial.loadDelaySeconds = 0;
    StartAds();
    std::vector<double> loadTimes;
    // The limit of 3000 steps of 0.05 is 150 seconds, enough for the waits of 5, 10, 20, 40 and
    // 60, which add up to 135.
    for (int frame = 0; frame < 3000 && loadTimes.size() < 6; ++frame) {
        sim.Step(0.05);
        if (mediation->CountOf("Load(INTER)") > static_cast<int>(loadTimes.size()))
            loadTimes.push_back(world.time().realtimeSinceStartup);
    }
    ASSERT_EQ(loadTimes.size(), 6u);
    const double waits[] = {5, 10, 20, 40, 60};
    // Loads are noticed only after a whole step of 0.05, so the times are slightly coarse; the
    // tolerance of 0.15 covers three steps.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], waits[i], 0.15) << i;
    StepSeconds(0.2);
    EXPECT_TRUE(mediation->IsReady(AdPlacement::Interstitial, ""));
    // Without the reset, the next failure after a good load would wait the full minute again
    // instead of 5 seconds.
    EXPECT_EQ(ads->interstitialRetryAttempt, 0);
}

// The requests pass null actions, which the controller must accept. The steps between them let the
// first ad finish, since a request made during a show is refused.
TEST_F(AdsControllerTest, RevenueOfBothPlacementsIsReported) {
    StartReady();
    controller->ShowInterstitialAd(nullptr);
    StepSeconds(1.5);
    controller->ShowRewardedInterstitialAd(nullptr, nullptr);
    StepSeconds(1.5);
    ASSERT_EQ(attribution->AdRevenues().size(), 2u);
    EXPECT_EQ(attribution->AdRevenues()[0].AdditionalParameters.at("ad_type"), "INTER");
    EXPECT_EQ(attribution->AdRevenues()[1].AdditionalParameters.at("ad_unit"), "fedcba9876543210");
}

TEST_F(AdsControllerTest, ASecondControllerDestroysItsObject) {
    StartReady();
    AdsController* first = controller;
    engine::GameObject* copy = world.CreateGameObject("Ads copy");
    copy->AddComponent<AdsController>();
    // The Ref compares equal to null once the object is destroyed; the raw pointer would be left
    // dangling and could not be checked.
    engine::Ref<engine::GameObject> copyRef = copy;
    StepFrames(1);
    EXPECT_EQ(copyRef, nullptr);
    EXPECT_EQ(AdsController::Instance(), first);
    EXPECT_EQ(world.application().targetFrameRate, 60);
}

}  // namespace
}  // namespace hs

namespace hs {
namespace {

// With the room flow busy starting a room, every full-screen request is
// refused at once with its action run, and nothing reaches the service.
TEST_F(AdsControllerTest, NoFullscreenAdWhileARoomStartRuns) {
    StartReady();
    engine::GameObject* go = world.CreateGameObject("FusionRoomFlow");
    go->SetActive(false);
    go->AddComponent<FusionRoomFlow>();
    go->SetActive(true);
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    ASSERT_NE(flow, nullptr);
    // An idle room flow does not count as a live room; only the start below changes the answer.
    EXPECT_FALSE(AdsController::HasLiveNetworkRoom());

    // The start waits on this task, so it stays unfinished until SetResult below. The lambda holds
    // a copy of the source, which works because the copies share one task.
    tasks::TaskCompletionSource<bool> held;
    tasks::Task<bool> start = flow->BeginRoomStart<bool>("Host|False|8|Fun", [held] { return held.Task(); }, false);
    ASSERT_TRUE(flow->ShouldSuppressFullscreenAds());
    EXPECT_TRUE(AdsController::HasLiveNetworkRoom());

    int done = 0, rewards = 0, withouts = 0;
    EXPECT_FALSE(controller->ShowInterstitialAd([&] { ++done; }));
    EXPECT_FALSE(controller->ShowRewardedInterstitialAd([&] { ++rewards; }, [&] { ++withouts; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(withouts, 1);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(mediation->CountOf("Show(INTER)") + mediation->CountOf("Show(REWARDED)"), 0);
    EXPECT_TRUE(capture.Contains("[Ads] Suppressed an interstitial because a Fusion room is active."));
    EXPECT_TRUE(capture.Contains("[Ads] Suppressed a rewarded fullscreen ad because a Fusion room is active."));

    // Once the start has finished and two frames have run, the flow no longer holds ads back, and
    // the same request is accepted.
    held.SetResult(true);
    StepFrames(2);
    EXPECT_FALSE(AdsController::HasLiveNetworkRoom());
    EXPECT_TRUE(controller->ShowInterstitialAd(nullptr));
}

}  // namespace
}  // namespace hs
