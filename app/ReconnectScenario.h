#pragma once

#include <cstdint>
#include <string>

#include "app/HeadlessRoomStage.h"

namespace hs {

// Plays one reconnect path on a room everyone has joined: "quick-rejoin",
// "restart", "away", "host-leaves" or "mixed"; the seed picks who and when.
// False, with the reason printed, when a player ends anywhere it should not.
bool RunReconnectScenario(const std::string& name, std::uint64_t seed, HeadlessRoomStage& stage);

}  // namespace hs
