/*
 * Walks character capsules through the loaded lobby and checks that its scenery is solid,
 * climbable where it should be, and clear around the spawn points. Movement goes through
 * CharacterController::Move in steps of a sixtieth of a second, and the tests supply the downward
 * motion themselves. Expected resting positions include the controller's skin width, the small gap
 * it keeps from what it touches. The last test lets many walkers loose at once and looks for
 * overlaps after each move.
 */
#include "scenes/LobbyGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "rooms/FusionSpawnPoint.h"
#include "scenes/GameScenes.h"

namespace hs {
namespace {

using physics::CharacterController;
using physics::CollisionFlags;
using physics::Physics;

// Length of one step in seconds. Speeds are multiplied by it to get the distance for a single
// Move.
constexpr float kTick = 1.0f / 60;

// The lobby loaded, and a player's capsule (2 m tall, 0.4 m wide, feet at
// its object) to walk it.
class LobbyGeometryTest : public ::testing::Test {
protected:
    LobbyGeometryTest() {
        GameScenes::Register(world);
        world.LoadScene(GameScenes::Lobby);
    }

    // With the centre 1 above the object and a height of 2, the capsule's bottom lies exactly at
    // the object's position, so that position can be read as the feet.
    CharacterController* Character(Vector3 feet) {
        auto* character = world.CreateGameObject("Character")->AddComponent<CharacterController>();
        character->transform()->SetPosition(feet);
        character->SetRadius(0.4f);
        character->SetCenter({0, 1, 0});
        return character;
    }

    // Walks (m/s, horizontal) for `seconds`, falling as a walker does.
    static CollisionFlags Walk(CharacterController& character, Vector3 speed, float seconds) {
        // Gathers the flags of every step, so a wall touched only briefly still shows in the
        // result.
        CollisionFlags all = CollisionFlags::None;
        // The steady 3 m/s downward, 0.05 m a step, keeps the capsule on the ground and brings it
        // down again after a ledge.
        for (float t = 0; t < seconds; t += kTick) all |= character.Move(speed * kTick + Vector3{0, -3 * kTick, 0});
        return all;
    }

    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
};

TEST_F(LobbyGeometryTest, EverySpawnPointStandsOnOpenFloor) {
    auto points = world.FindObjectsOfType<FusionSpawnPoint>();
    ASSERT_EQ(points.size(), static_cast<std::size_t>(GameScenes::LobbySpawnPointCount));
    for (FusionSpawnPoint* point : points) {
        SCOPED_TRACE(point->name());
        // The point counts as the feet. The ray starts 1 above it and may reach 1 below. The
        // capsule's end spheres, at 0.7 and 1.9 with radius 0.6, span 0.1 to 2.5 above the point,
        // so the floor itself is not reported as an overlap.
        Vector3 at = point->transform()->position();
        physics::RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + Vector3::up, Vector3::down, hit, 2));
        EXPECT_EQ(hit.collider->name(), "Floor");
        EXPECT_NEAR(hit.point.y, 0, 1e-4f);
        // Room for a standing player, and a little around.
        EXPECT_TRUE(Physics::OverlapCapsule(at + Vector3::up * 0.7f, at + Vector3::up * 1.9f, 0.6f).empty());
    }
}

TEST_F(LobbyGeometryTest, APlayerClimbsTheStepAndTheSlopeAndIsStoppedByTheWall) {
    // East onto the step (x 8.5..11.5, z -4.5..-1.5).
    CharacterController* walker = Character({6, 0.1f, -3});
    // 3 m/s for 1.3 s is about 3.9 m, from x = 6 to roughly 9.9, which is well on top of the step.
    Walk(*walker, {3, 0, 0}, 1.3f);
    EXPECT_GT(walker->transform()->position().x, 9);
    EXPECT_NEAR(walker->transform()->position().y, LobbyGeometry::StepHeight + walker->skinWidth(), 5e-3f);
    EXPECT_TRUE(walker->isGrounded());

    // On east, off the step and up to the wall.
    CollisionFlags flags = Walk(*walker, {3, 0, 0}, 3);
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
    // The position is the capsule's axis, so it stops one radius plus the skin width short of the
    // wall.
    EXPECT_NEAR(walker->transform()->position().x, LobbyGeometry::FloorHalfSize - 0.4f - walker->skinWidth(), 5e-3f);
    EXPECT_NEAR(walker->transform()->position().y, walker->skinWidth(), 5e-3f);

    // East up the slope (rising along x round x = 10, z = 6): higher the
    // further it goes.
    walker->transform()->SetPosition({5, 0.1f, 6});
    // Covers about 3.6 m, to x = 8.6, and the next walk about 1.2 m more. Both heights are thus
    // taken before the middle of the slope at x = 10.
    Walk(*walker, {3, 0, 0}, 1.2f);
    float partWay = walker->transform()->position().y;
    Walk(*walker, {3, 0, 0}, 0.4f);
    EXPECT_GT(partWay, 0.2f);
    EXPECT_GT(walker->transform()->position().y, partWay + 0.2f);
    EXPECT_TRUE(walker->isGrounded());
}

TEST_F(LobbyGeometryTest, UnderTheLowCeilingAJumpBumpsTheHead) {
    // A crouched player's size, which fits under it.
    CharacterController* jumper = Character({0, 0.1f, (LobbyGeometry::LowCeilingNearZ + LobbyGeometry::LowCeilingFarZ) / 2});
    // Height and centre must change together: 0.6 is half of 1.2, which keeps the feet at the
    // object's position. With the old centre of 1 the capsule would hang 0.4 above it.
    jumper->SetHeight(1.2f);
    jumper->SetCenter({0, 0.6f, 0});
    // Zero speed still applies the downward motion, so this lets the capsule drop the 0.1 m it
    // starts above the floor.
    Walk(*jumper, {0, 0, 0}, 0.2f);
    ASSERT_TRUE(jumper->isGrounded());
    // One upward move of a full metre, more than the gap allows, so it must be cut short by the
    // ceiling.
    EXPECT_TRUE(HasAny(jumper->Move({0, 1, 0}), CollisionFlags::Above));
    float headroom = LobbyGeometry::LowCeilingUnderside - (jumper->transform()->position().y + jumper->height());
    EXPECT_NEAR(headroom, jumper->skinWidth(), 5e-3f);
}

// Sixteen capsules walking, turning and jumping at random for 20 s: none
// ever sinks into scenery or another capsule, falls through the floor or
// leaves the room.
TEST_F(LobbyGeometryTest, RandomWalkersNeverEndInsideAnything) {
    constexpr int kPlayerLayer = 8;
    // The fixed seed makes each run take the same paths, so a failure can be repeated.
    Random random(11);
    std::vector<CharacterController*> walkers;
    std::vector<Vector3> velocity;
    // Starts one walker at each spawn point. The walkers and velocity lists are filled together
    // and share an index.
    for (FusionSpawnPoint* point : world.FindObjectsOfType<FusionSpawnPoint>()) {
        walkers.push_back(Character(point->transform()->position() + Vector3::up * 0.1f));
        walkers.back()->gameObject()->SetLayer(kPlayerLayer);
        velocity.emplace_back();
    }
    int problems = 0;
    for (int tick = 0; tick < 20 * 60; ++tick) {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            CharacterController& w = *walkers[i];
            // Every 30 ticks, half a second, the walker gets a new heading and speed. The vertical
            // part is kept so that a turn in mid-air does not disturb the jump.
            if (tick % 30 == 0) {
                float angle = random.Range(0.0f, 6.2831853f), speed = random.Range(0.0f, 6.0f);
                velocity[i] = Vector3(std::cos(angle) * speed, velocity[i].y, std::sin(angle) * speed);
            }
            // On the ground there is a 2 % chance per tick of a jump; otherwise a small downward
            // speed keeps the walker in contact, so that it still counts as grounded. In the air
            // gravity builds up tick by tick.
            if (w.isGrounded()) velocity[i].y = random.value() < 0.02f ? 7.0f : -2.0f;
            else velocity[i].y -= 9.81f * kTick;
            CollisionFlags flags = w.Move(velocity[i] * kTick);
            // Without this a walker that hit its head would keep pushing at the ceiling until
            // gravity had used up its upward speed.
            if (HasAny(flags, CollisionFlags::Above) && velocity[i].y > 0) velocity[i].y = 0;

            Vector3 feet = w.transform()->position();
            Vector3 centre = w.worldCenter();
            // Distance from the centre to each end sphere: 2 / 2 - 0.4 = 0.6. The query below uses
            // a radius 0.01 smaller, so mere contact is not taken for sinking in.
            float half = w.height() / 2 - w.radius();
            auto inside = Physics::OverlapCapsule(centre + Vector3::down * half, centre + Vector3::up * half,
                                                  w.radius() - 0.01f, Physics::AllLayers,
                                                  physics::QueryTriggerInteraction::Ignore);
            // The query also finds the walker's own capsule, which would otherwise count as a
            // problem on every tick.
            std::erase(inside, &w);
            if (!LobbyGeometry::Contains(feet) || !inside.empty()) {
                // All problems are counted but only the first five are printed, so one stuck
                // walker cannot flood the output. The list may be empty here, when only the
                // position check failed.
                if (++problems <= 5)
                    ADD_FAILURE() << "tick " << tick << " walker " << i << " at " << feet.x << ", " << feet.y << ", "
                                  << feet.z << " inside " << (inside.empty() ? "(none)" : inside[0]->name());
            }
        }
    }
    EXPECT_EQ(problems, 0);
}

}  // namespace
}  // namespace hs
