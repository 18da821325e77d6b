#pragma once

#include <functional>
#include <string>

#include "platform/engine/World.h"

namespace hs {

// The host at its settings panel before a round: it opens the panel, steps
// the mode, the hunter count and the two times to the round's choice with
// the panel's own buttons and sliders, picks the map entry and presses
// start. Every phone can print its white board as its player reads it.
class SettingsPanelPlay {
public:
    struct Choice {
        std::string mode = "Basic";  // "Basic" or "Infection"
        int hunters = 1;
        float hunterWaitMinutes = 1;
        float searchMinutes = 2;
        int mapEntry = 0;  // index into the panel's map entries (the random one last)
    };

    // The choice for round `round` (from 1) in a room of `players`: the
    // maps in turn, then the random entry; every other round is Infection.
    static Choice ForRound(engine::World& host, int round, int players);

    using Say = std::function<void(const std::string&)>;
    // On the host's World; false, with the reason, when the panel is not
    // there or refused a step.
    static bool SetUp(engine::World& host, const Choice& choice, const Say& say, std::string& failure);
    static bool PressStart(engine::World& host, const Say& say, std::string& failure);

    // The board's five lines as this phone shows them (markup removed).
    static std::string BoardAsShown(engine::World& world);
};

}  // namespace hs
