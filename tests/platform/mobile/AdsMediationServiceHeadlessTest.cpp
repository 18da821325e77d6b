/*
 * Checks that the headless ad mediation and share services answer through callbacks on later
 * frames, not inside the call that caused them. A recorder registered as the ads listener turns
 * callbacks into lines of text, and the tests script outcomes on the service, make calls, step the
 * world and compare the lines.
 */
#include "platform/mobile/AdsMediationServiceHeadless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/ShareServiceHeadless.h"

namespace hs::mobile {
namespace {

// Writes every callback as one line.
class Recorder final : public IAdsMediationListener {
public:
    // Lines stay in order of arrival, so comparing the whole list checks the sequence and also
    // that nothing extra came.
    std::vector<std::string> events;
    void OnSdkInitialized() override { events.push_back("initialized"); }
    void OnAdLoaded(AdPlacement p, const AdInfo&) override { events.push_back(std::string("loaded ") + ToString(p)); }
    void OnAdLoadFailed(AdPlacement p, const std::string&, const AdError&) override {
        events.push_back(std::string("load failed ") + ToString(p));
    }
    void OnAdDisplayed(AdPlacement p, const AdInfo&) override { events.push_back(std::string("displayed ") + ToString(p)); }
    void OnAdDisplayFailed(AdPlacement p, const AdInfo&, const AdError&) override {
        events.push_back(std::string("display failed ") + ToString(p));
    }
    void OnAdHidden(AdPlacement p, const AdInfo&) override { events.push_back(std::string("hidden ") + ToString(p)); }
    void OnAdRevenuePaid(AdPlacement p, const AdInfo& info) override {
        events.push_back(std::string("revenue ") + ToString(p) + " " + info.AdUnitIdentifier);
    }
    void OnAdReceivedReward(const AdInfo&) override { events.push_back("reward"); }
};

class HeadlessMobileTest : public ::testing::Test {
protected:
    // The body runs once all members exist, so the recorder is complete when it is registered.
    HeadlessMobileTest() : world(sim.AddWorld("phone")), scope(world), ads(world) { ads.SetListener(&recorder); }
    void Run(double seconds) {
        // Small steps let delayed callbacks spread over several frames. A length that is no
        // multiple of 0.05 runs over: 0.12 takes three steps, or 0.15 s.
        for (double t = 0; t < seconds; t += 0.05) sim.Step(0.05);
    }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    AdsMediationServiceHeadless ads;
    Recorder recorder;
};

TEST_F(HeadlessMobileTest, ScriptedAdsAnswerLaterAndNeverInsideTheCall) {
    // Only the first load fails. The failure is then used up, and the second load below succeeds.
    ads.interstitial.loadFailures = 1;
    ads.Initialize();
    ads.Load(AdPlacement::Interstitial, "unit-i");
    EXPECT_TRUE(recorder.events.empty());
    Run(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"initialized", "load failed INTER"}));
    EXPECT_FALSE(ads.IsReady(AdPlacement::Interstitial, "unit-i"));

    ads.Load(AdPlacement::Interstitial, "unit-i");
    ads.Load(AdPlacement::Rewarded, "unit-r");
    Run(1);
    ASSERT_TRUE(ads.IsReady(AdPlacement::Rewarded, "unit-r"));
    // Drops the load events so that the next comparison holds only what Show causes.
    recorder.events.clear();
    ads.Show(AdPlacement::Rewarded, "unit-r");
    EXPECT_FALSE(ads.IsReady(AdPlacement::Rewarded, "unit-r")) << "a shown ad is used up";
    Run(1.5);
    // The reward comes before the ad is hidden, so a listener already knows of it when the ad
    // closes.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"displayed REWARDED", "revenue REWARDED unit-r", "reward", "hidden REWARDED"}));

    ads.interstitial.displayFails = true;
    recorder.events.clear();
    ads.Show(AdPlacement::Interstitial, "unit-i");
    Run(0.2);
    // A failed display is reported alone: no displayed, revenue or hidden line goes with it.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"display failed INTER"}));
    ads.rewarded.showThrows = true;
    // This failure leaves the call itself as an exception instead of arriving through the
    // listener.
    EXPECT_ANY_THROW(ads.Show(AdPlacement::Rewarded, "unit-r"));
}

TEST_F(HeadlessMobileTest, ADetachedListenerHearsNothing) {
    ads.Initialize();
    // Detached while the answer to Initialize is still pending, which shows that pending answers
    // are not delivered to the old listener either.
    ads.SetListener(nullptr);
    Run(1);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"Initialize"}));
}

TEST_F(HeadlessMobileTest, TheShareSheetAnswersOnTheNextFrame) {
    ShareServiceHeadless share(world);
    std::vector<ShareResult> results;
    share.Share("Subject", "Text", [&](ShareResult r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());
    Run(0.1);
    // Exactly one result, although two frames have run.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Shared);
    EXPECT_EQ(share.Offers().front().Text, "Text");
}

}  // namespace
}  // namespace hs::mobile
