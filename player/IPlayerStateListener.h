#pragma once

#include "foundation/GameTypes.h"

namespace hs::engine {
class GameObject;
}

namespace hs {

// Told which character set of the local player is shown, for which role.
class IPlayerStateListener {
public:
    virtual ~IPlayerStateListener() = default;
    virtual void OnPlayerEnsembleChanged(PlayerEnsemble role, engine::GameObject* characterSet) = 0;
};

}  // namespace hs
