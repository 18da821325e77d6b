#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// The places players are moved to on a map (or, as the fallback, in the room).
class MapPlayerSpawnPoints final : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> PlayersPosition;
};

}  // namespace hs
