#pragma once

#include "platform/engine/World.h"

namespace hs {

// The object layers the game's scenes and templates use.
struct GameLayers {
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    // Player characters: queries for scenery leave them out.
    static constexpr int Player = 8;
    // The local player's gun, drawn by its gun camera only.
    static constexpr int LocalWeapon = 9;
    // The body a hider paints, while it paints: what the screen painter's rays meet.
    static constexpr int PaintTarget = 10;

    // What characters cling to and stand on.
    static constexpr int SceneryMask = 1 << Default;

    // Names the layers in `world`.
    static void Register(engine::World& world);
};

}  // namespace hs
