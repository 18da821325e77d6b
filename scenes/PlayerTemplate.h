#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

// The gameplay player's networked template: the player object at the
// character's feet, carrying the capsule both character sets move (the one
// pose that replicates), and one child set per role with its controller,
// wall attachment, head-room checks and movement state.
struct PlayerTemplate {
    // One role's sizes and speeds (metres, seconds, degrees).
    struct CharacterTuning {
        float standHeight;
        float crouchHeight;
        float radius;
        float forwardSpeed;
        float strafeSpeed;
        float jumpHeight;
        float mass;
        float attachedSpeed;
        float climbSpeed;
        float rotationSmoothing;
        // The wall probe: its height above the feet, its downward ground
        // ray and its sphere. The ray reaches below the feet of a standing
        // character, and the sphere never reaches the floor once the ray
        // is clear, so only scenery beside or above is clung to.
        float attachProbeHeight;
        float minAttachHeight;
        float detectRadius;
        // The stand-up cast starts inside the crouched capsule.
        float standCheckHeight;
        float standCheckDistance;
        // The ceiling ray starts at the top of the standing capsule.
        float ceilingRayDistance;
    };

    static constexpr float StepOffset = 0.3f;
    static constexpr float SlopeLimit = 45;
    static constexpr float SkinWidth = 0.02f;

    static const CharacterTuning& Hider();
    static const CharacterTuning& Hunter();

    static void Build(engine::GameObject& root);
};

}  // namespace hs
