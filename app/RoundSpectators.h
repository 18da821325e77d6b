#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs {

// Spectating in the headless room: spectator phones join each running
// round as late joiners, say whom they watch and when that changes, and
// leave their spectator object for the menu when the round is over; caught
// players say that they are spectating and whom.
class RoundSpectators {
public:
    struct Phone {
        std::string name;
        engine::World* world = nullptr;
        bool spectator = false;
        std::function<void(const std::string&)> say;
    };

    RoundSpectators(engine::testing::Sim& sim, std::vector<Phone> phones, engine::World& host);
    ~RoundSpectators();
    RoundSpectators(const RoundSpectators&) = delete;
    RoundSpectators& operator=(const RoundSpectators&) = delete;

    // After the rounds: waits for every spectator to be back in the menu;
    // false, with the reason, when one never joined, never watched anyone
    // or stayed in the room.
    bool Finish(double frameSeconds, std::string& failure);

private:
    struct Watch;
    void Observe(Watch& watch);
    void ObserveSpectator(Watch& watch);
    void AttachManager(Watch& watch);
    bool HostRoundRunning() const;

    engine::testing::Sim& sim;
    engine::World& host;
    std::vector<std::unique_ptr<Watch>> watches;
    int hook = 0;
};

}  // namespace hs
