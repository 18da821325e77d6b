#pragma once

namespace hs {

class GameResultManager;
class MapPlayerMover;
class TimerManager;

// The room scene's wiring of the match phases to the timers' events:
//   end of "SelectingHunters"  -> hiders onto the map, "HuntersAreComming"
//   end of "HuntersAreComming" -> hunters onto the map, "GameplaySearch"
//   start of "GameplaySearch"  -> the round is watched for the hunters' win
//   end of "GameplaySearch" and of "RevealOtherHiders" -> the round's end
// Timer events fire on every peer; each step acts on the host alone, once.
class MatchPhaseChain {
public:
    static constexpr const char* SelectingHunters = "SelectingHunters";
    static constexpr const char* HuntersAreComming = "HuntersAreComming";
    static constexpr const char* GameplaySearch = "GameplaySearch";
    static constexpr const char* RevealOtherHiders = "RevealOtherHiders";

    // Adds the persistent listeners to the timers present in `timers`.
    static void Wire(TimerManager& timers, MapPlayerMover& mover, GameResultManager& result);
};

}  // namespace hs
