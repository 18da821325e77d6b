/*
 * Checks what AppsFlyerEvents hands to the recording attribution service: event names and
 * parameters, ad revenue records and match durations. Events pass only after AppsFlyerBootstrap
 * has started the SDK; earlier ones are dropped and not queued. Match timing does not depend on
 * that gate: MatchStarted stores a start time from the simulated clock and MatchCompleted uses it
 * up. Tests that are not about the gate call StartAttribution first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/AppsFlyerEvents.h"
#include "tests/foundation/AppsFlyerTestWorld.h"

namespace hs {
namespace {

using Params = std::map<std::string, std::string>;
// The log text that is counted below, so it has to change together with the message in the code
// under test.
constexpr const char* kNotReady = "AppsFlyer event skipped because the SDK has not started yet.";

using AppsFlyerEventsTest = AppsFlyerTestWorld;

TEST_F(AppsFlyerEventsTest, EventsBeforeTheStartAreDroppedWithOneWarningThenSent) {
    AppsFlyerBootstrap::Initialize();  // initialised, consent not yet resolved
    AppsFlyerEvents::RoomCreated(true, 8);
    AppsFlyerEvents::AdShown("interstitial");
    AppsFlyerEvents::AdImpression("net", "unit", "INTER", 0.01);
    AppsFlyerEvents::SendEvent("custom", {});
    EXPECT_FALSE(AppsFlyerEvents::IsSdkReady());

    EXPECT_TRUE(attribution->Events().empty());
    EXPECT_TRUE(attribution->AdRevenues().empty());
    // Four dropped calls, ad revenue among them, share a single warning.
    EXPECT_EQ(capture.Count(LogLevel::Warning, kNotReady), 1);

    AppsFlyerBootstrap::StartAfterPrivacyConsent(true);
    AppsFlyerEvents::RoomCreated(false, 4);
    ASSERT_EQ(attribution->Events().size(), 1u);  // nothing queued from before
    EXPECT_EQ(attribution->Events()[0].Name, "room_created");
    EXPECT_EQ(capture.Count(LogLevel::Info, "AppsFlyer event: room_created"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, kNotReady), 1);
}

TEST_F(AppsFlyerEventsTest, EventsCarryTheirParametersAsTexts) {
    StartAttribution();
    struct Case {
        std::function<void()> send;
        std::string name;
        Params parameters;
    };
    // Numbers and flags become texts, for example true and 8 give "public" and "8". An empty join
    // mode is passed on as it is, whereas an empty or blank share platform becomes "unknown".
    std::vector<Case> cases{
        {[] { AppsFlyerEvents::RoomCreated(true, 8); }, "room_created", {{"visibility", "public"}, {"max_players", "8"}}},
        {[] { AppsFlyerEvents::RoomCreated(false, 12); }, "room_created", {{"visibility", "private"}, {"max_players", "12"}}},
        {[] { AppsFlyerEvents::RoomJoined("spectator"); }, "room_joined", {{"join_mode", "spectator"}}},
        {[] { AppsFlyerEvents::RoomJoined(""); }, "room_joined", {{"join_mode", ""}}},
        {[] { AppsFlyerEvents::MatchStarted("Farm", "infection", 6); }, "match_started",
         {{"map", "Farm"}, {"game_mode", "infection"}, {"player_count", "6"}}},
        {[] { AppsFlyerEvents::ShareCompleted("com.chat.app"); }, "af_share",
         {{"af_description", "share_app"}, {"platform", "com.chat.app"}}},
        {[] { AppsFlyerEvents::ShareCompleted(""); }, "af_share", {{"af_description", "share_app"}, {"platform", "unknown"}}},
        {[] { AppsFlyerEvents::ShareCompleted(" \t"); }, "af_share", {{"af_description", "share_app"}, {"platform", "unknown"}}},
        {[] { AppsFlyerEvents::AdShown("rewarded"); }, "ad_shown", {{"ad_type", "rewarded"}}},
    };
    // The recorded list keeps growing through the loop, so case i is found at index i; the size
    // assertion guards that access.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].send();
        ASSERT_EQ(attribution->Events().size(), i + 1);
        EXPECT_EQ(attribution->Events()[i].Name, cases[i].name) << i;
        EXPECT_EQ(attribution->Events()[i].Parameters, cases[i].parameters) << i;
    }
}

TEST_F(AppsFlyerEventsTest, AdImpressionLogsARevenueRecordInDollars) {
    StartAttribution();
    AppsFlyerEvents::AdImpression("SomeNetwork", "unit-7", "REWARDED", 0.0125);
    // An empty network name and zero revenue still produce a record.
    AppsFlyerEvents::AdImpression("", "unit-8", "INTER", 0);
    ASSERT_EQ(attribution->AdRevenues().size(), 2u);
    const auto& first = attribution->AdRevenues()[0];
    EXPECT_EQ(first.Record.MonetizationNetwork, "SomeNetwork");
    EXPECT_EQ(first.Record.Mediation, mobile::MediationNetwork::AppLovin);
    EXPECT_EQ(first.Record.CurrencyIso4217Code, "USD");
    // The amount is compared exactly because it must pass through unscaled and unrounded.
    EXPECT_EQ(first.Record.EventRevenue, 0.0125);
    EXPECT_EQ(first.AdditionalParameters, (Params{{"ad_unit", "unit-7"}, {"ad_type", "REWARDED"}}));
    EXPECT_EQ(attribution->AdRevenues()[1].Record.MonetizationNetwork, "");
    EXPECT_TRUE(attribution->Events().empty());
}

TEST_F(AppsFlyerEventsTest, MatchDurationRoundsHalvesToEvenAndNeedsARecordedStart) {
    StartAttribution();
    struct Case {
        double seconds;
        const char* duration;
    };
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and 0.5 gives 0. Other values
    // go to the nearest second, as 61.6 gives 62.
    for (Case c : {Case{12.5, "12"}, Case{13.5, "14"}, Case{12.4, "12"}, Case{0.5, "0"}, Case{0, "0"}, Case{61.6, "62"}}) {
        AppsFlyerEvents::MatchStarted("Farm", "basic", 4);
        // Zero is a valid start time, since -1 is the value that means no match is being timed.
        EXPECT_GE(AppsFlyerEvents::MatchStartedAt(), 0);
        // The clock takes whole microseconds; 12.5 seconds becomes 12500000, so the halves stay
        // exact.
        sim.clock().AdvanceMicroseconds(static_cast<std::int64_t>(c.seconds * 1e6));
        AppsFlyerEvents::MatchCompleted("hiderswin");
        EXPECT_EQ(attribution->Events().back().Parameters,
                  (Params{{"winning_side", "hiderswin"}, {"duration_seconds", c.duration}}))
            << c.seconds;
        // Completing a match clears its start, which keeps a later completion from reusing it.
        EXPECT_EQ(AppsFlyerEvents::MatchStartedAt(), -1);
    }

    // A completion without a start (or a second one) has no duration.
    AppsFlyerEvents::MatchCompleted("hunterswin");
    // The event is still sent in this case, just without the duration_seconds entry.
    EXPECT_EQ(attribution->Events().back().Name, "match_completed");
    EXPECT_EQ(attribution->Events().back().Parameters, (Params{{"winning_side", "hunterswin"}}));
}

TEST_F(AppsFlyerEventsTest, AMatchStartedBeforeTheServiceStartedStillTimesTheMatch) {
    AppsFlyerBootstrap::Initialize();
    AppsFlyerEvents::MatchStarted("Farm", "basic", 4);  // dropped, but the start is recorded
    sim.clock().AdvanceSeconds(30);
    AppsFlyerBootstrap::StartForAtt(false);
    AppsFlyerEvents::MatchCompleted("hunterswin");
    // Only the completion was recorded, yet it carries the full 30 seconds that passed before the
    // service started.
    ASSERT_EQ(attribution->Events().size(), 1u);
    EXPECT_EQ(attribution->Events()[0].Parameters.at("duration_seconds"), "30");
}

}  // namespace
}  // namespace hs
