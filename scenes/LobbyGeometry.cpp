#include "scenes/LobbyGeometry.h"

#include <cmath>
#include <string>

#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"

namespace hs {

namespace {

void Block(engine::GameObject& parent, const std::string& name, Vector3 center, Vector3 size,
           Quaternion rotation = Quaternion::identity) {
    engine::GameObject* block = engine::World::Current().CreateGameObject(name, parent.transform());
    block->transform()->SetPositionAndRotation(center, rotation);
    block->AddComponent<physics::BoxCollider>()->SetSize(size);
}

}  // namespace

void LobbyGeometry::Build(engine::GameObject& parent) {
    constexpr float side = 2 * FloorHalfSize;
    constexpr float wallCenter = FloorHalfSize + WallThickness / 2;
    constexpr float wallLength = side + 2 * WallThickness;
    Block(parent, "Floor", {0, -0.5f, 0}, {side, 1, side});
    Block(parent, "WallNorth", {0, WallHeight / 2, wallCenter}, {wallLength, WallHeight, WallThickness});
    Block(parent, "WallSouth", {0, WallHeight / 2, -wallCenter}, {wallLength, WallHeight, WallThickness});
    Block(parent, "WallEast", {wallCenter, WallHeight / 2, 0}, {WallThickness, WallHeight, side});
    Block(parent, "WallWest", {-wallCenter, WallHeight / 2, 0}, {WallThickness, WallHeight, side});

    constexpr float ceilingSide = FloorHalfSize - CeilingFrom;
    constexpr float ceilingMiddle = (CeilingFrom + FloorHalfSize) / 2;
    Block(parent, "LowCeiling", {ceilingMiddle, CeilingUnderside + CeilingThickness / 2, ceilingMiddle},
          {ceilingSide, CeilingThickness, ceilingSide});

    Block(parent, "Step", {(StepFromX + StepToX) / 2, StepHeight / 2, 0},
          {StepToX - StepFromX, StepHeight, 2 * StepHalfWidth});

    // A slab turned about x so that its top face meets the floor at the
    // foot and rises toward -z (a positive turn about x tips +z down).
    float angle = SlopeDegrees * Mathf::Deg2Rad;
    float half = SlopeLength / 2, lift = SlopeThickness / 2;
    Vector3 center(0, half * std::sin(angle) - lift * std::cos(angle),
                   SlopeFootZ - lift * std::sin(angle) - half * std::cos(angle));
    Block(parent, "Slope", center, {2 * SlopeHalfWidth, SlopeThickness, SlopeLength},
          Quaternion::Euler(SlopeDegrees, 0, 0));
}

}  // namespace hs
