#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs {

class PlayerSpawner;

// Everyone in the lobby plays for a while: each phone gets a scripted
// player (walking, looking, sprinting, crouching, jumping; hiders also go
// and cling to the climbing wall), and each phone says now and then where
// it sees every player and what they are doing.
class LobbyPlay {
public:
    struct Peer {
        std::string name;
        engine::World* world = nullptr;
    };
    using Say = std::function<void(std::size_t peer, const std::string& what)>;

    LobbyPlay(engine::testing::Sim& sim, std::vector<Peer> peers, std::uint64_t seed, Say say, std::ostream& out);

    // Plays `seconds` of lobby time (longer while a hider has yet to reach
    // its wall, up to three times as long), then stops the players and checks
    // what every phone sees: false, with the reason on `out`, when a
    // player is outside the lobby or not where the host has it, or a hider
    // never managed to cling.
    bool Run(double seconds);

    // One phone's line about one player: where, and doing what.
    static std::string Describe(const PlayerSpawner& player);

private:
    void Report();
    // Whether every phone shows every player where the host has it, in the
    // lobby; what is wrong goes to `to`.
    bool Check(std::ostream& to);

    engine::testing::Sim& sim;
    std::vector<Peer> peers;
    std::uint64_t seed;
    Say say;
    std::ostream& out;
};

}  // namespace hs
