#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

class PlayerSpawner;
class ThirdPersonController;

// What shows a player to the others and to itself, on the player template:
// each set's animated body, rig, aim target and footsteps; the player's
// networked sounds, blink, weapon and camera set-up.
struct PlayerPresentation {
    // Animator parameters and the base layer's clip, with its step events.
    static constexpr float LocomotionClipLength = 0.5f;

    static void BuildHiderSet(engine::GameObject& set, ThirdPersonController& controller, PlayerSpawner& spawner);
    static void BuildHunterSet(engine::GameObject& set, ThirdPersonController& controller, PlayerSpawner& spawner);
    // After both sets: the pieces on the player object.
    static void BuildPlayer(engine::GameObject& root);
};

}  // namespace hs
