#pragma once

#include <map>
#include <string>
#include <string_view>

namespace hs {

// The attribution events. They go out only once the attribution service
// has started (AppsFlyerBootstrap); earlier ones are dropped, not queued.
// State is per World (the current one).
class AppsFlyerEvents {
public:
    static constexpr std::string_view AdShownEvent = "ad_shown";
    static constexpr std::string_view RoomCreatedEvent = "room_created";
    static constexpr std::string_view RoomJoinedEvent = "room_joined";
    static constexpr std::string_view MatchStartedEvent = "match_started";
    static constexpr std::string_view MatchCompletedEvent = "match_completed";

    static void RoomCreated(bool isPublic, int maxPlayers);
    // The join mode's name in lower case ("" when there is none).
    static void RoomJoined(std::string_view joinMode);
    // The mode's name in lower case. Also records the start for the
    // completed match's duration.
    static void MatchStarted(std::string_view mapName, std::string_view gameMode, int playerCount);
    // The result's name in lower case; the duration only after a recorded
    // start.
    static void MatchCompleted(std::string_view winningSide);
    // A blank share target is sent as "unknown".
    static void ShareCompleted(std::string_view platform);
    static void AdShown(std::string_view adType);
    static void AdImpression(std::string_view networkName, std::string_view adUnitId, std::string_view adFormat,
                             double revenue);
    static void SendEvent(std::string_view eventName, std::map<std::string, std::string> parameters);

    // Started and the service exists. The first false answer of a run logs
    // one warning.
    static bool IsSdkReady();

    // Real seconds since start-up of the last "match_started"; -1 for none.
    static double MatchStartedAt();
};

}  // namespace hs
