#pragma once

#include <optional>
#include <string>

#include "platform/core/Vector3.h"

namespace hs {

// What a player stands on, in the physics of the peer that looks: the
// collider met straight below its feet (from half a metre above them to
// half a metre below), or nothing.
class LobbyGround {
public:
    static std::optional<std::string> Under(Vector3 feet);
};

}  // namespace hs
