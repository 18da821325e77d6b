#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

class PlayerSpawner;

// Name plates in a room scene: the screen canvas with its plate template,
// and the anchors on the player template where each role's plate hangs.
struct NamePlateScene {
    static constexpr float HiderAnchorHeight = 1.2f;
    static constexpr float HunterAnchorHeight = 2.1f;

    static void BuildCanvas();
    static void BuildAnchors(engine::GameObject& root, PlayerSpawner& spawner);
};

}  // namespace hs
