/*
 * Hands the build index to the component's own World; the runner goes unused.
 */
#include "platform/net/NetworkSceneManagerDefault.h"

#include "platform/engine/World.h"

namespace hs::net {

engine::Scene* NetworkSceneManagerDefault::LoadScene(NetworkRunner&, int buildIndex) {
    return world().LoadScene(buildIndex);
}

}  // namespace hs::net
