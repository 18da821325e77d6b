#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs {

// Every player in the room paints a dab on its own body; then each phone
// says how many painted bodies it sees, and every phone must show every
// body byte for byte as the host's copy shows it.
class PaintedBodies {
public:
    struct Phone {
        std::string name;
        engine::World* world = nullptr;
        std::function<void(const std::string&)> say;
    };

    // This phone's copy of every painted player's pose image, by name.
    static std::map<std::string, std::vector<std::uint8_t>> PoseImages(engine::World& world);

    // False, with the reason on `out`, when a phone shows a body otherwise.
    static bool Run(engine::testing::Sim& sim, const std::vector<Phone>& phones, double frameSeconds, std::ostream& out);
};

}  // namespace hs
