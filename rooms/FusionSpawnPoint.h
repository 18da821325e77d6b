#pragma once

#include "platform/engine/Behaviour.h"

namespace hs {

// Marks, by its transform, where the host may place a player's character in
// the lobby scene.
class FusionSpawnPoint final : public engine::Behaviour {};

}  // namespace hs
