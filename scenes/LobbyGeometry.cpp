/*
 * Builds the lobby's colliders from the constants in LobbyGeometry and tells whether a position
 * lies in the room. Boxes are placed by their centres, so a face becomes a centre by adding half
 * the thickness. Contains looks only at the room's limits, so a point inside the climbing wall
 * still counts as inside.
 */
#include "scenes/LobbyGeometry.h"

#include <cmath>
#include <string>

#include "platform/core/Quaternion.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/GameLayers.h"

namespace hs {

namespace {

void Box(engine::GameObject* parent, const std::string& name, Vector3 center, Vector3 size,
         Quaternion rotation = Quaternion::identity) {
    engine::GameObject* object = engine::World::Current().CreateGameObject(name, parent->transform());
    object->SetLayer(GameLayers::Default);
    object->transform()->SetPositionAndRotation(center, rotation);
    object->AddComponent<physics::BoxCollider>()->SetSize(size);
}

}  // namespace

void LobbyGeometry::Build() {
    engine::GameObject* root = engine::World::Current().CreateGameObject("LobbyGeometry");
    const float half = FloorHalfSize;
    const float wallY = WallHeight / 2;
    // The floor is 1 thick and centred at -0.5, which puts its top at y = 0. The extra 2 makes it
    // 32 wide, so it reaches 16 each way, under walls whose inner faces stand at 15.
    Box(root, "Floor", {0, -0.5f, 0}, {2 * half + 2, 1, 2 * half + 2});
    Box(root, "WallNorth", {0, wallY, half + 0.5f}, {2 * half + 2, WallHeight, 1});
    Box(root, "WallSouth", {0, wallY, -half - 0.5f}, {2 * half + 2, WallHeight, 1});
    Box(root, "WallEast", {half + 0.5f, wallY, 0}, {1, WallHeight, 2 * half + 2});
    Box(root, "WallWest", {-half - 0.5f, wallY, 0}, {1, WallHeight, 2 * half + 2});
    Box(root, "ClimbWall", {0, 1.5f, ClimbWallFaceZ + 0.25f}, {2 * ClimbWallHalfWidth, 3, 0.5f});
    Box(root, "LowCeiling", {0, LowCeilingUnderside + 0.15f, (LowCeilingNearZ + LowCeilingFarZ) / 2},
        {4, 0.3f, LowCeilingFarZ - LowCeilingNearZ});
    Box(root, "Crawlspace", {CrawlspaceCenterX, CrawlspaceUnderside + 0.15f, 0}, {3, 0.3f, 3});
    Box(root, "Step", {10, StepHeight / 2, -3}, {3, StepHeight, 3});
    Box(root, "Slope", {10, 1.0f, 6}, {6, 0.2f, 3}, Quaternion::AngleAxis(20, Vector3::forward));
}

bool LobbyGeometry::Contains(Vector3 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
    // The limits are strict, so x = 15 is outside. Height runs from just under the floor's top,
    // which leaves slack for a resting character, up to 4 + 3 = 7.
    return std::abs(position.x) < FloorHalfSize && std::abs(position.z) < FloorHalfSize && position.y > -0.05f &&
           position.y < WallHeight + 3;
}

}  // namespace hs
