/*
 * Walls, triggers and the character's own colliders are placed around a virtual camera, and the
 * tests check where the camera's final position ends up. Each fixture builds a capsule character
 * in its own simulated world and adds a rig with one collision component. A test then changes the
 * scene and calls UpdateCameraState by hand, so the frame time passed in decides how far the
 * smoothing gets. Expected numbers come from the wall face nearest the pivot or eye, less the gap
 * the component keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/camera/PanTilt.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/camera/CinemachineFpsHeadCollision.h"
#include "player/camera/CinemachineNearClipCollision.h"
#include "player/camera/ClipPlanePoints.h"
#include "player/camera/LateJoinSpectatorNearClipCollision.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

constexpr float kDt = 1.0f / 60;

// A character at the origin and walls built around it.
class CollisionTest : public ::testing::Test {
protected:
    // The capsule is 2 m high and centred at y = 1, so it spans y = 0 to 2. The pivots and the eye
    // used below, at heights 1, 1.4 and 1.6, therefore start inside it.
    CollisionTest() : world(sim.AddWorld("collision")), scope(world) {
        player = engine::GameObject::Create("Player");
        body = player->AddComponent<physics::CapsuleCollider>();
        body->SetCenter({0, 1, 0});
        body->SetHeight(2);
        body->SetRadius(0.4f);
    }

    // Size is the full extent, so a face lies half the thickness from the centre: centre z = -2
    // with thickness 0.2 puts the near face at z = -1.9.
    physics::BoxCollider* Wall(const std::string& name, Vector3 center, Vector3 size) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(center);
        auto* box = go->AddComponent<physics::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    // Declaration order matters here: world refers to something sim owns and scope is built from
    // world, so sim must be constructed first and destroyed last.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    engine::GameObject* player = nullptr;
    physics::CapsuleCollider* body = nullptr;
};

TEST(ClipPlanePointsTest, TheCornersSitOnTheNearPlaneWidenedByTheMargin) {
    // fov 90: half height = near; aspect 2: half width = 2 x near.
    const ClipPlanePoints p = ClipPlanePoints::Compute({0, 0, 0}, Quaternion::identity, 90, 2, 0.5f, 0.1f);
    // The margin is added to each half extent and not to the depth: 0.5 + 0.1 = 0.6 up and 2 x 0.5
    // + 0.1 = 1.1 sideways, while z stays at 0.5.
    ExpectNear(p.Center, {0, 0, 0.5f});
    ExpectNear(p.LowerLeft, {-1.1f, -0.6f, 0.5f});
    ExpectNear(p.LowerRight, {1.1f, -0.6f, 0.5f});
    ExpectNear(p.UpperLeft, {-1.1f, 0.6f, 0.5f});
    ExpectNear(p.UpperRight, {1.1f, 0.6f, 0.5f});
    // Turned to look along +X, right becomes -Z.
    const ClipPlanePoints t = ClipPlanePoints::Compute({0, 0, 0}, Quaternion::Euler(0, 90, 0), 90, 2, 0.5f, 0.1f);
    ExpectNear(t.Center, {0.5f, 0, 0});
    // The widened half width of 1.1 now runs along -Z, which shows that the margin is applied in
    // the camera's axes and not in the world's.
    ExpectNear(t.LowerRight, {0.5f, -0.6f, -1.1f});
}

// The third-person camera 4 m behind the pivot (1.4 m above the feet),
// looking at it.
class ThirdPersonCollisionTest : public CollisionTest {
protected:
    ThirdPersonCollisionTest() {
        engine::GameObject* go = engine::GameObject::Create("TPSVCamera");
        // The object stays inactive until the target and collider are set, so the components do
        // not become active half configured.
        go->SetActive(false);
        go->transform()->SetPositionAndRotation({0, 1.4f, -4}, Quaternion::identity);
        vcam = go->AddComponent<camera::VirtualCamera>();
        collision = go->AddComponent<CinemachineNearClipCollision>();
        collision->target = player->transform();
        collision->targetCollider = body;
        go->SetActive(true);
    }
    // One pipeline run; answers the final distance from the pivot.
    float Step(float dt) {
        // The pivot is a fixed world point, so the result is a true pivot distance only while the
        // player stands at the origin.
        const camera::CameraState& state = vcam->UpdateCameraState(dt);
        return Vector3::Distance(state.GetFinalPosition(), {0, 1.4f, 0});
    }
    camera::VirtualCamera* vcam = nullptr;
    CinemachineNearClipCollision* collision = nullptr;
};

TEST_F(ThirdPersonCollisionTest, AWallPullsTheCameraInFastAndLetsItOutSlowly) {
    EXPECT_EQ(collision->collisionIgnoreRoot.Get(), player->transform());  // the collider's own object
    EXPECT_NEAR(Step(kDt), 4, 1e-3f);  // nothing in the way
    physics::BoxCollider* wall = Wall("Wall", {0, 1.4f, -2}, {10, 10, 0.2f});  // face 1.9 m behind the pivot
    Step(-1);  // a cut frame does not move it
    const float wanted = 1.9f - 0.2f;
    float expected = 4;
    for (int i = 0; i < 3; ++i) {
        // Pulling in covers a fraction 20 x dt of the remaining gap each frame, here one third: 4,
        // 3.233, 2.722, 2.381. The -1 step above must leave the distance at 4 or this series
        // starts wrong.
        expected += (wanted - expected) * (20 * kDt);
        EXPECT_NEAR(Step(kDt), expected, 0.01f) << i;
    }
    // Each step leaves two thirds of the gap, so after sixty more nothing measurable remains of
    // the original 2.3 m.
    for (int i = 0; i < 60; ++i) Step(kDt);
    EXPECT_NEAR(Step(kDt), wanted, 0.01f);
    world.DestroyImmediate(wall->gameObject());
    // Letting out uses the lower rate of 8: from 1.7 one frame covers 2.3 x 8 / 60 = 0.307 and
    // reaches about 2.007, not the full 4.
    expected = wanted + (4 - wanted) * (8 * kDt);
    EXPECT_NEAR(Step(kDt), expected, 0.01f);
    ExpectNear(vcam->transform()->position(), {0, 1.4f, -4});  // the raw pose stays where the rig put it
}

// Nothing moving, the camera keeps its last answer; whatever changed since
// shows in the very next frame.
TEST_F(ThirdPersonCollisionTest, TheNextFrameSeesWhateverChangedSinceTheLastAnswer) {
    // Every layer except 3 blocks the camera, which lets a later case hide the wall just by
    // changing its layer.
    collision->cullingLayer = ~(1 << 3);
    physics::BoxCollider* wall = nullptr;
    engine::Transform* cam = vcam->transform();
    // finalZ is a world coordinate and not a distance, so it still holds in the case where the
    // target itself moves.
    struct Case {
        const char* what;
        std::function<void()> change;
        float finalZ;
    };
    // The cases are one sequence and cannot be reordered: the second creates the wall that later
    // ones move, and each starts from the scene and answer left by the one before. A wall at z =
    // -2 gives -1.9 + 0.2 = -1.7, and one at z = -3 gives -2.7.
    const std::vector<Case> cases = {
        {"nothing in the way", [] {}, -4},
        {"a wall appears between", [&] { wall = Wall("Wall", {0, 1.4f, -2}, {10, 10, 0.2f}); }, -1.7f},
        {"nothing changes", [] {}, -1.7f},
        {"the wall moves away", [&] { wall->transform()->SetPosition({0, 1.4f, -6}); }, -4},
        {"the wall comes back", [&] { wall->transform()->SetPosition({0, 1.4f, -2}); }, -1.7f},
        {"the wall becomes a trigger", [&] { wall->SetIsTrigger(true); }, -4},
        {"it is solid again", [&] { wall->SetIsTrigger(false); }, -1.7f},
        {"the wall moves nearer the camera", [&] { wall->transform()->SetPosition({0, 1.4f, -3}); }, -2.7f},
        {"and back", [&] { wall->transform()->SetPosition({0, 1.4f, -2}); }, -1.7f},
        {"the camera moves in front of it", [&] { cam->SetPosition({0, 1.4f, -1.5f}); }, -1.5f},
        {"the camera moves back", [&] { cam->SetPosition({0, 1.4f, -4}); }, -1.7f},
        {"the target moves away from the wall", [&] { player->transform()->SetPosition({0, 0, 1}); }, -1.7f},
        {"the target comes back", [&] { player->transform()->SetPosition({0, 0, 0}); }, -1.7f},
        {"the wall leaves the culled layers", [&] { wall->gameObject()->SetLayer(3); }, -4},
        {"and comes back to them", [&] { wall->gameObject()->SetLayer(0); }, -1.7f},
    };
    for (const Case& c : cases) {
        c.change();
        // With a whole second of frame time both rates exceed 1, so the step has to be limited to
        // the full gap. The camera then lands on its goal in one update, with no easing to account
        // for.
        EXPECT_NEAR(vcam->UpdateCameraState(1).GetFinalPosition().z, c.finalZ, 0.01f) << c.what;
    }
}

// Face distance less the usual gap would be 0.1 - 0.2 = -0.1, behind the pivot. The distance is
// held at 0.2 instead, even though that is beyond the wall's face.
TEST_F(ThirdPersonCollisionTest, AWallRightAtThePivotLeavesTheMinimumDistance) {
    Wall("Wall", {0, 1.4f, -0.15f}, {10, 10, 0.1f});  // face 0.1 m behind the pivot
    Step(kDt);
    EXPECT_NEAR(Step(1), 0.2f, 1e-3f);
}

// If they counted, the arm would give 1.7 and the nearer trigger 0.7. The arm is skipped because
// it hangs under the player, the trigger because it is not solid.
TEST_F(ThirdPersonCollisionTest, OwnCollidersAndTriggersNeverPullTheCameraIn) {
    engine::GameObject* arm = engine::GameObject::Create("Arm");
    arm->transform()->SetParent(player->transform(), false);
    arm->transform()->SetLocalPosition({0, 1.4f, -2});
    arm->AddComponent<physics::BoxCollider>()->SetSize({10, 10, 0.2f});
    Wall("Trigger", {0, 1.4f, -1}, {10, 10, 0.2f})->SetIsTrigger(true);
    Step(kDt);
    EXPECT_NEAR(Step(1), 4, 1e-3f);
}

// The first-person camera follows a point 0.5 m ahead of the eye.
class FirstPersonCollisionTest : public CollisionTest {
protected:
    // The follow point and the camera are both children of the player. At z = 0.5 the point lies
    // outside the capsule's 0.4 radius, so the path from the eye to it crosses the character's own
    // surface.
    FirstPersonCollisionTest() {
        follow = engine::GameObject::Create("CameraTarget")->transform();
        follow->SetParent(player->transform(), false);
        follow->SetLocalPosition({0, 1.6f, 0.5f});
        engine::GameObject* go = engine::GameObject::Create("FPSVCamera");
        go->SetActive(false);
        go->transform()->SetParent(player->transform(), false);
        vcam = go->AddComponent<camera::VirtualCamera>();
        vcam->Target.TrackingTarget = follow;
        go->AddComponent<camera::PanTilt>();
        auto* head = go->AddComponent<CinemachineFpsHeadCollision>();
        head->characterRoot = player->transform();
        go->SetActive(true);
    }
    Vector3 Final() { return vcam->UpdateCameraState(kDt).GetFinalPosition(); }
    engine::Transform* follow = nullptr;
    camera::VirtualCamera* vcam = nullptr;
};

TEST_F(FirstPersonCollisionTest, WithNoWallTheCameraIsExactlyAtTheFollowPoint) {
    // The eye is inside the character's own capsule: the cast does not report it.
    ExpectNear(Final(), {0, 1.6f, 0.5f}, 1e-5f);
}

TEST_F(FirstPersonCollisionTest, AWallInFrontKeepsTheCameraOnItsSideOfIt) {
    Wall("Wall", {0, 1.6f, 0.35f}, {4, 4, 0.2f});  // face at z = 0.25
    // The camera stops short of the face by both gaps, 0.25 - 0.08 - 0.03 = 0.14, instead of
    // reaching the follow point at 0.5 beyond the wall.
    ExpectNear(Final(), {0, 1.6f, 0.25f - 0.08f - 0.03f});
}

// The box has the same place and size as the wall in the previous test, so counting it would give
// z = 0.14. Only its owner, the characterRoot object, makes the difference.
TEST_F(FirstPersonCollisionTest, AHitOnTheCamerasOwnRootIsIgnored) {
    auto* shield = player->AddComponent<physics::BoxCollider>();  // the root object's own collider
    shield->SetCenter({0, 1.6f, 0.35f});
    shield->SetSize({4, 4, 0.2f});
    ExpectNear(Final(), {0, 1.6f, 0.5f}, 1e-5f);
}

}  // namespace
}  // namespace hs::camera_test

namespace hs::camera_test {
namespace {

// A spectating camera 4 m behind whichever player it watches.
class SpectatorCollisionTest : public CollisionTest {
protected:
    // No collider is handed to the component here: the root to ignore has to come from whichever
    // target is being tracked. Both targets end up at (0, 1, 0), so switching between them changes
    // the owner but not the geometry.
    SpectatorCollisionTest() {
        engine::GameObject* go = engine::GameObject::Create("Spectating VCamera");
        go->SetActive(false);
        go->transform()->SetPositionAndRotation({0, 1, -4}, Quaternion::identity);
        vcam = go->AddComponent<camera::VirtualCamera>();
        collision = go->AddComponent<LateJoinSpectatorNearClipCollision>();
        collision->collisionLayers = ~0;
        go->SetActive(true);
        targetA = Target(*player, {0, 1, 0});
        engine::GameObject* other = engine::GameObject::Create("Other");
        other->transform()->SetPosition({0, 0, -2});
        targetB = Target(*other, {0, 1, 2});  // the same point, another player
    }
    // The target is parented to its owner because the tests expect that parent to become the
    // ignored root.
    static engine::Transform* Target(engine::GameObject& owner, Vector3 local) {
        engine::GameObject* t = engine::GameObject::Create("SpectateCameraTarget");
        t->transform()->SetParent(owner.transform(), false);
        t->transform()->SetLocalPosition(local);
        return t->transform();
    }
    float Step(float dt) {
        const camera::CameraState& state = vcam->UpdateCameraState(dt);
        return Vector3::Distance(state.GetFinalPosition(), {0, 1, 0});
    }
    camera::VirtualCamera* vcam = nullptr;
    LateJoinSpectatorNearClipCollision* collision = nullptr;
    engine::Transform* targetA = nullptr;
    engine::Transform* targetB = nullptr;
};

TEST_F(SpectatorCollisionTest, AWallPullsInSmoothlyAndANewTargetStartsAtFullDistance) {
    vcam->Target.TrackingTarget = targetA;
    EXPECT_NEAR(Step(kDt), 4, 1e-3f);
    EXPECT_EQ(collision->CollisionIgnoreRoot(), player->transform());
    Wall("Wall", {0, 1, -2}, {10, 10, 0.2f});  // face 1.9 m behind
    const float wanted = 1.9f - 0.2f;
    // This smoothing is exponential, unlike the linear fraction of the third-person camera: t = 1
    // - exp(-1/3), about 0.283, so the first frame goes from 4 to about 3.35.
    const float t = 1 - std::exp(-20 * kDt);
    EXPECT_NEAR(Step(kDt), 4 + (wanted - 4) * t, 0.01f);
    EXPECT_NEAR(Step(0), wanted, 0.01f);  // no frame time: it snaps
    vcam->Target.TrackingTarget = targetB;
    vcam->UpdateCameraState(kDt);
    // Had the distance carried over from the old target, it would already be at 1.7 and stay
    // there. About 3.35 shows a fresh start at 4 followed by one eased frame.
    EXPECT_NEAR(collision->currentDistance, 4 + (wanted - 4) * t, 0.01f);  // restarted at 4, not at 1.7
    EXPECT_EQ(collision->CollisionIgnoreRoot(), targetB->parent());
}

TEST_F(SpectatorCollisionTest, TheWatchedPlayersOwnCollidersNeverPullItIn) {
    vcam->Target.TrackingTarget = targetA;
    engine::GameObject* shield = engine::GameObject::Create("Shield");
    shield->transform()->SetParent(player->transform(), false);
    shield->transform()->SetLocalPosition({0, 1, -2});
    shield->AddComponent<physics::BoxCollider>()->SetSize({10, 10, 0.2f});
    Step(kDt);
    // The zero step snaps to the goal, so a shield wrongly counted would show at once as 1.7.
    EXPECT_NEAR(Step(0), 4, 1e-3f);
    // A wall right at the pivot leaves the least distance.
    Wall("Wall", {0, 1, -0.1f}, {10, 10, 0.05f});
    // The wall's face is 0.075 m behind the pivot, less than the gap kept from walls, so the lower
    // limit of 0.2 applies.
    EXPECT_NEAR(Step(0), 0.2f, 1e-3f);
    // Losing the target clears the stored distance as well, so no old value is left for the next
    // player watched.
    vcam->Target.TrackingTarget = nullptr;
    Step(kDt);
    EXPECT_EQ(collision->ActiveTarget(), nullptr);
    EXPECT_EQ(collision->currentDistance, 0);
}

}  // namespace
}  // namespace hs::camera_test
