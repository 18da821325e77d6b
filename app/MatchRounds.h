#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/RoundPlayer.h"
#include "foundation/GameTypes.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs {

class PlayerSpawner;

// The headless room's matches: the host starts each round as its settings
// panel would, scripted players play it, and every phone prints what its
// player sees of it: the phases, the map, who becomes a hunter, the shots,
// the caught hiders, the winner and the return to the lobby.
class MatchRounds {
public:
    struct Phone {
        std::string name;
        bool host = false;
        engine::World* world = nullptr;
        std::function<void(const std::string&)> say;
    };
    struct Settings {
        int rounds = 1;
        std::uint64_t seed = 1;
        // Set at the host's panel, whose sliders take whole minutes.
        float hunterWaitMinutes = 1;
        float searchMinutes = 2;
        double frameSeconds = 1.0 / 60.0;
        HiderStyle hiderStyle = HiderStyle::Hide;
    };

    MatchRounds(engine::testing::Sim& sim, std::vector<Phone> phones, Settings settings);
    ~MatchRounds();
    MatchRounds(const MatchRounds&) = delete;
    MatchRounds& operator=(const MatchRounds&) = delete;

    // Plays the rounds; false, with the reason in `failure`, when a round
    // does not start, does not end with a winner on every phone, or does
    // not bring every phone back to the lobby.
    bool Play(std::string& failure);

    // Simulated seconds spent in rounds, and how many ended.
    double RoundSeconds() const { return roundSeconds; }
    int RoundsPlayed() const { return roundsPlayed; }

private:
    struct Watch;

    bool PlayRound(int round, std::string& failure);
    bool StartRound(int round, std::string& failure);
    void Observe(Watch& watch);
    void AttachWatchers(Watch& watch);

    engine::testing::Sim& sim;
    Settings settings;
    std::vector<std::unique_ptr<Watch>> watches;
    int hook = 0;
    double waitSeconds = 0;
    double searchSeconds = 0;
    double roundSeconds = 0;
    int roundsPlayed = 0;
};

}  // namespace hs
