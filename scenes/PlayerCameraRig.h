#pragma once

#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterController.h"

namespace hs {

// The player template's camera rig: a third-person orbit inside the hider
// set and a first-person pan-tilt inside the hunter set (so the shown set
// decides which one renders), a paint-mode orbit, the player's camera with
// its brain, the zoom, and the input provider that feeds each input record.
struct PlayerCameraRig {
    static constexpr float HiderTargetHeight = 0.8f;
    static constexpr float HunterEyeHeight = 1.6f;
    static constexpr float OrbitRadius = 3;

    static void Build(engine::GameObject& root, engine::GameObject& hiderSet, engine::GameObject& hunterSet,
                      physics::CharacterController* capsule);
};

}  // namespace hs
