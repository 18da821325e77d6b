/*
 * Drives InputManager through simulated keys and through the setters that on-screen controls use,
 * then checks the PlayerNetworkInput record it hands to the network. Submit stands for one network
 * tick: it writes the record and then reports it as submitted. Keyboard state is picked up when
 * Frame runs, so key tests press, run a frame and then submit, while setters such as SetJump act
 * at once. The change listeners feed one shared list, which lets a test check the order of
 * notifications too.
 */
#include "player/InputManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/net/NetworkInput.h"
#include "player/LocalCameraAim.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs {
namespace {

using B = PlayerInputButton;
using engine::KeyCode;

class FixedAim final : public engine::Behaviour, public ILocalCameraAimSource {
public:
    LocalCameraAim aim;
    LocalCameraAim GetLocalCameraAim() const override { return aim; }
};

// An input manager on its own, no player bound: the keyboard of a phone.
class InputManagerTest : public engine::test::EngineTest {
protected:
    InputManagerTest() {
        input = world.CreateGameObject("Input")->AddComponent<InputManager>();
        input->onIsJumpingChanged.AddListener([this](bool v) { events.push_back(std::string("jump ") + (v ? "on" : "off")); });
        input->onIsCrouchingChanged.AddListener([this](bool v) { events.push_back(std::string("crouch ") + (v ? "on" : "off")); });
        input->onIsSprintingChanged.AddListener([this](bool v) { events.push_back(std::string("sprint ") + (v ? "on" : "off")); });
    }
    // The record of this tick, and the one-tick presses spent.
    PlayerNetworkInput Submit() {
        // The record is written before OnNetworkInputSubmitted is called, because that call spends
        // the one-tick presses. In the opposite order a jump would be gone before it reached the
        // sink.
        net::NetworkInput sink;
        input->WriteNetworkInput(sink);
        input->OnNetworkInputSubmitted();
        PlayerNetworkInput record;
        EXPECT_TRUE(sink.TryGet(record));
        return record;
    }
    void Tap(KeyCode key) {
        world.input().PressKey(key);
        Frame();
        world.input().ReleaseKey(key);
    }
    void Attached(bool attached) {
        // The handler is made once, and the frame after that is needed: its start would otherwise
        // run after SetState and overwrite Attached with Normal.
        if (!handler) {
            handler = world.CreateGameObject("Set")->AddComponent<CharacterMovementStateHandler>();
            Frame();  // its start sets Normal
        }
        handler->SetState(attached ? CharacterMovementStateHandler::State::Attached
                                   : CharacterMovementStateHandler::State::Normal);
        input->SetLocalMovementStateHandler(handler);
    }

    InputManager* input = nullptr;
    CharacterMovementStateHandler* handler = nullptr;
    std::vector<std::string> events;
};

TEST_F(InputManagerTest, EachOneShotReachesExactlyOneRecord) {
    struct Case {
        const char* name;
        B bit;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"jump", B::Jump, [this] { input->SetJump(true); }},
        {"shoot", B::Shoot, [this] { input->Shoot(); }},
        {"detach", B::Detach, [this] { input->OnDetachIsPressed(); }},
        {"role toggle", B::ToggleRole, [this] { Tap(KeyCode::L); }},
    };
    for (const Case& c : cases) {
        c.press();
        EXPECT_TRUE(Submit().IsSet(c.bit)) << c.name;
        EXPECT_FALSE(Submit().IsSet(c.bit)) << c.name;
    }
    // SetJump(false) is not called here, so "jump off" comes from the manager itself once the jump
    // is spent. The other three presses raise none of the recorded events.
    EXPECT_EQ(events, (std::vector<std::string>{"jump on", "jump off"}));
}

TEST_F(InputManagerTest, TheSenderScalesTheStickAndReplacesBadNumbers) {
    // (3, 4) has length 5, so it is divided by 5 and sent as (0.6, 0.8). The stick further down
    // has length 0.5, which is under 1, and goes out unscaled.
    input->ForceInput(3, 4);
    EXPECT_LT((Submit().Move - Vector2{0.6f, 0.8f}).magnitude(), 1e-5f);
    input->ResetForceInput();
    input->SetMode(InputMode::Mobile);
    auto* stick = world.CreateGameObject("Stick")->AddComponent<ui::Joystick>();
    input->SetJoystick(stick);
    stick->SetValue({0.3f, 0.4f});
    input->GetInputVector();
    EXPECT_LT((Submit().Move - Vector2{0.3f, 0.4f}).magnitude(), 1e-5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float yaw, pitch;
        bool hasAim;
        Vector3 origin, direction;
        float yaw_, pitch_;
        bool hasAim_;
        Vector3 origin_, direction_;
    };
    // A NaN angle becomes 0 while the other angle keeps its 12. The aim ray stands or falls as a
    // whole: a NaN in the origin, or a direction of length 0, which cannot be normalised, clears
    // the flag and both vectors.
    const Case cases[] = {
        {"NaN yaw", nan, 12, false, {}, {}, 0, 12, false, {}, {}},
        {"NaN pitch", 12, nan, false, {}, {}, 12, 0, false, {}, {}},
        {"aim ray", 0, 0, true, {1, 1, 1}, {0, 0, 4}, 0, 0, true, {1, 1, 1}, {0, 0, 1}},
        {"NaN aim origin", 0, 0, true, {nan, 1, 1}, {0, 0, 4}, 0, 0, false, {}, {}},
        {"zero aim direction", 0, 0, true, {1, 1, 1}, {}, 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        const PlayerNetworkInput record = input->GetNetworkInput(c.yaw, c.pitch, c.hasAim, c.origin, c.direction);
        EXPECT_EQ(record.CameraYaw, c.yaw_) << c.name;
        EXPECT_EQ(record.CameraPitch, c.pitch_) << c.name;
        EXPECT_EQ(bool(record.HasAimRay), c.hasAim_) << c.name;
        // Compared by distance because normalising may round. A NaN that got through would fail as
        // well, since NaN is not less than anything.
        EXPECT_LT((record.AimRayOrigin - c.origin_).magnitude(), 1e-5f) << c.name;
        EXPECT_LT((record.AimRayDirection - c.direction_).magnitude(), 1e-5f) << c.name;
    }
}

TEST_F(InputManagerTest, SuspendedInputSendsAllZeroBytes) {
    input->ForceInput(0, 1);
    input->SetJump(true);
    input->SetNetworkInputSuspended(true);
    const PlayerNetworkInput record = input->GetNetworkInput(45, 10, true, {0, 1, 0}, {0, 0, 1});
    const PlayerNetworkInput zero;
    // Comparing bytes covers the whole record, even fields this test does not name. The forced
    // run, the jump, the angles and the ray passed in must leave no trace.
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
    EXPECT_FALSE(input->IsJumping());
}

TEST_F(InputManagerTest, SprintCrouchAndJumpExcludeEachOther) {
    input->SetSprint(true);  // standing still: ignored
    EXPECT_FALSE(input->IsSprinting());
    // With no key pressed, the forced vector supplies the movement that sprint needs. Releasing
    // sprint later drops it without a call to ResetForceInput, which the GetIsMoving check after a
    // frame confirms.
    input->ForceInput(0, 1);  // the on-screen sprint button runs forward
    input->SetSprint(true);
    EXPECT_TRUE(input->IsSprinting());
    input->SetCrouch(true);  // crouching ends the sprint
    EXPECT_FALSE(input->IsSprinting());
    EXPECT_TRUE(input->IsCrouching());
    input->SetSprint(true);  // sprinting ends the crouch
    EXPECT_FALSE(input->IsCrouching());
    input->SetSprint(false);  // released: no sprint, no forced run
    EXPECT_FALSE(input->IsSprinting());
    Frame();
    EXPECT_FALSE(input->GetIsMoving());
    input->SetCrouch(true);
    input->SetJump(true);  // a jump stands up
    EXPECT_FALSE(input->IsCrouching());
    // The state being left is reported before the one being entered. The ignored sprint at the
    // start adds no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"sprint on", "sprint off", "crouch on", "crouch off", "sprint on",
                                                "sprint off", "crouch on", "crouch off", "jump on"}));
}

TEST_F(InputManagerTest, OnTheKeyboardSpaceBeatsCInTheSameFrame) {
    world.input().PressKey(KeyCode::Space);
    world.input().PressKey(KeyCode::C);
    Frame();
    EXPECT_TRUE(input->IsJumping());
    EXPECT_FALSE(input->IsCrouching());
    const PlayerNetworkInput record = Submit();
    EXPECT_TRUE(record.IsSet(B::Jump));
    EXPECT_TRUE(record.IsSet(B::Attach));  // Space held: hold to cling
    // Both keys are let go and a frame is run so that the Tap below is a new press of C, this time
    // with Space up.
    world.input().ReleaseKey(KeyCode::Space);
    world.input().ReleaseKey(KeyCode::C);
    Frame();
    Tap(KeyCode::C);
    EXPECT_TRUE(input->IsCrouching());
    EXPECT_TRUE(input->StandUpButtonPressed());
}

TEST_F(InputManagerTest, KeysSteerByTheAxes) {
    world.input().PressKey(KeyCode::W);
    world.input().PressKey(KeyCode::D);
    Frame();
    const PlayerNetworkInput record = Submit();
    // W gives y = 1 and D gives x = 1, a vector of length about 1.414; scaled to length 1, each
    // part is 0.7071.
    EXPECT_NEAR(record.Move.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(record.Move.y, 0.7071f, 1e-3f);
    Tap(KeyCode::LeftShift);  // moving: sprint toggles on
    EXPECT_TRUE(input->IsSprinting());
    world.input().ReleaseKey(KeyCode::W);
    world.input().ReleaseKey(KeyCode::D);
    Frame();
    Frame();
    EXPECT_FALSE(input->IsSprinting());  // stopped: sprint off
}

TEST_F(InputManagerTest, WhileClingingTheJumpButtonClimbsAndShiftLetsGo) {
    Attached(true);
    input->SetSprint(true);
    input->SetIsHoldingUp(true);  // the on-screen jump button held
    EXPECT_FALSE(input->IsHoldingJump());
    PlayerNetworkInput record = Submit();
    EXPECT_TRUE(record.IsSet(B::ClimbUp));
    EXPECT_FALSE(record.IsSet(B::Attach));

    input->SetIsHoldingUp(false);
    // The keyboard follows the same mapping as the button: Space climbs up and C climbs down, in
    // place of Jump and Crouch. Held together they send both bits; neither cancels the other in
    // the record.
    world.input().PressKey(KeyCode::Space);
    world.input().PressKey(KeyCode::C);
    Frame();
    record = Submit();
    EXPECT_TRUE(record.IsSet(B::ClimbUp));
    EXPECT_TRUE(record.IsSet(B::ClimbDown));
    EXPECT_FALSE(record.IsSet(B::Jump));
    EXPECT_FALSE(record.IsSet(B::Crouch));
    // Space and C are still down during this tap. LeftShift, which toggles sprint on the ground,
    // is a one-tick Detach here.
    Tap(KeyCode::LeftShift);
    EXPECT_TRUE(Submit().IsSet(B::Detach));

    // Space has not been released since the attached state. Its meaning follows the current state,
    // so after a frame the same held key sends Attach instead of ClimbUp.
    Attached(false);
    Frame();
    record = Submit();
    EXPECT_FALSE(record.IsSet(B::ClimbUp));
    EXPECT_TRUE(record.IsSet(B::Attach));  // Space still held, on the ground
}

TEST_F(InputManagerTest, AnyLifeButAliveClearsTheControls) {
    Attached(false);
    input->ForceInput(0, 1);
    input->SetSprint(true);
    input->SetIsHoldingDown(true);
    events.clear();
    input->OnPlayerLifeStateChanged(PlayerLifeState::Spectator);
    EXPECT_EQ(events, (std::vector<std::string>{"sprint off"}));
    // Spectator is passed twice in a row. The second call must clear the crouch as well, so a
    // repeated life state may not be skipped as no change.
    input->SetCrouch(true);
    events.clear();
    input->OnPlayerLifeStateChanged(PlayerLifeState::Spectator);
    EXPECT_EQ(events, (std::vector<std::string>{"crouch off"}));
    EXPECT_EQ(input->GetLocalMovementStateHandler(), nullptr);
    const PlayerNetworkInput record = Submit();
    EXPECT_EQ(record.Buttons, 0u);
    EXPECT_EQ(record.Move, Vector2{});
}

TEST_F(InputManagerTest, TheRecordCarriesTheCameraItIsGiven) {
    auto* aim = world.CreateGameObject("Camera")->AddComponent<FixedAim>();
    aim->aim = LocalCameraAim{30, -10, true, {1, 2, 3}, {0, 0, 2}};
    EXPECT_EQ(Submit().CameraYaw, 0);  // no camera yet
    input->SetCameraAimSource(aim);
    const PlayerNetworkInput record = Submit();
    EXPECT_EQ(record.CameraYaw, 30);
    EXPECT_EQ(record.CameraPitch, -10);
    EXPECT_TRUE(record.HasAimRay);
    EXPECT_EQ(record.AimRayDirection, (Vector3{0, 0, 1}));
}

TEST_F(InputManagerTest, ASessionResetForgetsEverything) {
    // Each of these is moved off its starting value first, so the checks below show the reset
    // undoing it.
    input->SetNetworkInputSuspended(true);
    input->SetCrouch(true);
    input->SetStandupButtonPressed(true);
    Attached(true);
    input->ResetForNetworkSession();
    EXPECT_FALSE(input->IsNetworkInputSuspended());
    EXPECT_FALSE(input->IsCrouching());
    EXPECT_FALSE(input->StandUpButtonPressed());
    EXPECT_EQ(input->GetLocalMovementStateHandler(), nullptr);
    EXPECT_EQ(input->BoundPlayer(), nullptr);
}

TEST(CharacterMovementStateHandlerTest, ARepeatedStateIsNoChange) {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("w");
    engine::WorldScope scope(world);
    auto* handler = world.CreateGameObject("Set")->AddComponent<CharacterMovementStateHandler>();
    std::vector<CharacterMovementStateHandler::State> seen;
    // The listener is added before the first step so that it also catches the Normal set by start.
    // Three states are set in all, and the second Attached adds nothing to the list.
    handler->onStateChanged.AddListener([&](CharacterMovementStateHandler::State s) { seen.push_back(s); });
    EXPECT_EQ(handler->CurrentState(), CharacterMovementStateHandler::State::None);
    sim.Step(1.0 / 60);  // Start: Normal
    handler->SetState(CharacterMovementStateHandler::State::Attached);
    handler->SetState(CharacterMovementStateHandler::State::Attached);
    EXPECT_EQ(seen, (std::vector<CharacterMovementStateHandler::State>{CharacterMovementStateHandler::State::Normal,
                                                                      CharacterMovementStateHandler::State::Attached}));
}

}  // namespace
}  // namespace hs
