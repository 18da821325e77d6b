/*
 * Finds the persistent scene by moving a temporary object into it and asking that object where it
 * is. The other queries start from that scene, so each makes its own probe.
 */
#include "foundation/DontDestroyOnLoadUtility.h"

#include "platform/engine/World.h"

namespace hs {

engine::Scene& DontDestroyOnLoadUtility::GetDontDestroyOnLoadScene() {
    engine::World& world = engine::World::Current();
    engine::GameObject* probe = world.CreateGameObject(ProbeName);
    world.DontDestroyOnLoad(probe);
    // Read before the probe is given up for destruction.
    engine::Scene& scene = *probe->scene();
    world.Destroy(probe);
    return scene;
}

std::vector<engine::GameObject*> DontDestroyOnLoadUtility::GetPersistentRootObjects() {
    return GetDontDestroyOnLoadScene().GetRootGameObjects();
}

std::vector<engine::Behaviour*> DontDestroyOnLoadUtility::GetAllPersistentScripts() {
    return GetPersistentScripts<engine::Behaviour>();
}

}  // namespace hs
