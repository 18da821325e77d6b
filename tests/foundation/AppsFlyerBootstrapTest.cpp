/*
 * Drives the static AppsFlyerBootstrap calls inside a simulated World and checks what reaches a
 * recording attribution service. The calls follow one path: Configure, Initialize, then one of two
 * start calls, and the recorded call lists pin that order. A customer id may arrive before or
 * after Initialize. Tests that loop over cases build a new Sim and World for each pass, because
 * initialising and starting happen once and must begin afresh.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/AppsFlyerBootstrap.h"
#include "tests/foundation/AppsFlyerTestWorld.h"

namespace hs {
namespace {

using Calls = std::vector<std::string>;

#ifdef HS_DEVELOPMENT_BUILD
// The value IsDebug is expected to have, so this test and the code under test must be built with
// the same HS_DEVELOPMENT_BUILD setting.
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

using AppsFlyerBootstrapTest = AppsFlyerTestWorld;

TEST_F(AppsFlyerBootstrapTest, InitializeSetsDebugModeThenInitsThenAppliesAnEarlierCustomerId) {
    // The id is padded to show that trimming also applies to an id kept for later: the service
    // receives "user42".
    AppsFlyerBootstrap::SetCustomerUserId("  user42 ");
    EXPECT_TRUE(attribution->Calls().empty());  // not initialised yet: kept for later
    EXPECT_FALSE(AppsFlyerBootstrap::CanStart());

    AppsFlyerBootstrap::Initialize();
    AppsFlyerBootstrap::Initialize();  // once only

    // Comparing the whole list checks order and count together; a second Initialize that did
    // anything would add entries here.
    EXPECT_EQ(attribution->Calls(), (Calls{"SetIsDebug", "InitSdk", "SetCustomerUserId"}));
    EXPECT_EQ(attribution->IsDebug(), kDevelopmentBuild);
    ASSERT_EQ(attribution->Inits().size(), 1u);
    EXPECT_EQ(attribution->Inits()[0].DevKey, kDevKey);
    EXPECT_EQ(attribution->Inits()[0].AppId, kAppId);
    EXPECT_EQ(attribution->CustomerUserIds(), (Calls{"user42"}));
    EXPECT_TRUE(AppsFlyerBootstrap::CanStart());
}

TEST_F(AppsFlyerBootstrapTest, CustomerIdsAreTrimmedBlankOnesIgnoredAndALaterOneReplaces) {
    AppsFlyerBootstrap::Initialize();
    // The last entry is a no-break space and an ideographic space, so the blank check has to know
    // Unicode spaces and not just ASCII ones.
    for (const char* blank : {"", "   ", "\t\n", "\u00a0\u3000"}) AppsFlyerBootstrap::SetCustomerUserId(blank);
    EXPECT_TRUE(attribution->CustomerUserIds().empty());

    AppsFlyerBootstrap::SetCustomerUserId("first");
    AppsFlyerBootstrap::SetCustomerUserId("\u00a0second\t");
    // A blank id does not clear the current one, so "second" stays in place and nothing more is
    // forwarded.
    AppsFlyerBootstrap::SetCustomerUserId(" ");
    EXPECT_EQ(attribution->CustomerUserIds(), (Calls{"first", "second"}));
    EXPECT_EQ(AppsFlyerBootstrap::CustomerUserId(), "second");
}

TEST_F(AppsFlyerBootstrapTest, AMalformedDeveloperKeyLeavesAttributionOffWithoutLoggingTheKey) {
    struct Case {
        const char* name;
        std::string key;
    };
    // A well-formed key here is 22 ASCII letters and digits, and the rows each miss that in one
    // way. The last row is 20 ASCII characters plus one digit that takes two bytes in UTF-8, so it
    // is 22 bytes long and only a check of the characters themselves can reject it.
    std::vector<Case> cases{
        {"unset", ""},
        {"21 characters", "Ab12Cd34Ef56Gh78Ij90K"},
        {"23 characters", "Ab12Cd34Ef56Gh78Ij90Klm"},
        {"punctuation", "Ab12Cd34Ef56Gh78Ij90K-"},
        {"non-ASCII digit", "Ab12Cd34Ef56Gh78Ij90\u0663"},
    };
    for (const auto& c : cases) {
        engine::testing::Sim other;
        engine::World& phone = other.AddWorld("phone");
        // Makes this pass's World the current one in place of the fixture's, so the static calls
        // below act on it.
        engine::WorldScope in(phone);
        LogCapture log(phone.logger());
        auto service = std::make_shared<mobile::AttributionServiceHeadless>();
        mobile::AttributionService::Install(phone, service);
        AppsFlyerBootstrap::Configure({c.key, kAppId});

        AppsFlyerBootstrap::Initialize();
        AppsFlyerBootstrap::StartForAtt(false);

        EXPECT_FALSE(AppsFlyerBootstrap::IsInitialized()) << c.name;
        EXPECT_FALSE(AppsFlyerBootstrap::IsStarted()) << c.name;
        EXPECT_TRUE(service->Calls().empty()) << c.name;
        // One warning in total, although both Initialize and StartForAtt ran with the bad key.
        EXPECT_EQ(log.Count(LogLevel::Warning, "developer key is not configured"), 1) << c.name;
        if (!c.key.empty()) {
            EXPECT_FALSE(log.Contains(c.key)) << c.name;
        }
    }
}

TEST_F(AppsFlyerBootstrapTest, StartAfterConsentSetsEveryConsentToTheAnswerThenStartsOnce) {
    for (bool hasConsent : {true, false}) {
        engine::testing::Sim other;
        engine::World& phone = other.AddWorld("phone");
        engine::WorldScope in(phone);
        LogCapture log(phone.logger());
        auto service = std::make_shared<mobile::AttributionServiceHeadless>();
        mobile::AttributionService::Install(phone, service);
        AppsFlyerBootstrap::Configure({kDevKey, kAppId});
        AppsFlyerBootstrap::Initialize();

        AppsFlyerBootstrap::StartAfterPrivacyConsent(hasConsent);
        // The opposite answer and the ATT start that follows come after the SDK has started, so
        // neither may add a call or alter the consent already given.
        AppsFlyerBootstrap::StartAfterPrivacyConsent(!hasConsent);
        AppsFlyerBootstrap::StartForAtt(false);

        EXPECT_EQ(service->Calls(), (Calls{"SetIsDebug", "InitSdk", "SetConsentData", "StartSdk"}));
        ASSERT_EQ(service->Consents().size(), 1u);
        const auto& consent = service->Consents()[0];
        // The GDPR question is left unanswered, while the three consent fields all take the
        // player's answer.
        EXPECT_FALSE(consent.IsUserSubjectToGdpr.has_value());
        EXPECT_EQ(consent.HasConsentForDataUsage, hasConsent);
        EXPECT_EQ(consent.HasConsentForAdsPersonalization, hasConsent);
        EXPECT_EQ(consent.HasConsentForAdStorage, hasConsent);
        EXPECT_TRUE(AppsFlyerBootstrap::IsStarted());
        // CanStart holds only between Initialize and the start: it is false before the first and
        // false again after the second.
        EXPECT_FALSE(AppsFlyerBootstrap::CanStart());
        EXPECT_EQ(log.Count(LogLevel::Info, "AppsFlyer SDK started after privacy authorization was handled."), 1);
    }
}

TEST_F(AppsFlyerBootstrapTest, StartForAttStartsWithoutConsentDataAndNothingStartsBeforeInitialize) {
    AppsFlyerBootstrap::StartForAtt(true);
    // Early starts are dropped, not remembered. Had this one been kept, SetConsentData would
    // appear in the list checked after Initialize.
    AppsFlyerBootstrap::StartAfterPrivacyConsent(true);
    EXPECT_TRUE(attribution->Calls().empty());
    EXPECT_FALSE(AppsFlyerBootstrap::IsStarted());

    AppsFlyerBootstrap::Initialize();
    AppsFlyerBootstrap::StartForAtt(true);
    EXPECT_EQ(attribution->Calls(), (Calls{"SetIsDebug", "InitSdk", "StartSdk"}));
    EXPECT_TRUE(AppsFlyerBootstrap::IsStarted());
}

// Works on the real process environment, so both variables are cleared first to keep values from
// the calling shell out of the unset case.
TEST(AppsFlyerSettingsTest, ComeFromTheEnvironmentWhenSet) {
    ::unsetenv("HS_ATTRIBUTION_DEV_KEY");
    ::unsetenv("HS_ATTRIBUTION_APP_ID");
    AppsFlyerSettings unset = AppsFlyerSettings::FromEnvironment();
    EXPECT_TRUE(unset.DevKey.empty());
    EXPECT_TRUE(unset.AppId.empty());

    ::setenv("HS_ATTRIBUTION_DEV_KEY", "Ab12Cd34Ef56Gh78Ij90Kl", 1);
    ::setenv("HS_ATTRIBUTION_APP_ID", "42", 1);
    // The variables are cleared again before the checks, so the settings must hold their own
    // copies of the texts.
    AppsFlyerSettings set = AppsFlyerSettings::FromEnvironment();
    ::unsetenv("HS_ATTRIBUTION_DEV_KEY");
    ::unsetenv("HS_ATTRIBUTION_APP_ID");
    EXPECT_EQ(set.DevKey, "Ab12Cd34Ef56Gh78Ij90Kl");
    EXPECT_EQ(set.AppId, "42");
}

// Uses a plain TEST because the AppsFlyerTestWorld fixture would install a service. The key is
// well formed, which leaves the absent service as the only reason to stay off.
TEST(AppsFlyerBootstrapWithoutService, InitializeWithoutAServiceLeavesItOff) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    engine::WorldScope in(phone);
    AppsFlyerBootstrap::Configure({"Ab12Cd34Ef56Gh78Ij90Kl", "1"});
    AppsFlyerBootstrap::Initialize();
    AppsFlyerBootstrap::SetCustomerUserId("user");
    AppsFlyerBootstrap::StartForAtt(false);
    EXPECT_FALSE(AppsFlyerBootstrap::IsInitialized());
    EXPECT_FALSE(AppsFlyerBootstrap::IsStarted());
    // The id is remembered even though there is no service to pass it to.
    EXPECT_EQ(AppsFlyerBootstrap::CustomerUserId(), "user");
}

}  // namespace
}  // namespace hs
