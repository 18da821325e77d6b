#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Scene.h"

namespace hs::net {

class NetworkRunner;

// Loads the session's scene for a runner (single mode, by build index).
// The runner numbers the scene's networked objects once it is loaded.
class NetworkSceneManagerDefault : public engine::Behaviour {
public:
    virtual engine::Scene* LoadScene(NetworkRunner& runner, int buildIndex);
};

}  // namespace hs::net
