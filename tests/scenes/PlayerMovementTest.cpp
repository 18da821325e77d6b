/*
 * Drives characters through a simulated room and checks where the host puts them, which movement
 * state they enter and how their capsules are sized. A typical test teleports a character on the
 * host, sends a record or presses keys, steps frames and then reads the result back inside the
 * right phone's world. A scripted record stays in force after the wait that follows it, so buttons
 * are let go by sending another record. Scripting also replaces what the keyboard would have sent,
 * so a test drives a given phone by keys or by records, not both.
 */
#include "tests/scenes/MovementRoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/ToastMessage.h"

#include "scenes/LobbyGeometry.h"
#include "player/ColliderHeightManager.h"
#include "player/StandHeightCheck.h"
#include "scenes/PlayerTemplate.h"

namespace hs::movement_test {
namespace {

using engine::KeyCode;

// Adds nothing to the room, so each test here chooses its own number of clients and has to call
// OpenRoom before it uses a phone.
class PlayerMovementTest : public MovementRoom {};

TEST_F(PlayerMovementTest, AClientWalksByItsKeysOnTheHostAndSeesItselfMove) {
    // No script is installed in this test: the client's own game builds its records from the W key
    // and the test camera, so the path from key press to host is covered as well.
    OpenRoom(1);
    Phone& host = HostPhone();
    Phone& client = ClientPhone();
    const net::PlayerRef clientPlayer = PlayerOf(1);
    Place(clientPlayer, {0, 0, 0});
    Seconds(0.5);
    const Vector3 start = PositionOf(host, clientPlayer);
    EXPECT_NEAR(start.y, 0, 0.05);

    Look(client, 90);  // facing +x
    Press(client, KeyCode::W);
    Seconds(1.0);
    Release(client, KeyCode::W);
    // The pause does two jobs: the character comes to rest on the host, and the client's view
    // catches up. Comparing the two positions while it still moved would measure network delay.
    Seconds(0.5);

    const Vector3 onHost = PositionOf(host, clientPlayer);
    // At a walk of 3.5 m/s one second gives up to 3.5 m. The bound of 2.5 leaves room for the
    // delay before the key takes effect and for speeding up.
    EXPECT_GT(onHost.x - start.x, 2.5f);
    EXPECT_NEAR(onHost.z, start.z, 0.1);
    EXPECT_NEAR(onHost.y, 0, 0.05);
    // The client renders what the host simulated.
    const Vector3 onClient = PositionOf(client, clientPlayer);
    EXPECT_LT(Vector3::Distance(onClient, onHost), 0.05f);
    // The host's own character stood still.
    EXPECT_LT(Vector3::Distance(PositionOf(client, PlayerOf(0)), PositionOf(host, PlayerOf(0))), 0.05f);
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;

// One phone, the host, whose own character the records drive.
class OwnCharacterTest : public MovementRoom {
protected:
    void SetUp() override { OpenRoom(0); }
    net::PlayerRef Me() const { return PlayerOf(0); }
    // Looked up afresh on each call, because the lookup goes by the current role: after a role
    // toggle the same call returns the other set's controller. Don't keep the pointer across a
    // toggle.
    ThirdPersonController* Controller() { return ControllerOf(HostPhone(), Me()); }
    Vector3 Where() { return PositionOf(HostPhone(), Me()); }
    float VerticalSpeed() {
        return In(HostPhone(), [&] { return Controller()->NetworkController()->Velocity().y; });
    }
    ThirdPersonController::State MovementState() {
        return In(HostPhone(), [&] { return Controller()->MovementState(); });
    }
    physics::CharacterController* Capsule() { return Controller()->Capsule(); }
    // The record keeps being sent after the time is up. A later plain Seconds call therefore
    // continues the same input, which several tests rely on to measure a steady walk.
    void Hold(PlayerNetworkInput record, double seconds) {
        Send(HostPhone(), record);
        Seconds(seconds);
    }
    // Sends no buttons and a camera yaw of 0, so it also releases whatever the last record held. A
    // button that acts on being pressed needs such a gap before it can act again.
    void Idle(double seconds) { Hold(Record({}, 0), seconds); }
};

TEST_F(OwnCharacterTest, SpeedFollowsWalkSprintAndCrouch) {
    struct Case {
        const char* name;
        Vector2 stick;
        std::initializer_list<B> buttons;
        float speed;
        bool sprinting;
        bool crouching;
    };
    const float walk = 3.5f;  // the hider's forward speed
    // Crouch wins over sprint, and sprint needs a stick: the fourth case expects 1.75 m/s and no
    // sprinting, the fifth no sprinting at all. The last case expects 3.5 m/s rather than 17.5, so
    // stick length is capped at 1.
    const Case cases[] = {
        {"walk", {0, 1}, {}, walk, false, false},
        {"sprint", {0, 1}, {B::Sprint}, 2 * walk, true, false},
        {"crouch", {0, 1}, {B::Crouch}, walk / 2, false, true},
        {"sprint while crouched", {0, 1}, {B::Sprint, B::Crouch}, walk / 2, false, true},
        {"sprint standing still", {0, 0}, {B::Sprint}, 0, false, false},
        {"a stick beyond full is full", {0, 5}, {}, walk, false, false},
    };
    for (const Case& c : cases) {
        // Starting each case at z = -3 leaves a clear run. The fastest, at 7 m/s for about 1.2 s,
        // ends near z = 5.4, short of the low ceiling that begins at z = 8.
        Place(Me(), {0, 0, -3});
        Idle(0.3);
        Hold(Record(c.stick, 0, c.buttons), 0.2);  // up to speed
        const Vector3 from = Where();
        // The record from Hold is still being sent, so this is one second at full speed and the
        // distance in metres equals the speed in metres per second.
        Seconds(1.0);
        const Vector3 to = Where();
        EXPECT_NEAR(to.z - from.z, c.speed, 0.15f) << c.name;
        EXPECT_NEAR(to.x - from.x, 0, 0.05f) << c.name;
        EXPECT_EQ(In(HostPhone(), [&] { return Controller()->IsSprinting(); }), c.sprinting) << c.name;
        EXPECT_EQ(In(HostPhone(), [&] { return Controller()->IsCrouching(); }), c.crouching) << c.name;
    }
}

TEST_F(OwnCharacterTest, TheStickWalksInTheFrameOfTheCameraYaw) {
    struct Case {
        float yaw;
        Vector2 stick;
        Vector3 direction;
    };
    // Yaw turns clockwise seen from above: at 90 forward is +x, at 180 the stick's right is -x,
    // and at -90 the stick's right is +z.
    const Case cases[] = {
        {0, {0, 1}, {0, 0, 1}},
        {90, {0, 1}, {1, 0, 0}},
        {180, {1, 0}, {-1, 0, 0}},
        {-90, {1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Place(Me(), {0, 0, -3});
        Idle(0.2);
        const Vector3 from = Where();
        Hold(Record(c.stick, c.yaw), 0.5);
        Vector3 moved = Where() - from;
        // Height is dropped so that settling on the floor can't tilt the direction. The limit of
        // 0.99 on the dot product then allows about 8 degrees of error.
        moved.y = 0;
        EXPECT_GT(Vector3::Dot(moved.normalized(), c.direction), 0.99f) << c.yaw;
    }
}

TEST_F(OwnCharacterTest, AHeldJumpJumpsOnceAndNotAgainInTheAir) {
    Place(Me(), {0, 0, -3});
    Idle(0.3);
    Send(HostPhone(), Record({}, 0, {B::Jump}));
    // Exactly one frame, so the speed is read right after take-off. The expected value is about
    // 4.43 m/s, and one frame of gravity takes off only about 0.16, well inside the tolerance.
    Seconds(1.0 / 60.0);
    // Take-off at the square root of 2 g h.
    EXPECT_NEAR(VerticalSpeed(), std::sqrt(2 * 9.81f * 1.0f), 0.3f);
    float highest = 0;
    // The whole flight lasts about 0.9 s, so two seconds leave the button held on the ground for
    // another second. A jump that repeated while held would have the character in the air again at
    // the end.
    for (int i = 0; i < 120; ++i) {  // held for two seconds
        Seconds(1.0 / 60.0);
        highest = std::max(highest, Where().y);
    }
    EXPECT_NEAR(highest, 1.0f, 0.15f);
    EXPECT_NEAR(Where().y, 0, 0.05f);
    EXPECT_FALSE(In(HostPhone(), [&] { return Controller()->IsAirborne(); }));

    // Released and pressed again in the air: no second jump.
    Idle(0.1);
    Send(HostPhone(), Record({}, 0, {B::Jump}));
    // After 0.3 s the character is still rising, at about 1.5 m/s. The height read next is
    // therefore a little below the real peak, which is why the last check allows 0.3 m above it.
    Seconds(0.3);
    const float top = Where().y;
    // Three frames without the button make the next record a fresh press while the character is
    // still in the air.
    Idle(0.05);
    Send(HostPhone(), Record({}, 0, {B::Jump}));
    Seconds(0.05);
    // Gravity alone leaves about 0.5 m/s by now, while a second take-off would bring the speed
    // back to around 4.4.
    EXPECT_LT(VerticalSpeed(), 2.0f);
    EXPECT_LE(Where().y, top + 0.3f);
}

TEST_F(OwnCharacterTest, AHeadHitUnderTheLowCeilingStopsTheRise) {
    Place(Me(), {0, 0, 9});
    Idle(0.3);
    Send(HostPhone(), Record({}, 0, {B::Jump}));
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        Seconds(1.0 / 60.0);
        highest = std::max(highest, Where().y);
    }
    // Positions are measured at the feet, so the feet can rise by the gap between the ceiling's
    // underside and the top of the standing character.
    const float headRoom = LobbyGeometry::LowCeilingUnderside - PlayerTemplate::Hider().standHeight;
    EXPECT_LT(highest, headRoom + 0.01f);
    // The lower bound shows that the head did reach the ceiling. Without it, a jump that failed
    // altogether would pass the upper one.
    EXPECT_GT(highest, headRoom - 0.1f);
    EXPECT_NEAR(Where().y, 0, 0.05f);
}

TEST_F(OwnCharacterTest, FallingCountsAsAirborneOnlyAfterAQuarterSecond) {
    Place(Me(), {0, 3, -3});
    // The drop from 3 m takes about 0.8 s. The two reads come at 0.2 and 0.3 s, one on each side
    // of the quarter second, and the landing is checked at 1.3 s.
    Idle(0.2);
    EXPECT_FALSE(In(HostPhone(), [&] { return Controller()->IsAirborne(); }));
    Seconds(0.1);
    EXPECT_TRUE(In(HostPhone(), [&] { return Controller()->IsAirborne(); }));
    Seconds(1.0);
    EXPECT_NEAR(Where().y, 0, 0.05f);
    EXPECT_FALSE(In(HostPhone(), [&] { return Controller()->IsAirborne(); }));

    // Off the step: a short way down is no fall.
    Place(Me(), {10, LobbyGeometry::StepHeight, -3});
    Idle(0.3);
    bool airborne = false;
    Send(HostPhone(), Record({0, 1}, 0));
    for (int i = 0; i < 60; ++i) {
        Seconds(1.0 / 60.0);
        // Checked on each frame and remembered, since a short spell in the air would be over
        // before the walk ends.
        airborne = airborne || In(HostPhone(), [&] { return Controller()->IsAirborne(); });
    }
    // Shows that the character walked on from z = -3 and left the step, so the airborne check
    // isn't passing because it stood still.
    EXPECT_GT(Where().z, -1.5f);
    EXPECT_NEAR(Where().y, 0, 0.05f);
    EXPECT_FALSE(airborne);
}

TEST_F(OwnCharacterTest, NoSteeringInTheAir) {
    Place(Me(), {0, 0, -3});
    Idle(0.3);
    Hold(Record({0, 1}, 0, {B::Jump}), 0.1);
    const Vector3 from = Where();
    // This record also drops the jump and the forward stick. The character must keep its take-off
    // motion: at 3.5 m/s it covers about 1.05 m along z in 0.3 s, and nothing along x.
    Hold(Record({1, 0}, 0), 0.3);  // a sideways stick in the air
    const Vector3 moved = Where() - from;
    EXPECT_NEAR(moved.x, 0, 0.02f);
    EXPECT_GT(moved.z, 0.8f);
}

TEST_F(OwnCharacterTest, RotateButtonsTurnTheBodyAndBothTogetherTurnTowardTheMovement) {
    Place(Me(), {0, 0, -3}, 0);
    Idle(0.2);
    Hold(Record({}, 0, {B::RotateRight}), 0.5);
    const float yaw = In(HostPhone(), [&] { return Controller()->MovementTransform()->eulerAngles().y; });
    // Half a second at that rate gives 60 degrees, and the tolerance of 2 is one frame's worth of
    // turning.
    EXPECT_NEAR(yaw, 60, 2);  // 120 degrees a second
    // The body starts this step at about 60 degrees and has to reach 90. If the two buttons merely
    // cancelled out, it would stay at 60 and the check below would fail.
    Hold(Record({1, 0}, 0, {B::RotateRight, B::RotateLeft}), 1.0);
    const Vector3 forward = In(HostPhone(), [&] { return Controller()->MovementTransform()->rotation() * Vector3::forward; });
    EXPECT_GT(forward.x, 0.99f);  // faces its movement, +x
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;
using State = ThirdPersonController::State;

class AttachTest : public OwnCharacterTest {
protected:
    // Beside the climbing wall, away from the low ceiling, facing it.
    static constexpr Vector3 kByTheWall{3, 0, LobbyGeometry::ClimbWallFaceZ - 0.4f};
    // Jumps with Attach held until clinging (or a second passed), then
    // lets go of the button, as a keyboard player does.
    bool JumpOnto(Vector3 at) {
        Place(Me(), at);
        Idle(0.3);
        // Jump is sent for a single frame and then dropped while Attach stays held, so the cling
        // comes from being in the air with Attach held.
        Hold(Record({}, 0, {B::Jump, B::Attach}), 1.0 / 60.0);
        Send(HostPhone(), Record({}, 0, {B::Attach}));
        // Stops on the first frame that clings, so the caller gets the character just as it
        // attached. The state is tested before each step, and at most 60 frames pass.
        for (int i = 0; i < 60 && MovementState() != State::Attached; ++i) Seconds(1.0 / 60.0);
        // No frame is stepped after this, so the release takes effect with the caller's next wait.
        // The result below still describes the moment of attaching.
        Send(HostPhone(), Record({}, 0));
        return MovementState() == State::Attached;
    }
};

TEST_F(AttachTest, AttachingNeedsTheButtonTheAirAndScenery) {
    struct Case {
        const char* name;
        Vector3 at;
        bool jump;
        bool attach;
        bool clings;
    };
    // The second case has all three conditions; each of the others takes one away: the air, the
    // button or something to hold.
    const Case cases[] = {
        {"held on the ground beside the wall", kByTheWall, false, true, false},
        {"jumping beside the wall", kByTheWall, true, true, true},
        {"jumping beside the wall without the button", kByTheWall, true, false, false},
        {"jumping in the open", {0, 0, -3}, true, true, false},
    };
    for (const Case& c : cases) {
        Place(Me(), c.at);
        Idle(0.3);
        PlayerNetworkInput first = Record({}, 0);
        first.Set(B::Jump, c.jump);
        first.Set(B::Attach, c.attach);
        Hold(first, 0.05);
        first.Set(B::Jump, false);
        // Only Jump is dropped and Attach stays as the case set it. The check comes about 0.65 s
        // after the start, while a jump in the open would still be in the air, so landing can't
        // explain a missing cling.
        Hold(first, 0.6);
        EXPECT_EQ(MovementState() == State::Attached, c.clings) << c.name;
        // Lets go of the wall before the next case, and the idle after it clears the Detach
        // button, which would otherwise still be held.
        Hold(Record({}, 0, {B::Detach}), 0.05);
        Idle(0.5);
    }
}

TEST_F(AttachTest, OnTheWallTheCharacterClimbsMovesAlongAndFeelsNoGravity) {
    ASSERT_TRUE(JumpOnto(kByTheWall));
    // The state reaches the handler every peer shows.
    Idle(0.1);
    EXPECT_EQ(In(HostPhone(), [&] { return Controller()->MovementStateHandler()->CurrentState(); }), State::Attached);
    // A clinging character counts as airborne although it isn't falling, so code that needs to
    // know whether it falls must look at the movement state.
    EXPECT_TRUE(In(HostPhone(), [&] { return Controller()->IsAirborne(); }));

    const float y0 = Where().y;
    Idle(0.5);  // the button released: it still clings, without falling
    EXPECT_EQ(MovementState(), State::Attached);
    EXPECT_NEAR(Where().y, y0, 0.01f);

    Hold(Record({}, 0, {B::ClimbUp}), 0.5);
    const float climbed = Where().y - y0;
    EXPECT_NEAR(climbed, 0.75f, 0.1f);  // 1.5 m/s
    const float y1 = Where().y;
    // Both climb buttons together cancel out: the character stays at its height and keeps
    // clinging.
    Hold(Record({}, 0, {B::ClimbUp, B::ClimbDown}), 0.5);
    EXPECT_NEAR(Where().y, y1, 0.01f);

    const float x0 = Where().x;
    // With yaw 0 the character faces the wall along +z, so stick left is -x. The expected 0.75 m
    // in half a second is the same 1.5 m/s as climbing.
    Hold(Record({-1, 0}, 0), 0.5);  // along the wall, to the left
    EXPECT_NEAR(Where().x - x0, -0.75f, 0.1f);
    EXPECT_EQ(MovementState(), State::Attached);

    Hold(Record({}, 0, {B::Detach}), 0.05);
    EXPECT_EQ(MovementState(), State::Normal);
    Idle(1.0);
    EXPECT_NEAR(Where().y, 0, 0.05f);
}

TEST_F(AttachTest, MovingAwayFromTheWallLetsGo) {
    ASSERT_TRUE(JumpOnto(kByTheWall));
    // Stick back at yaw 0 is -z, straight off the wall. No Detach is sent, so the stick alone has
    // to end the cling.
    Hold(Record({0, -1}, 0), 1.0);  // away from the wall
    EXPECT_EQ(MovementState(), State::Normal);
    EXPECT_LT(Where().z, kByTheWall.z - 0.1f);
}

TEST_F(AttachTest, UnderTheLowCeilingItClingsAndDropsPastTheEdge) {
    ASSERT_TRUE(JumpOnto({0, 0, 9.2f}));
    const float hanging = Where().y;
    // The feet must hang well clear of the floor, so a character that attached near the ground
    // doesn't count as hanging from the ceiling.
    EXPECT_GT(hanging, 0.6f);
    Idle(0.3);
    EXPECT_EQ(MovementState(), State::Attached);
    // Along the underside toward its near edge (z = 8), and past it.
    Send(HostPhone(), Record({0, -1}, 0));
    float zAtDrop = 0;
    for (int i = 0; i < 120 && MovementState() == State::Attached; ++i) {
        Seconds(1.0 / 60.0);
        // Overwritten on each frame, so when the loop ends it holds the position on the first
        // frame that no longer clings. That has to lie within a few centimetres inside the edge or
        // 0.3 m beyond it.
        zAtDrop = Where().z;
    }
    EXPECT_EQ(MovementState(), State::Normal);
    EXPECT_LT(zAtDrop, LobbyGeometry::LowCeilingNearZ + 0.05f);
    EXPECT_GT(zAtDrop, LobbyGeometry::LowCeilingNearZ - 0.3f);
    Idle(1.0);
    EXPECT_NEAR(Where().y, 0, 0.05f);
}

// Let go by the button under a ceiling, then clung to a wall with nothing
// above: the wall holds.
TEST_F(AttachTest, ACeilingLetGoOfByTheButtonDoesNotDropTheNextWall) {
    ASSERT_TRUE(JumpOnto({0, 0, 9.2f}));
    Idle(0.3);
    Hold(Record({}, 0, {B::Detach}), 0.05);
    Idle(1.0);
    ASSERT_TRUE(JumpOnto(kByTheWall));
    // JumpOnto returns on the first clinging frame, so the wait is what matters: a drop caused by
    // the earlier ceiling would come during it.
    Idle(0.5);
    EXPECT_EQ(MovementState(), State::Attached);
}

TEST_F(OwnCharacterTest, ColliderHeightsFollowRoleCrouchAndPose) {
    // Fetched once and used through both role changes, so the hider and the hunter are expected to
    // share this one capsule.
    physics::CharacterController* capsule = Capsule();
    const auto& hider = PlayerTemplate::Hider();
    const auto& hunter = PlayerTemplate::Hunter();
    struct Expect {
        const char* name;
        float height;
        float radius;
        float stepOffset;
    };
    auto check = [&](const Expect& e) {
        EXPECT_NEAR(capsule->height(), e.height, 1e-4f) << e.name;
        // The centre sits at half the height so that the bottom of the capsule stays at the feet
        // whatever the height is.
        EXPECT_NEAR(capsule->center().y, e.height / 2, 1e-4f) << e.name;
        EXPECT_NEAR(capsule->radius(), e.radius, 1e-4f) << e.name;
        EXPECT_NEAR(capsule->stepOffset(), e.stepOffset, 1e-4f) << e.name;
    };
    // The step offset shrinks in proportion to the capsule: a crouch to half the standing height,
    // for example, would halve it.
    const float hiderStep = PlayerTemplate::StepOffset / hider.standHeight;  // per metre of height
    check({"hider standing", hider.standHeight, hider.radius, PlayerTemplate::StepOffset});
    Hold(Record({}, 0, {B::Crouch}), 0.1);
    check({"hider crouched", hider.crouchHeight, hider.radius, hider.crouchHeight * hiderStep});
    Idle(0.1);
    check({"hider standing again", hider.standHeight, hider.radius, PlayerTemplate::StepOffset});

    Hold(Record({}, 0, {B::ToggleRole}), 0.1);
    ASSERT_EQ(In(HostPhone(), [&] { return SpawnerOf(HostPhone(), Me())->NetworkedPlayerState(); }),
              PlayerEnsemble::Hunter);
    const float hunterStep = PlayerTemplate::StepOffset / hunter.standHeight;
    check({"hunter standing", hunter.standHeight, hunter.radius, PlayerTemplate::StepOffset});
    Hold(Record({}, 0, {B::Crouch}), 0.1);
    check({"hunter crouched", hunter.crouchHeight, hunter.radius, hunter.crouchHeight * hunterStep});
    // The hidden hider set's crouch does not touch the hunter's capsule.
    In(HostPhone(), [&] {
        auto* heights = SpawnerOf(HostPhone(), Me())->GetComponent<ColliderHeightManager>();
        // Called directly while the hunter is crouched. No frame is stepped before the check, so a
        // change to the capsule can't be put right by a later tick.
        heights->HiderCrouchChanged(false);
        return 0;
    });
    check({"hunter crouched, hider event", hunter.crouchHeight, hunter.radius, hunter.crouchHeight * hunterStep});
    // Stands the hunter up and releases the buttons before the role is toggled back, so the pose
    // checks start from a standing hider.
    Idle(0.1);
    Hold(Record({}, 0, {B::ToggleRole}), 0.1);
    Idle(0.1);

    // Poses: a pose with its own capsule, then one without.
    In(HostPhone(), [&] {
        auto* heights = SpawnerOf(HostPhone(), Me())->GetComponent<ColliderHeightManager>();
        // In order: the pose's number, the centre's height, the capsule's height, its radius and
        // the centre's x and z offsets. The centre therefore comes out as (0.1, 0.3, -0.2).
        heights->poseColliderHeights = {{3, 0.3f, 0.6f, 0.35f, Vector2{0.1f, -0.2f}}};
        heights->OnPoseChanged(3);
        EXPECT_NEAR(capsule->height(), 0.6f, 1e-4f);
        EXPECT_NEAR(capsule->radius(), 0.35f, 1e-4f);
        EXPECT_LT(Vector3::Distance(capsule->center(), Vector3{0.1f, 0.3f, -0.2f}), 1e-4f);
        EXPECT_TRUE(Controller()->IgnoreGroundCheck());
        // No entry matches -1, so the capsule has to return to the role's standing size instead of
        // keeping the last pose's.
        heights->OnPoseChanged(-1);
        check({"no pose record", hider.standHeight, hider.radius, PlayerTemplate::StepOffset});
        return 0;
    });
}

TEST_F(OwnCharacterTest, APoseThatDoesNotFitUnderTheCeilingIsRefused) {
    struct Case {
        const char* name;
        Vector3 at;
        float poseHeight;
        bool fits;
    };
    // The second and third cases stand at the same spot and differ in height alone, so the refusal
    // comes from the ceiling and not from the place.
    const Case cases[] = {
        {"open air", {0, 0, -3}, 1.5f, true},
        {"under the low ceiling, short pose", {0, 0, 9.2f}, 1.2f, true},
        {"under the low ceiling, tall pose", {0, 0, 9.2f}, 2.0f, false},
    };
    for (const Case& c : cases) {
        Place(Me(), c.at);
        Idle(0.2);
        const bool fits = In(HostPhone(), [&] {
            auto* heights = SpawnerOf(HostPhone(), Me())->GetComponent<ColliderHeightManager>();
            heights->poseColliderHeights = {{1, c.poseHeight / 2, c.poseHeight, 0.3f, Vector2{}}};
            return heights->OnTryPoseChanged(1);
        });
        EXPECT_EQ(fits, c.fits) << c.name;
    }
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;
using engine::KeyCode;

// These tests work by keys because standing up is decided where the player's own input is read.
// They must not call Hold, Idle or Send, which would replace the keyboard's record for the rest of
// the test.
class StandUpTest : public OwnCharacterTest {
protected:
    // One frame down is a complete press. The wait afterwards gives the crouch change and any
    // toast time to appear before the caller looks.
    void Tap(KeyCode key) {
        Press(HostPhone(), key);
        Seconds(1.0 / 60.0);
        Release(HostPhone(), key);
        Seconds(0.1);
    }
    int ToastCount() {
        // Counts the toasts that exist at this moment, not those ever shown. Callers compare with
        // an earlier count, and the check for two more needs the first toast to be still there.
        return In(HostPhone(), [&] { return static_cast<int>(HostPhone().world->FindObjectsOfType<ToastMessage>().size()); });
    }
    bool Crouching() { return In(HostPhone(), [&] { return Controller()->IsCrouching(); }); }
    void Walk(float yaw, double seconds) {
        Look(HostPhone(), yaw);
        Press(HostPhone(), KeyCode::W);
        Seconds(seconds);
        Release(HostPhone(), KeyCode::W);
        Seconds(0.1);
    }
};

TEST_F(StandUpTest, UnderTheCrawlspaceTheOwnPlayerStaysCrouchedAndIsToldOncePerTry) {
    Place(Me(), {-6.5f, 0, 0});
    Seconds(0.3);
    Tap(KeyCode::C);
    ASSERT_TRUE(Crouching());
    // Crouched speed is 1.75 m/s, so 2.3 s carries the character about 4 m, from x = -6.5 to about
    // -10.5.
    Walk(-90, 2.3);  // crouched, in under the slab
    ASSERT_LT(Where().x, LobbyGeometry::CrawlspaceCenterX + 0.5f);
    const int before = ToastCount();

    Tap(KeyCode::C);  // tries to stand
    EXPECT_TRUE(Crouching());
    // The input side must agree with the character. If it had recorded the player as standing, the
    // next tap would mean crouch instead of another try to stand.
    EXPECT_TRUE(In(HostPhone(), [&] { return InputManager::Instance()->IsCrouching(); }));
    EXPECT_NEAR(Capsule()->height(), PlayerTemplate::Hider().crouchHeight, 1e-4f);
    EXPECT_EQ(ToastCount(), before + 1);
    Seconds(0.5);
    EXPECT_EQ(ToastCount(), before + 1);

    Tap(KeyCode::C);  // a second try is told again
    EXPECT_TRUE(Crouching());
    EXPECT_EQ(ToastCount(), before + 2);

    // Slightly longer than the way in, so the character ends up clear of the slab before it tries
    // to stand.
    Walk(90, 2.5);  // out again, still crouched
    EXPECT_TRUE(Crouching());
    Tap(KeyCode::C);
    EXPECT_FALSE(Crouching());
    EXPECT_NEAR(Capsule()->height(), PlayerTemplate::Hider().standHeight, 1e-4f);
}

TEST_F(StandUpTest, TheHeadRoomCastIgnoresOnlyTheCharactersOwnCapsule) {
    auto canStand = [&](Vector3 at) {
        Place(Me(), at);
        Seconds(0.2);
        return In(HostPhone(), [&] { return Controller()->heightCheck->CanStandUp(); });
    };
    EXPECT_TRUE(canStand({0, 0, -3}));  // open air: its own capsule is the one hit
    // Under the slab the crouched capsule still fits, the standing one does not.
    Tap(KeyCode::C);
    // Rounds to a single frame of walking, so its main effect is to turn the camera and let the
    // crouch settle before the teleport. Arriving crouched matters because the standing capsule
    // doesn't fit there.
    Walk(-90, 0.01);
    Place(Me(), {LobbyGeometry::CrawlspaceCenterX, 0, 0});
    Seconds(0.2);
    EXPECT_FALSE(In(HostPhone(), [&] { return Controller()->heightCheck->CanStandUp(); }));
}

// Without client prediction the head-room check is the owner's alone: a
// client's character is simulated on the host, which stands it up as soon
// as the crouch bit clears.
TEST_F(PlayerMovementTest, AClientsCharacterStandsUpWhereverItsCrouchBitClears) {
    OpenRoom(1);
    const net::PlayerRef client = PlayerOf(1);
    Place(client, {-6.5f, 0, 0});
    Send(ClientPhone(), Record({}, -90, {B::Crouch}));
    Seconds(0.3);
    // The crouch button is repeated in each record on the way in, since a record replaces the
    // whole input and one without it would stand the character up.
    Send(ClientPhone(), Record({0, 1}, -90, {B::Crouch}));
    Seconds(2.3);
    Send(ClientPhone(), Record({}, -90, {B::Crouch}));
    Seconds(0.2);
    // Makes sure the character really is under the slab. Out in the open the final check would
    // pass without showing anything.
    ASSERT_LT(PositionOf(HostPhone(), client).x, LobbyGeometry::CrawlspaceCenterX + 0.5f);
    Send(ClientPhone(), Record({}, -90));
    Seconds(0.2);
    EXPECT_FALSE(In(HostPhone(), [&] { return ControllerOf(HostPhone(), client)->IsCrouching(); }));
}

// Records no honest client sends: each is held for a while, buttons and all,
// and nobody's character may leave the lobby or stop being a number.
TEST_F(PlayerMovementTest, HostileRecordsLeaveEveryCharacterFiniteAndInTheLobby) {
    OpenRoom(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The largest float overflows to infinity when squared and the smallest underflows to zero, so
    // a stick's length can go wrong even though both of its parts are finite.
    const float huge = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        PlayerNetworkInput record;
    };
    auto with = [](Vector2 move, float yaw, float pitch, bool aim, Vector3 origin, Vector3 direction) {
        PlayerNetworkInput r;
        r.Move = move;
        r.CameraYaw = yaw;
        r.CameraPitch = pitch;
        r.HasAimRay = aim;
        r.AimRayOrigin = origin;
        r.AimRayDirection = direction;
        // Sets all the button bits, so each odd number is also tried together with jumping,
        // clinging, turning and the other actions.
        r.Buttons = ~0u;
        return r;
    };
    PlayerNetworkInput allOnes;
    unsigned char ones[sizeof allOnes];
    std::memset(ones, 0xFF, sizeof ones);
    std::memcpy(&allOnes, ones, sizeof allOnes);
    const Case cases[] = {
        {"NaN yaw", with({0, 1}, nan, 0, false, {}, {})},
        {"infinite yaw", with({1, 1}, -inf, 0, false, {}, {})},
        {"NaN stick", with({nan, 1}, 0, 0, false, {}, {})},
        {"infinite stick", with({inf, -inf}, 30, 0, false, {}, {})},
        {"huge stick", with({huge, huge}, 30, 0, false, {}, {})},
        {"huge yaw and pitch", with({0, 1}, huge, -huge, false, {}, {})},
        {"denormal stick", with({tiny, tiny}, tiny, tiny, false, {}, {})},
        {"NaN pitch", with({0, 1}, 10, nan, false, {}, {})},
        {"NaN aim ray", with({0, 1}, 10, 0, true, {nan, 0, 0}, {0, 0, 1})},
        {"infinite aim direction", with({0, 1}, 10, 0, true, {0, 1, 0}, {inf, 0, 0})},
        {"every bit set", allOnes},
    };
    // Looks at all the characters as one phone has them, so a bad value that spreads to the other
    // player or shows on just one phone is caught too.
    auto everyoneFine = [&](Phone& seenBy, const char* name) {
        for (PlayerSpawner* s : Spawners(seenBy)) {
            const Vector3 p = s->transform()->position();
            const Quaternion q = s->transform()->rotation();
            EXPECT_TRUE(LobbyGeometry::Contains(p)) << name << " " << seenBy.world->name();
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << name;
        }
    };
    for (const Case& c : cases) {
        Place(PlayerOf(1), {0, 0, 0});
        Send(ClientPhone(), c.record);
        Seconds(0.5);
        for (Phone* phone : {&HostPhone(), &ClientPhone()}) everyoneFine(*phone, c.name);
        const ThirdPersonController* controller = ControllerOf(HostPhone(), PlayerOf(1));
        EXPECT_TRUE(std::isfinite(In(HostPhone(), [&] { return controller->LookYaw(); }))) << c.name;
        EXPECT_TRUE(std::isfinite(In(HostPhone(), [&] { return controller->LookPitch(); }))) << c.name;
        // Ends the case with an ordinary record: it stops the bad values, releases the buttons and
        // lets go of anything the character clung to.
        Send(ClientPhone(), Record({}, 0, {B::Detach}));
        Seconds(0.5);
    }
}

// Paint mode shows the body as a still mesh: a client's record from it that
// jumps and holds the cling button beside the wall leaves it standing.
TEST_F(PlayerMovementTest, ARecordFromPaintModeNeitherJumpsNorClings) {
    OpenRoom(1);
    const net::PlayerRef client = PlayerOf(1);
    const Vector3 byTheWall{3, 0, LobbyGeometry::ClimbWallFaceZ - 0.4f};
    Place(client, byTheWall);
    Seconds(0.3);
    Send(ClientPhone(), Record({}, 0, {B::PaintMode, B::Jump, B::Attach}));
    float highest = 0;
    // 36 frames are 0.6 s. An ordinary jump peaks at about 0.45 s, so its full height of 1 m would
    // show here.
    for (int i = 0; i < 36; ++i) {
        Seconds(1.0 / 60.0);
        highest = std::max(highest, PositionOf(HostPhone(), client).y);
    }
    EXPECT_LT(highest, 0.05f);
    EXPECT_EQ(In(HostPhone(), [&] { return ControllerOf(HostPhone(), client)->MovementState(); }),
              ThirdPersonController::State::Normal);
    EXPECT_LT(Vector3::Distance(PositionOf(ClientPhone(), client), PositionOf(HostPhone(), client)), 0.05f);
}

// A NaN yaw keeps the last finite one, so the character walks on as before.
TEST_F(PlayerMovementTest, ANonFiniteYawKeepsTheLastFiniteOneForWalkingAndLooking) {
    OpenRoom(1);
    const net::PlayerRef client = PlayerOf(1);
    Place(client, {0, 0, 0});
    Send(ClientPhone(), Record({0, 1}, 90));
    Seconds(0.3);
    const Vector3 from = PositionOf(HostPhone(), client);
    Send(ClientPhone(), Record({0, 1}, std::numeric_limits<float>::quiet_NaN()));
    Seconds(0.5);
    const Vector3 moved = PositionOf(HostPhone(), client) - from;
    // Walking on at yaw 90 covers up to 1.75 m along +x in half a second. If the yaw had fallen
    // back to 0, the character would have gone along +z instead.
    EXPECT_GT(moved.x, 1.0f);
    EXPECT_NEAR(moved.z, 0, 0.05f);
    EXPECT_FLOAT_EQ(In(HostPhone(), [&] { return ControllerOf(HostPhone(), client)->LookYaw(); }), 90);
}

// A client's records drive its own character and nobody else's.
TEST_F(PlayerMovementTest, RecordsMoveOnlyTheSendersCharacter) {
    OpenRoom(2);
    // Puts the three characters at x = -3, 0 and 3, side by side, so the one that runs forward
    // doesn't push the others.
    for (int i = 0; i < 3; ++i) Place(PlayerOf(i), {static_cast<float>(3 * i - 3), 0, -3});
    Seconds(0.3);
    std::vector<Vector3> before;
    for (int i = 0; i < 3; ++i) before.push_back(PositionOf(HostPhone(), PlayerOf(i)));
    Send(ClientPhone(2), Record({0, 1}, 0, {B::Sprint, B::ToggleRole}));
    Seconds(1.0);
    EXPECT_GT(PositionOf(HostPhone(), PlayerOf(2)).z - before[2].z, 3.0f);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(Vector3::Distance(PositionOf(HostPhone(), PlayerOf(i)), before[i]), 0.01f) << i;
    EXPECT_EQ(In(HostPhone(), [&] { return SpawnerOf(HostPhone(), PlayerOf(1))->NetworkedPlayerState(); }),
              PlayerEnsemble::Hider);
}

TEST_F(PlayerMovementTest, AnAwayPlayerStopsTakesNoRoomAndMovesAgainOnReturn) {
    OpenRoom(1);
    const net::PlayerRef client = PlayerOf(1);
    Place(client, {0, 0, 0});
    Send(ClientPhone(), Record({0, 1}, 0));
    Seconds(0.3);
    PlayerSpawner* spawner = SpawnerOf(HostPhone(), client);
    In(HostPhone(), [&] {
        // The mark is set on the host alone; the client's script goes on sending a forward stick
        // throughout. Standing still therefore means that the host disregards those records.
        spawner->MarkDisconnectedForReconnect(FusionRoomFlow::Instance()->Runner(), 30);
        return 0;
    });
    ThirdPersonController* controller = ControllerOf(HostPhone(), client);
    // Read without stepping a frame, so marking the player away has to stop the character at once.
    EXPECT_EQ(In(HostPhone(), [&] { return controller->NetworkController()->Velocity(); }), Vector3::zero);
    Seconds(0.3);
    const Vector3 away = PositionOf(HostPhone(), client);
    Seconds(0.5);
    EXPECT_LT(Vector3::Distance(PositionOf(HostPhone(), client), away), 0.01f);
    EXPECT_FALSE(controller->Capsule()->enabled());
    In(HostPhone(), [&] {
        // No new record is sent after this. The forward stick that was being sent all along has to
        // move the character again.
        spawner->MarkReconnected();
        return 0;
    });
    Seconds(0.3);
    EXPECT_TRUE(controller->Capsule()->enabled());
    Seconds(0.5);
    EXPECT_GT(PositionOf(HostPhone(), client).z - away.z, 1.0f);
}

TEST_F(PlayerMovementTest, ARoleChangeShowsTheOtherSetWhereTheCharacterStood) {
    OpenRoom(1);
    const net::PlayerRef client = PlayerOf(1);
    Place(client, {2, 0, -2}, 45);
    Seconds(0.3);
    const Vector3 stood = PositionOf(HostPhone(), client);
    Send(ClientPhone(), Record({}, 0, {B::ToggleRole}));
    Seconds(0.3);
    // Both phones are checked, since each has to switch its own objects: the hunter set on, the
    // hider set off, at the place where the character stood.
    for (Phone* phone : {&HostPhone(), &ClientPhone()}) {
        PlayerSpawner* s = SpawnerOf(*phone, client);
        EXPECT_EQ(In(*phone, [&] { return s->GetEnsemble(); }), PlayerEnsemble::Hunter);
        EXPECT_TRUE(s->hunterEnsemble->activeSelf());
        EXPECT_FALSE(s->hiderEnsemble->activeSelf());
        EXPECT_LT(Vector3::Distance(PositionOf(*phone, client), stood), 0.05f);
    }
    // Held, the toggle changed the role once.
    Seconds(0.5);
    EXPECT_EQ(In(HostPhone(), [&] { return SpawnerOf(HostPhone(), client)->NetworkedPlayerState(); }),
              PlayerEnsemble::Hunter);
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

// A caught player's keys reach no record; its camera still does.
TEST_F(OwnCharacterTest, APlayerWhoIsNotAliveSendsNoButtonsAndNoStick) {
    // Both keys stay down to the end, so the empty record below comes from the life state and not
    // from released keys.
    Press(HostPhone(), engine::KeyCode::W);
    Press(HostPhone(), engine::KeyCode::Space);
    Look(HostPhone(), 33);
    Seconds(0.1);
    In(HostPhone(), [&] {
        SpawnerOf(HostPhone(), Me())->NetWrite().NetworkedLifeState = PlayerLifeState::Spectator;
        return 0;
    });
    Seconds(0.1);
    const PlayerNetworkInput record = In(HostPhone(), [&] {
        // Asks for a record with an aim ray given. The ray has to be dropped along with the stick
        // and buttons, while the yaw of 33 passes through.
        return InputManager::Instance()->GetNetworkInput(33, 0, true, {0, 1, 0}, {0, 0, 1});
    });
    EXPECT_EQ(record.Buttons, 0u);
    EXPECT_EQ(record.Move, Vector2{});
    EXPECT_FALSE(record.HasAimRay);
    EXPECT_EQ(record.CameraYaw, 33);
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

TEST_F(OwnCharacterTest, AWalkClimbsTheSlopeAndTheStep) {
    struct Case {
        const char* name;
        Vector3 from;
        float yaw;
        float minY;
    };
    // Both walks head along +x and cover up to 2.8 m in 0.8 s. The height is read before the
    // record changes, while the character should still be up on the slope or the step.
    const Case cases[] = {
        {"up the slope", {6, 0, 6}, 90, 0.5f},
        {"onto the step", {7, 0, -3.8f}, 90, LobbyGeometry::StepHeight - 0.03f},
    };
    for (const Case& c : cases) {
        Place(Me(), c.from);
        Idle(0.3);
        Hold(Record({0, 1}, c.yaw), 0.8);
        EXPECT_GT(Where().y, c.minY) << c.name << " x=" << Where().x;
        Idle(0.3);
    }
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;

// A hunter faces where its camera looks, moving or not; a hider faces its way.
TEST_F(OwnCharacterTest, AHunterTurnsTowardTheCameraYaw) {
    Place(Me(), {0, 0, -3}, 0);
    Hold(Record({}, 0, {B::ToggleRole}), 0.1);
    ASSERT_EQ(In(HostPhone(), [&] { return SpawnerOf(HostPhone(), Me())->NetworkedPlayerState(); }),
              PlayerEnsemble::Hunter);
    // No stick is given, so the turn from yaw 0 to 90 can come from the camera alone.
    Hold(Record({}, 90), 1.0);
    Vector3 forward = In(HostPhone(), [&] { return Controller()->MovementTransform()->rotation() * Vector3::forward; });
    EXPECT_GT(forward.x, 0.99f);
    // At yaw 90 stick left moves along +z. A character that faced its movement would turn that way
    // and its forward x would drop to about 0.
    Hold(Record({-1, 0}, 90), 1.0);  // strafing left still faces the camera
    forward = In(HostPhone(), [&] { return Controller()->MovementTransform()->rotation() * Vector3::forward; });
    EXPECT_GT(forward.x, 0.99f);
}

}  // namespace
}  // namespace hs::movement_test
