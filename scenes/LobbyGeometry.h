#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// The lobby's scenery, as colliders: a floor inside four walls, a wall to
// climb with a low ceiling in front of it, a crawl space too low to stand
// in, a step and a slope. Players gather on a ring round the middle.
struct LobbyGeometry {
    static constexpr float FloorHalfSize = 15;
    static constexpr float WallHeight = 4;
    // The face of the climbing wall that looks toward the middle.
    static constexpr float ClimbWallFaceZ = 10.75f;
    static constexpr float ClimbWallHalfWidth = 4;
    // The underside of the low ceiling, which spans x -2..2, z 8..10.5.
    static constexpr float LowCeilingUnderside = 1.7f;
    static constexpr float LowCeilingNearZ = 8;
    static constexpr float LowCeilingFarZ = 10.5f;
    // The underside of the crawl space over x -11.5..-8.5, z -1.5..1.5.
    static constexpr float CrawlspaceUnderside = 0.8f;
    static constexpr float CrawlspaceCenterX = -10;
    static constexpr float StepHeight = 0.2f;

    // Builds it into the scene being built (or the active one).
    static void Build();
    // Inside the walls, above the floor and finite: where a character may be.
    static bool Contains(Vector3 position);
};

}  // namespace hs
