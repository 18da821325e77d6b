#pragma once

#include "platform/core/Vector3.h"

namespace hs::engine {
class GameObject;
}

namespace hs {

// The lobby's room as colliders, in metres on the default layer: a square
// floor whose top is y = 0, walls around it, a low ceiling over one corner,
// a step and a slope. The spawn ring (GameScenes::LobbySpawnRadius) lies on
// open floor, clear of all of them.
class LobbyGeometry {
public:
    static constexpr float FloorHalfSize = 15;
    static constexpr float WallHeight = 4;
    static constexpr float WallThickness = 1;

    // The low ceiling covers x and z from CeilingFrom to the walls.
    static constexpr float CeilingFrom = 9;
    static constexpr float CeilingUnderside = 2.2f;
    static constexpr float CeilingThickness = 0.3f;

    // The step: a block across x from StepFromX, StepHeight high.
    static constexpr float StepFromX = -12;
    static constexpr float StepToX = -8;
    static constexpr float StepHalfWidth = 3;
    static constexpr float StepHeight = 0.25f;

    // The slope rises toward the south wall (-z) from SlopeFootZ, at
    // SlopeDegrees, SlopeLength along its surface.
    static constexpr float SlopeFootZ = -9;
    static constexpr float SlopeDegrees = 20;
    static constexpr float SlopeLength = 6;
    static constexpr float SlopeHalfWidth = 3;
    static constexpr float SlopeThickness = 0.5f;

    // Builds every piece under `parent`.
    static void Build(engine::GameObject& parent);
};

}  // namespace hs
