#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace hs {

class GameplayManager;

// What one phone shows of its own player's map-move flight: take-off (the
// flight's look, the interface gone), in the air, the landing, and the
// ground again with the game's look and the interface back.
class MapMoveFlightView {
public:
    // Says each change of the flight's phase since the last call.
    template <class Say>
    void Observe(engine::World& world, Say&& say) {
        std::string line;
        if (Step(world, line)) say(line);
    }

    // False, with the reason, when the phone is not back on the ground with
    // its interface, the game's look and its player free to move.
    bool Settled(engine::World& world, std::string& why) const;

    int Flights() const { return flights; }

private:
    enum class Phase { Ground, TakingOff, InTheAir, Landing };
    bool Step(engine::World& world, std::string& line);
    // The phone's gameplay manager, looked up again only once the one found
    // is gone (the room left, its scene unloaded).
    GameplayManager* Gameplay(engine::World& world) const;

    mutable engine::Ref<GameplayManager> gameplay_;

    Phase phase = Phase::Ground;
    bool awaitingRelease = false;
    int flights = 0;
};

}  // namespace hs
