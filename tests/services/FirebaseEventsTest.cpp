/*
 * Checks how game events are passed on to the analytics and attribution services, and how that
 * depends on the start-up of Firebase. A test creates the component, advances simulated time so
 * that the dependency check and anonymous sign-in can finish, and then calls the static event
 * functions. The two destinations follow different rules: analytics needs a successful start-up,
 * while attribution receives ad events and revenue regardless. The headless services record what
 * they receive, and the tests compare those records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/mobile/AnalyticsServiceHeadless.h"
#include "services/FirebaseEvents.h"
#include "tests/rooms/FirebaseTestWorld.h"

namespace hs::authtest {
namespace {

using mobile::AnalyticsParameter;
using mobile::IdentityBehaviour;
using mobile::IdentityOperation;

// Adds a recording analytics service to the Firebase world, whose identity and attribution
// services the tests use to steer the start-up and to read the results.
class FirebaseEventsTest : public FirebaseTestWorld {
protected:
    // Installed in the constructor so that the service is there before a test creates the
    // component.
    FirebaseEventsTest() {
        analytics = std::make_shared<mobile::AnalyticsServiceHeadless>();
        mobile::AnalyticsService::Install(world, analytics);
    }

    // Returns an engine reference rather than a plain pointer, so a test can still ask about the
    // component after its object may have been destroyed.
    engine::Ref<FirebaseEvents> Create(const char* name = "FirebaseEvents") {
        return world.CreateGameObject(name)->AddComponent<FirebaseEvents>();
    }

    // Keeps the order in which the events arrived, so comparisons also check the sequence.
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->Events()) names.push_back(e.Name);
        return names;
    }

    std::shared_ptr<mobile::AnalyticsServiceHeadless> analytics;
};

TEST_F(FirebaseEventsTest, ASecondComponentDestroysItsOwnObjectAndTheFirstOutlivesSceneLoads) {
    world.RegisterScene("Menu", 0, [](engine::Scene&) {});
    engine::Ref<FirebaseEvents> first = Create();
    engine::Ref<FirebaseEvents> second = Create("Duplicate");
    // Taken while the second component still exists; after the next step it could no longer be
    // reached through `second`.
    engine::Ref<engine::GameObject> duplicateObject = second->gameObject();
    Advance(0.25);
    EXPECT_TRUE(duplicateObject == nullptr);
    EXPECT_EQ(FirebaseEvents::Instance(), first.Get());

    // The Menu scene is empty, so a component found afterwards has survived the load and was not
    // created anew.
    world.LoadScene("Menu");
    Advance(0.25);
    ASSERT_TRUE(first);
    EXPECT_EQ(FirebaseEvents::Instance(), first.Get());
    EXPECT_EQ(Calls(IdentityOperation::SignIn), 1);  // the duplicate started nothing

    // Destroying the holder clears the instance. Otherwise the third component would be treated as
    // a duplicate and remove itself.
    world.DestroyImmediate(first->gameObject());
    EXPECT_EQ(FirebaseEvents::Instance(), nullptr);
    engine::Ref<FirebaseEvents> third = Create();
    EXPECT_EQ(FirebaseEvents::Instance(), third.Get());
}

TEST_F(FirebaseEventsTest, OnceStartedAdEventsGoToAnalyticsAndAttribution) {
    Create();
    Advance(0.25);
    ASSERT_TRUE(FirebaseEvents::IsReady());
    // The signed-in user's id is handed to attribution during start-up, before any event is sent.
    EXPECT_EQ(attribution->CustomerUserIds(), std::vector<std::string>{identity->CurrentUser()->UserId()});

    FirebaseEvents::InterstitialShown();
    FirebaseEvents::RewardedAdShown();
    FirebaseEvents::LogEvent("menu_opened");
    FirebaseEvents::AdImpression("SomeNetwork", "unit-7", "REWARDED", 0.0125);

    EXPECT_EQ(AnalyticsNames(),
              (std::vector<std::string>{"ad_interstitial_shown", "ad_rewarded_shown", "menu_opened", "ad_impression"}));
    // A plain event is marked as having no parameters.
    EXPECT_FALSE(analytics->Events()[0].HasParameters);
    // The caller passes four values, but six parameters are expected: the platform and the
    // currency are added on the way. The revenue stays a number while the others are text.
    EXPECT_EQ(analytics->Events()[3].Parameters, (std::vector<AnalyticsParameter>{
                                                     {"ad_platform", std::string("AppLovin")},
                                                     {"ad_source", std::string("SomeNetwork")},
                                                     {"ad_unit_name", std::string("unit-7")},
                                                     {"ad_format", std::string("REWARDED")},
                                                     {"currency", std::string("USD")},
                                                     {"value", 0.0125},
                                                 }));
    EXPECT_TRUE(capture.Contains("Firebase event: ad_interstitial_shown"));
    EXPECT_TRUE(capture.Contains("Firebase event: menu_opened"));
    EXPECT_TRUE(capture.Contains("Firebase event: ad_impression (REWARDED, 0.0125 USD)"));

    // Four calls give two attribution events: menu_opened goes to analytics alone, and the
    // impression arrives as an ad revenue record instead.
    ASSERT_EQ(attribution->Events().size(), 2u);
    EXPECT_EQ(attribution->Events()[0].Parameters.at("ad_type"), "interstitial");
    EXPECT_EQ(attribution->Events()[1].Parameters.at("ad_type"), "rewarded");
    ASSERT_EQ(attribution->AdRevenues().size(), 1u);
    EXPECT_EQ(attribution->AdRevenues()[0].Record.EventRevenue, 0.0125);
}

TEST_F(FirebaseEventsTest, UntilTheStartUpEndsAnalyticsIsDroppedButRevenueStillReachesAttribution) {
    // Holds the dependency check open, so the start-up stays unfinished until ReleaseChecks.
    identity->holdChecks = true;
    FirebaseEvents::LogEvent("too_early");  // no component at all
    Create();
    Advance(60);  // no time-out of its own
    EXPECT_FALSE(FirebaseEvents::IsReady());
    FirebaseEvents::InterstitialShown();
    FirebaseEvents::AdImpression("SomeNetwork", "unit-7", "INTER", 0.5);
    EXPECT_TRUE(analytics->Events().empty());
    EXPECT_FALSE(capture.Contains("Firebase event"));
    // The one event is the interstitial, and the one revenue record is the impression. Both were
    // sent while analytics was not ready.
    EXPECT_EQ(attribution->Events().size(), 1u);
    EXPECT_EQ(attribution->AdRevenues().size(), 1u);

    identity->ReleaseChecks();
    Advance(0.25);
    EXPECT_TRUE(FirebaseEvents::IsReady());
    FirebaseEvents::LogEvent("now");
    // The list holds just the event sent after the start-up; the three analytics events attempted
    // before it were dropped.
    EXPECT_EQ(AnalyticsNames(), std::vector<std::string>{"now"});  // nothing queued from before
}

TEST_F(FirebaseEventsTest, AFailedStartUpLeavesAnalyticsOffForTheRun) {
    // Set before Create, because the component checks the dependencies during its own start-up.
    identity->inner.SetDependencyStatus(mobile::DependencyStatus::UnavailableMissing);
    Create();
    Advance(0.25);
    EXPECT_FALSE(FirebaseEvents::IsReady());
    EXPECT_EQ(capture.Count(LogLevel::Exception,
                            "InvalidOperationException: Could not resolve Firebase dependencies: UnavailableMissing"),
              1);

    // The authentication flows start the platform later; analytics stays off.
    identity->inner.SetDependencyStatus(mobile::DependencyStatus::Available);
    // The bootstrap succeeds this time, even though its earlier attempt failed, and is complete at
    // once without advancing time. The component does not follow: its failed start-up is final.
    ASSERT_TRUE(FirebaseBootstrap::EnsureInitializedAsync().IsCompletedSuccessfully());
    FirebaseEvents::LogEvent("after");
    EXPECT_FALSE(FirebaseEvents::IsReady());
    EXPECT_TRUE(analytics->Events().empty());
}

TEST_F(FirebaseEventsTest, AFailedCustomerIdHandOverIsLoggedAndAnalyticsStaysOn) {
    // The dependency check passes and the sign-in then yields no user, which separates the two
    // stages of the start-up.
    identity->inner.SetBehaviour(IdentityOperation::SignIn, IdentityBehaviour::NoUser, 1);
    Create();
    Advance(0.25);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "Firebase anonymous authentication returned no user."), 1);
    // Readiness depends on the dependency check, not on the sign-in. Only the customer id is lost,
    // and attribution receives none.
    EXPECT_TRUE(FirebaseEvents::IsReady());
    EXPECT_TRUE(attribution->CustomerUserIds().empty());
}

}  // namespace
}  // namespace hs::authtest
