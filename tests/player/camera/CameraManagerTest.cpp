/*
 * These tests drive a whole camera rig through its manager: which rig is the local one, which mode
 * it shows, and how the view passes between the third-person and paint cameras. Most first put
 * axes, targets or flags into a state the rig would not start with, then make one call and check
 * both what changed and what was left alone. The claim on CameraManager::Instance is shared
 * between rigs, so making one local takes the place from another. Zoom and touch look are checked
 * at the end through the orbit radius and the pan and tilt axes they write.
 */
#include <utility>
#include <vector>

#include "player/camera/PanTiltLegacyInputController.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

TEST_F(RigTest, OnlyOneRigIsLocalAndReleasingAnotherLeavesTheInstance) {
    Rig a = MakeRig("A");
    Rig b = MakeRig("B");
    EXPECT_EQ(CameraManager::Instance(), nullptr);  // creation claims nothing
    a.manager->SetAsLocal();
    EXPECT_EQ(CameraManager::Instance(), a.manager);
    b.manager->SetAsLocal();
    EXPECT_EQ(CameraManager::Instance(), b.manager);
    EXPECT_FALSE(a.manager->IsLocal);
    // The flag is forced back on to mimic a rig that wrongly believes it is local. Releasing it
    // must clear its own flag but not the instance, which belongs to B by now.
    a.manager->IsLocal = true;
    a.manager->ReleaseLocal();
    EXPECT_EQ(CameraManager::Instance(), b.manager);
    EXPECT_FALSE(a.manager->IsLocal);
    // Destroying the local rig gives up the instance too, so no pointer to a dead manager stays
    // behind.
    world.DestroyImmediate(b.root);
    EXPECT_EQ(CameraManager::Instance(), nullptr);
}

// Both follow targets are restored whatever the role, but only the camera of the role's own mode
// is recentred and cut.
TEST_F(RigTest, ApplyingARoleRestoresTargetsRecentresAndCutsToThatMode) {
    struct Case {
        PlayerEnsemble role;
        bool fps;
    } cases[] = {{PlayerEnsemble::Hunter, true}, {PlayerEnsemble::Hider, false}};
    for (const Case& c : cases) {
        Rig rig = MakeRig("Rig");
        CameraManager& m = *rig.manager;
        std::vector<std::pair<bool, camera::Camera*>> switches;
        // The listener keeps a reference to switches, which outlives the rig because the rig is
        // destroyed at the end of each pass.
        m.onCameraSwitched.AddListener([&](bool fps, camera::Camera* cam) { switches.emplace_back(fps, cam); });
        // A paint hand-over and drags moved things away from the template's.
        m.tpsVCamera->Target.TrackingTarget = rig.fpsTarget;
        m.fpsVCamera->Target.TrackingTarget = nullptr;
        m.GetTpsOrbitalFollowCam()->HorizontalAxis.Value = 77;
        m.GetTpsOrbitalFollowCam()->VerticalAxis.Value = 50;
        m.FpsPanTilt()->PanAxis.Value = 99;
        m.FpsPanTilt()->TiltAxis.Value = 40;
        // Both flags start true, so a false afterwards can only come from the role's cut, which
        // stops the camera from blending out of its old pose.
        m.tpsVCamera->PreviousStateIsValid = true;
        m.fpsVCamera->PreviousStateIsValid = true;

        m.ApplyLocalRole(c.role);
        EXPECT_EQ(CameraManager::Instance(), &m);
        EXPECT_EQ(m.tpsVCamera->Follow(), rig.tpsTarget);
        EXPECT_EQ(m.fpsVCamera->Follow(), rig.fpsTarget);
        EXPECT_EQ(m.IsFpsMode(), c.fps);
        // One role change must report exactly one switch, even though it also restores targets and
        // recentres.
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(switches[0].first, c.fps);
        EXPECT_EQ(switches[0].second, m.mainLocalCamera.Get());
        if (c.fps) {
            // 5 and -3 are the pan and tilt the rig starts with, not zero: recentring returns to
            // the template's angles.
            EXPECT_FLOAT_EQ(m.FpsPanTilt()->PanAxis.Value, 5);
            EXPECT_FLOAT_EQ(m.FpsPanTilt()->TiltAxis.Value, -3);
            EXPECT_FALSE(m.fpsVCamera->PreviousStateIsValid);
            EXPECT_FLOAT_EQ(m.GetTpsOrbitalFollowCam()->HorizontalAxis.Value, 77);  // the other rig is left
        } else {
            EXPECT_FLOAT_EQ(m.GetTpsOrbitalFollowCam()->HorizontalAxis.Value, 10);
            EXPECT_FLOAT_EQ(m.GetTpsOrbitalFollowCam()->VerticalAxis.Value, 20);
            EXPECT_FALSE(m.tpsVCamera->PreviousStateIsValid);
            EXPECT_FLOAT_EQ(m.FpsPanTilt()->PanAxis.Value, 99);
        }
        world.DestroyImmediate(rig.root);
    }
}

// The third-person camera is given the wrong target on purpose. Plain mode switches keep it, and
// only applying a role puts the targets back.
TEST_F(RigTest, SwitchingModeAloneLeavesTheTargets) {
    Rig rig = MakeRig("Rig");
    rig.manager->tpsVCamera->Target.TrackingTarget = rig.fpsTarget;
    rig.manager->SetFpsActive();
    rig.manager->SetTpsActive();
    EXPECT_EQ(rig.manager->tpsVCamera->Follow(), rig.fpsTarget);
    EXPECT_FALSE(rig.manager->IsFpsMode());
}

TEST_F(RigTest, ThePaintHandOverCopiesTheViewBothWaysAndSwapsTheCameras) {
    Rig rig = MakeRig("Rig");
    CameraManager& m = *rig.manager;
    // The main camera gets a pose of its own, so the check on the paint camera's position shows
    // that it was copied from there and not from the third-person camera.
    m.main->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(10, 20, 0));
    m.tpsVCamera->Lens.FieldOfView = 50;
    camera::OrbitalFollow* tps = m.GetTpsOrbitalFollowCam();
    camera::OrbitalFollow* paint = m.GetPaintModeOrbitalFollowCam();
    tps->HorizontalAxis.Value = 33;
    tps->VerticalAxis.Value = 40;
    tps->RadialAxis.Value = 1.5f;

    m.SetPaintModeCameraActive(true);
    EXPECT_TRUE(m.paintModeVCamera->gameObject()->activeSelf());
    EXPECT_FALSE(m.tpsVCamera->gameObject()->activeSelf());
    EXPECT_EQ(m.paintModeVCamera->Follow(), rig.tpsTarget);
    EXPECT_FLOAT_EQ(m.paintModeVCamera->Lens.FieldOfView, 50);
    EXPECT_FLOAT_EQ(paint->HorizontalAxis.Value, 33);
    EXPECT_FLOAT_EQ(paint->VerticalAxis.Value, 40);
    EXPECT_FLOAT_EQ(paint->RadialAxis.Value, 1.5f);
    ExpectNear(m.paintModeVCamera->transform()->position(), {1, 2, 3});
    // The paint camera has just been moved, so its previous state must be dropped or it would
    // blend from where it last stood.
    EXPECT_FALSE(m.paintModeVCamera->PreviousStateIsValid);

    // Painting looked from high above: back in third person it is at the top of its range.
    paint->VerticalAxis.Value = 85;
    m.main = nullptr;  // without the main camera the source's pose is taken
    m.paintModeVCamera->transform()->SetPosition({7, 8, 9});
    m.SetPaintModeCameraActive(false);
    // The paint orbit allows 85 but the third-person one ends at 60, so the copied angle is
    // limited on the way back.
    EXPECT_FLOAT_EQ(tps->VerticalAxis.Value, 60);
    ExpectNear(m.tpsVCamera->transform()->position(), {7, 8, 9});
    EXPECT_TRUE(m.tpsVCamera->gameObject()->activeSelf());
    EXPECT_FALSE(m.paintModeVCamera->gameObject()->activeSelf());
}

TEST_F(RigTest, APaintHandOverWithoutTheThirdPersonCameraStillSwapsTheObjects) {
    Rig rig = MakeRig("Rig");
    // The object is fetched before the reference is cleared, since the rig offers no way to reach
    // it afterwards.
    engine::GameObject* tpsObject = rig.manager->tpsVCamera->gameObject();
    rig.manager->tpsVCamera = nullptr;
    rig.manager->paintModeVCamera->Lens.FieldOfView = 70;
    rig.manager->SetPaintModeCameraActive(true);
    EXPECT_TRUE(rig.manager->paintModeVCamera->gameObject()->activeSelf());
    EXPECT_TRUE(tpsObject->activeSelf());  // not the rig's any more: left alone
    // With no source camera there is no lens to copy, so the paint camera keeps its own 70.
    EXPECT_FLOAT_EQ(rig.manager->paintModeVCamera->Lens.FieldOfView, 70);
}

TEST_F(RigTest, PaintZoomRunsFromTheOuterToTheInnerRadius) {
    Rig rig = MakeRig("Rig");
    engine::GameObject* go = engine::GameObject::Create("Zoom");
    // The zoom object is configured while inactive, so its radii and camera are set before it
    // starts.
    go->SetActive(false);
    auto* zoom = go->AddComponent<CameraZoom>();
    zoom->tpsVCamera = rig.manager->tpsVCamera;
    zoom->minRadius = 2;
    zoom->maxRadius = 6;
    zoom->defaultRadius = 4.5f;
    go->SetActive(true);
    rig.manager->cameraZoom = zoom;
    camera::OrbitalFollow* orbit = rig.manager->GetTpsOrbitalFollowCam();
    struct Case {
        float value;
        // The radius runs from 6 at value 0 to 2 at value 1, so 0.5 gives 6 - 0.5 x 4 = 4. Values
        // outside 0 to 1 are clamped to the ends.
        float radius;
    } cases[] = {{-0.5f, 6}, {0, 6}, {0.5f, 4}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        rig.manager->SE_GameplayManager_PMZoom(c.value);
        EXPECT_FLOAT_EQ(orbit->Radius, c.radius) << c.value;
    }
    // The reset goes to defaultRadius, which is neither the middle nor an end of the range, so it
    // cannot be mistaken for a zoom value from the table.
    rig.manager->B_PaintModeUI_ResetTpsTargetPosition();
    EXPECT_FLOAT_EQ(orbit->Radius, 4.5f);
}

TEST_F(RigTest, TouchLookTracksOneRightHalfFingerUntilItLifts) {
    Rig rig = MakeRig("Rig");
    camera::PanTilt* panTilt = rig.manager->FpsPanTilt();
    auto* look = rig.root->AddComponent<PanTiltLegacyInputController>();
    look->panTilt = panTilt;
    engine::InputState& input = world.input();
    panTilt->PanAxis.Value = 0;
    panTilt->TiltAxis.Value = 0;

    input.BeginTouch(1, {100, 100});  // left half: never tracked
    // Each touch gets a frame of its own before it moves, because the controller decides whether
    // to track a finger when it sees it begin.
    Frame();
    input.MoveTouch(1, {200, 150});
    Frame();
    EXPECT_EQ(look->activeTouchId, -1);
    EXPECT_FLOAT_EQ(panTilt->PanAxis.Value, 0);

    input.BeginTouch(2, {600, 100});  // right half
    Frame();
    EXPECT_EQ(look->activeTouchId, 2);
    input.MoveTouch(1, {300, 300});  // the other finger moves nothing
    input.MoveTouch(2, {700, 50});
    Frame();
    EXPECT_FLOAT_EQ(panTilt->PanAxis.Value, 100 * 0.08f);
    // The finger went down the screen by 50, from y = 100 to 50, and the tilt rose by 4: vertical
    // movement is inverted, horizontal is not.
    EXPECT_FLOAT_EQ(panTilt->TiltAxis.Value, 50 * 0.08f);

    input.EndTouch(2);
    Frame();
    EXPECT_EQ(look->activeTouchId, -1);
    // Finger 1 is still down on the left, yet it is not adopted when finger 2 lifts.
    input.BeginTouch(3, {800, 100});  // the next right-half touch takes over
    Frame();
    EXPECT_EQ(look->activeTouchId, 3);
    // Gone from the list without an end phase: untracked on that frame.
    look->activeTouchId = 9;
    Frame();
    EXPECT_EQ(look->activeTouchId, -1);
}

}  // namespace
}  // namespace hs::camera_test
