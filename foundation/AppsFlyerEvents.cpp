/*
 * Turns game moments into named events with string parameters for the attribution service. Every
 * event except ad revenue goes through SendEvent; ad revenue has a service call of its own. Both
 * paths ask IsSdkReady first and drop the event when it answers no. A per-World slot carries the
 * start time from MatchStarted to MatchCompleted, and the flag that keeps the warning from
 * repeating.
 */
#include "foundation/AppsFlyerEvents.h"

#include <algorithm>
#include <cmath>

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/mobile/AttributionService.h"

namespace hs {
namespace {

struct EventsState {
    // Negative means no start is recorded; MatchCompleted accepts zero as a real start time.
    double matchStartedAt = -1;
    bool warnedSdkNotReady = false;
};

EventsState& State() { return engine::World::Current().Slot<EventsState>(); }

std::string Str(std::string_view s) { return std::string(s); }

}  // namespace

void AppsFlyerEvents::RoomCreated(bool isPublic, int maxPlayers) {
    SendEvent(RoomCreatedEvent, {{"visibility", isPublic ? "public" : "private"},
                                 {"max_players", std::to_string(maxPlayers)}});
}

void AppsFlyerEvents::RoomJoined(std::string_view joinMode) { SendEvent(RoomJoinedEvent, {{"join_mode", Str(joinMode)}}); }

void AppsFlyerEvents::MatchStarted(std::string_view mapName, std::string_view gameMode, int playerCount) {
    // Recorded whether or not the event can be sent, so a match that begins before the SDK starts
    // and ends after it still reports its duration.
    State().matchStartedAt = engine::World::Current().RealtimeSinceStartup();
    SendEvent(MatchStartedEvent,
              {{"map", Str(mapName)}, {"game_mode", Str(gameMode)}, {"player_count", std::to_string(playerCount)}});
}

void AppsFlyerEvents::MatchCompleted(std::string_view winningSide) {
    EventsState& state = State();
    std::map<std::string, std::string> parameters{{"winning_side", Str(winningSide)}};
    if (state.matchStartedAt >= 0) {
        // A match from 10.0 to 72.5 lasts 62.5 and is sent as "62"; one ending at 73.5 lasts 63.5
        // and is sent as "64".
        double elapsed = engine::World::Current().RealtimeSinceStartup() - state.matchStartedAt;
        // Halves go to the even neighbour (the default rounding mode).
        double seconds = std::max(0.0, std::nearbyint(elapsed));
        parameters["duration_seconds"] = std::to_string(static_cast<long long>(seconds));
    }
    // Cleared even when the event is then dropped, so a second completion without a new start
    // carries no duration.
    state.matchStartedAt = -1;
    SendEvent(MatchCompletedEvent, std::move(parameters));
}

void AppsFlyerEvents::ShareCompleted(std::string_view platform) {
    SendEvent("af_share", {{"af_description", "share_app"},
                           {"platform", Text::IsNullOrWhiteSpace(platform) ? "unknown" : Str(platform)}});
}

void AppsFlyerEvents::AdShown(std::string_view adType) { SendEvent(AdShownEvent, {{"ad_type", Str(adType)}}); }

void AppsFlyerEvents::AdImpression(std::string_view networkName, std::string_view adUnitId, std::string_view adFormat,
                                   double revenue) {
    // This path bypasses SendEvent, so it needs its own check; before initialisation Service() is
    // null and the call below would dereference it.
    if (!IsSdkReady()) return;
    mobile::AdRevenueRecord record;
    record.MonetizationNetwork = Str(networkName);
    record.Mediation = mobile::MediationNetwork::AppLovin;
    record.CurrencyIso4217Code = "USD";
    record.EventRevenue = revenue;
    AppsFlyerBootstrap::Service()->LogAdRevenue(record, {{"ad_unit", Str(adUnitId)}, {"ad_type", Str(adFormat)}});
}

void AppsFlyerEvents::SendEvent(std::string_view eventName, std::map<std::string, std::string> parameters) {
    if (!IsSdkReady()) return;
    std::string name = Str(eventName);
    AppsFlyerBootstrap::Service()->SendEvent(name, parameters);
    Log::Info("AppsFlyer event: " + name);
}

bool AppsFlyerEvents::IsSdkReady() {
    // The started flag stays set for good while the service is looked up anew on each call, so
    // both are tested before callers dereference it.
    if (AppsFlyerBootstrap::IsStarted() && AppsFlyerBootstrap::Service() != nullptr) return true;
    EventsState& state = State();
    if (!state.warnedSdkNotReady) {
        state.warnedSdkNotReady = true;
        Log::Warning("AppsFlyer event skipped because the SDK has not started yet.");
    }
    return false;
}

double AppsFlyerEvents::MatchStartedAt() { return State().matchStartedAt; }

}  // namespace hs
