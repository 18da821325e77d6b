/*
 * Tests how SpectatingCameraController takes the view from a player's camera rig and hands it
 * back. Apart from a table check of the turn arithmetic, the tests build a controller, some with a
 * rig beside it, call Enter and Exit, and look at active objects, input switches and orbit axes.
 * The entered controller is also published through the static Active(), so entering and leaving
 * must keep that in step. Timed tests count frames of 1/60 s against the one-second idle time.
 */
#include <cmath>

#include "platform/camera/InputAxisController.h"
#include "platform/core/Log.h"
#include "player/camera/SpectatingCameraController.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

// A rig with look inputs, and a spectating camera (vertical -10..70).
class SpectatingCameraTest : public RigTest {
protected:
    // orbit and input stay null when the object is made without a camera, so only the controller
    // may be used then.
    struct Spectating {
        SpectatingCameraController* controller = nullptr;
        camera::OrbitalFollow* orbit = nullptr;
        camera::InputAxisController* input = nullptr;
    };

    // The inputs are added after MakeRig has woken the root, so the manager gets them later than
    // its cameras.
    Rig MakeRigWithInputs(const std::string& name) {
        Rig rig = MakeRig(name);
        rig.manager->TpsOrbitalFollowInput = rig.manager->tpsVCamera->gameObject()->AddComponent<camera::InputAxisController>();
        rig.manager->FpsPanTiltInput = rig.manager->fpsVCamera->gameObject()->AddComponent<camera::InputAxisController>();
        return rig;
    }

    // The object stays inactive until the controller has been added as the last component, so
    // activation meets the complete set. Being switched on here does not leave it on: the
    // controller's object is expected to be off again until Enter.
    Spectating MakeSpectating(bool withCamera = true) {
        engine::GameObject* go = engine::GameObject::Create("Spectating VCamera");
        go->SetActive(false);
        Spectating s;
        if (withCamera) {
            go->AddComponent<camera::VirtualCamera>()->Priority = 20;
            s.orbit = go->AddComponent<camera::OrbitalFollow>();
            s.orbit->VerticalAxis = {20, 20, {-10, 70}, false};
            s.orbit->HorizontalAxis = {0, 0, {-180, 180}, true};
            s.input = go->AddComponent<camera::InputAxisController>();
        }
        s.controller = go->AddComponent<SpectatingCameraController>();
        go->SetActive(true);
        return s;
    }

    static bool Active(camera::VirtualCamera* vcam) { return vcam->gameObject()->activeSelf(); }
};

// Enter has to remember four switches, two camera objects and two inputs, and Exit has to put back
// exactly those. The third case, with both cameras on and both inputs off, checks that each switch
// is restored by itself.
TEST_F(SpectatingCameraTest, EnterTakesTheViewAndExitPutsTheRigBackAsItWas) {
    struct Case {
        bool tpsActive, fpsActive, tpsInput, fpsInput, fpsMode;
    } cases[] = {
        {true, false, true, false, false},
        {false, true, false, true, true},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        Rig rig = MakeRigWithInputs("Rig");
        CameraManager& m = *rig.manager;
        // The mode is chosen first because the lines after it overwrite the camera and input
        // switches with the ones of the case.
        if (c.fpsMode) m.SetFpsActive();
        else m.SetTpsActive();
        m.tpsVCamera->gameObject()->SetActive(c.tpsActive);
        m.fpsVCamera->gameObject()->SetActive(c.fpsActive);
        m.TpsOrbitalFollowInput->SetEnabled(c.tpsInput);
        m.FpsPanTiltInput->SetEnabled(c.fpsInput);
        // 99 is far from the pan centre of 5, so finding 5 after Exit in first-person mode proves
        // that the pan was recentred and not just left alone.
        m.FpsPanTilt()->PanAxis.Value = 99;
        Spectating s = MakeSpectating();
        EXPECT_FALSE(s.controller->gameObject()->activeSelf());  // off until entered

        s.controller->Enter(&m);
        EXPECT_EQ(SpectatingCameraController::Active(), s.controller);
        EXPECT_FALSE(Active(m.tpsVCamera.Get()));
        EXPECT_FALSE(Active(m.fpsVCamera.Get()));
        EXPECT_TRUE(s.controller->gameObject()->activeSelf());
        EXPECT_FALSE(m.TpsOrbitalFollowInput->enabled());
        EXPECT_FALSE(m.FpsPanTiltInput->enabled());
        EXPECT_FALSE(s.input->enabled());

        s.controller->Exit();
        EXPECT_EQ(SpectatingCameraController::Active(), nullptr);
        EXPECT_EQ(Active(m.tpsVCamera.Get()), c.tpsActive);
        EXPECT_EQ(Active(m.fpsVCamera.Get()), c.fpsActive);
        EXPECT_EQ(m.TpsOrbitalFollowInput->enabled(), c.tpsInput);
        EXPECT_EQ(m.FpsPanTiltInput->enabled(), c.fpsInput);
        EXPECT_FALSE(s.controller->gameObject()->activeSelf());
        EXPECT_EQ(m.IsFpsMode(), c.fpsMode);
        if (c.fpsMode) {
            EXPECT_FLOAT_EQ(m.FpsPanTilt()->PanAxis.Value, 5);  // recentred
        }
        // All cases share one World, so the controller and rig are removed before the next case
        // builds its own.
        world.DestroyImmediate(s.controller->gameObject());
        world.DestroyImmediate(rig.root);
    }
}

// Entering the same rig again must return early. A second start would set the horizontal axis
// anew, and the 40 written in between would be lost. Entering B without an Exit must first give A
// its third-person camera back, then switch B's off.
TEST_F(SpectatingCameraTest, EnteringTwiceIsNothingAndAnotherRigFirstGetsTheFirstBack) {
    Rig a = MakeRigWithInputs("A");
    Rig b = MakeRigWithInputs("B");
    Spectating s = MakeSpectating();
    s.controller->Enter(a.manager);
    s.orbit->HorizontalAxis.Value = 40;
    s.controller->Enter(a.manager);
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 40);  // no second orbit start
    s.controller->Enter(b.manager);
    EXPECT_TRUE(Active(a.manager->tpsVCamera.Get()));
    EXPECT_FALSE(Active(b.manager->tpsVCamera.Get()));
    EXPECT_EQ(s.controller->Rig(), b.manager);
}

// With a rig, the start angles are copied from its third-person orbit and clamped to the
// spectating range: 123 stays 123, while 85 becomes 70. Without a rig they come from the orbit's
// own centres, 0 and 20.
TEST_F(SpectatingCameraTest, TheOrbitStartsWhereTheThirdPersonOrbitWasOrAtItsCentres) {
    Rig rig = MakeRigWithInputs("Rig");
    camera::OrbitalFollow* tps = rig.manager->GetTpsOrbitalFollowCam();
    tps->HorizontalAxis.Value = 123;
    tps->VerticalAxis.Value = 85;  // beyond the spectating range
    tps->RadialAxis.Value = 1;
    Spectating s = MakeSpectating();
    s.controller->Enter(rig.manager);
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 123);
    EXPECT_FLOAT_EQ(s.orbit->VerticalAxis.Value, 70);
    s.controller->Exit();

    // Moved off both centres, so the second Enter has to write the axes for the checks below to
    // hold.
    s.orbit->HorizontalAxis.Value = 50;
    s.orbit->VerticalAxis.Value = 50;
    s.controller->Enter(nullptr);  // a late joiner has no rig
    EXPECT_TRUE(s.controller->IsActive());
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 0);
    EXPECT_FLOAT_EQ(s.orbit->VerticalAxis.Value, 20);
}

// SetTarget works before Enter, while the camera object is still off. Exit clears the tracking
// target, so a caller has to set it again for the next spectating session.
TEST_F(SpectatingCameraTest, TheTargetIsTrackedWithoutACustomLookAt) {
    Spectating s = MakeSpectating();
    engine::Transform* point = engine::GameObject::Create("SpectateCameraTarget")->transform();
    s.controller->SetTarget(point);
    auto* vcam = s.controller->SpectatingVCamera();
    EXPECT_EQ(vcam->Target.TrackingTarget.Get(), point);
    EXPECT_FALSE(vcam->Target.CustomLookAtTarget);
    s.controller->Enter(nullptr);
    s.controller->Exit();
    EXPECT_EQ(vcam->Target.TrackingTarget.Get(), nullptr);
}

// The orbit starts at 0 and 20. The first drag turns it to 10 and to 120, which is clamped to 70.
TEST_F(SpectatingCameraTest, DragsBelowTheDeadZoneNeitherTurnNorDelayTheRecentring) {
    Spectating s = MakeSpectating();
    s.controller->Enter(nullptr);
    s.controller->AddLookDelta(10, 100);
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 10);
    EXPECT_FLOAT_EQ(s.orbit->VerticalAxis.Value, 70);  // clamped
    for (int i = 0; i < 30; ++i) Frame();
    s.controller->AddLookDelta(0.005f, 0);  // too small: the idle time runs on
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 10);
    // 30 and 35 frames make 65/60, about 1.08 s since the first drag. Had the tiny drag restarted
    // the idle time, only 0.58 s would have passed and the axis would still read 10.
    for (int i = 0; i < 35; ++i) Frame();
    EXPECT_LT(s.orbit->HorizontalAxis.Value, 10);  // recentring began after 1 s
}

TEST_F(SpectatingCameraTest, IdleRecentringTakesTheShorterWayRound) {
    Spectating s = MakeSpectating();
    s.controller->Enter(nullptr);
    s.orbit->HorizontalAxis.Value = 350;
    s.orbit->VerticalAxis.Value = -10;
    s.controller->AddLookDelta(0, 0.5f);  // a drag resets the idle time
    // The drag of 0.5 also moved the vertical axis, so it is put back to its lower limit before
    // the wait.
    s.orbit->VerticalAxis.Value = -10;
    // 55 frames are about 0.92 s, still within the idle second. The ten that follow bring it to
    // 1.08 s, so a few frames of recentring have run when the angle is read.
    for (int i = 0; i < 55; ++i) Frame();
    EXPECT_FLOAT_EQ(s.orbit->HorizontalAxis.Value, 350);  // not before a second
    for (int i = 0; i < 10; ++i) Frame();
    const float h = s.orbit->HorizontalAxis.Value;
    EXPECT_GT(h, 350);  // up through 360, not down through 180
    const float before = h;
    Frame();
    // Each frame covers the share 1 - e^(-4/60) of the remaining way, about 6.4 percent. With 5
    // degrees left the step would be about 0.32, so the axis slows down towards 360 and does not
    // overshoot.
    const float t = 1 - std::exp(-4.0f / 60);
    EXPECT_NEAR(t, 0.065f, 0.001f);
    EXPECT_NEAR(s.orbit->HorizontalAxis.Value - before, t * (360 - before), 1e-3);
    EXPECT_GT(s.orbit->VerticalAxis.Value, -10);
    EXPECT_LE(s.orbit->VerticalAxis.Value, 20);
}

// The turn is centre minus value, brought into the range above -180 up to 180. From 350 to 0 that
// is -350 + 360 = 10, and from 0 to 190 it is 190 - 360 = -170. An exact half turn comes out
// positive, and whole turns such as 720 vanish.
TEST_F(SpectatingCameraTest, ShortestSignedTurnTable) {
    struct Case {
        float value, centre, turn;
    } cases[] = {{350, 0, 10}, {10, 0, -10}, {180, 0, 180}, {-170, 170, -20}, {720, 0, 0}, {0, 190, -170}};
    for (const Case& c : cases)
        EXPECT_NEAR(SpectatingCameraController::ShortestSignedDelta(c.value, c.centre), c.turn, 1e-4)
            << c.value << " -> " << c.centre;
}

TEST_F(SpectatingCameraTest, WithoutASpectatingCameraEnterWarnsAndChangesNothing) {
    Rig rig = MakeRigWithInputs("Rig");
    Spectating s = MakeSpectating(false);
    // Capturing starts after the objects are built, so the one warning counted below comes from
    // Enter.
    LogCapture logs(world.logger());
    s.controller->Enter(rig.manager);
    EXPECT_FALSE(s.controller->IsActive());
    EXPECT_EQ(SpectatingCameraController::Active(), nullptr);
    EXPECT_EQ(s.controller->Rig(), nullptr);
    EXPECT_TRUE(Active(rig.manager->tpsVCamera.Get()));
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace hs::camera_test
