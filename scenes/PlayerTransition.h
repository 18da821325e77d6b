#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

class PlayerSpawner;

// The map-move flight on the player template: a hovering camera above the
// character, the fly rig, a fading overlay and the flight's music. The
// objects it hides are the models inside each role's set, so that the
// set's own activity keeps the other role's model out of sight after the
// flight shows both again.
struct PlayerTransition {
    static constexpr const char* TransitionMusicClip = "TransitionMusic";
    static constexpr float TransitionMusicSeconds = 8;

    static void Build(engine::GameObject& root, PlayerSpawner& spawner);
};

}  // namespace hs
