#pragma once

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/detail/ColliderGroups.h"

namespace hs::physics {
class Collider;
}

namespace hs::physics::detail {

// One Bullet collision world with its broadphase and dispatcher, and the
// colliders in it by arrival, and by the root of their hierarchy.
struct SceneWorld {
    SceneWorld();
    ~SceneWorld();

    static btDefaultCollisionConstructionInfo Pools();

    btDefaultCollisionConfiguration configuration{Pools()};
    btCollisionDispatcher dispatcher;
    btNullPairCache pairCache;  // nothing simulates: found pairs would only cost memory
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<Collider*> colliders;
    ColliderGroups groups;  // of colliders, invalidated with each that comes or goes
};

}  // namespace hs::physics::detail
