/*
 * Drags, scrolls and the look setting are fed to the drag panels, and the last tests read the
 * local camera's angles and aim ray. A panel turns a pointer's delta, scaled by a sensitivity,
 * into changes of pan and tilt, of an orbit, or of the spectating look, depending on the current
 * mode. Panels are not handed a rig: either one is made local before InitPanel, or a binder
 * connects it. Camera mode changes and setting changes then reach the panel through that rig.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/GameSettingsStore.h"
#include "platform/ui/Canvas.h"
#include "player/camera/CameraDragPanel.h"
#include "player/camera/CameraDragPanelLocalPlayerBinder.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "player/camera/PaintModeCameraDragPanel.h"
#include "player/camera/SpectatingLook.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

class DragTest : public RigTest {
protected:
    ui::PointerEventData Pointer(int id, Vector2 delta = {}) {
        ui::PointerEventData e;
        e.pointerId = id;
        e.delta = delta;
        return e;
    }
    // Being templates, these helpers serve both panel types and need nothing from them but the
    // handler of that name.
    template <typename Panel>
    void Down(Panel& p, int id) {
        auto e = Pointer(id);
        p.OnPointerDown(e);
    }
    template <typename Panel>
    void Up(Panel& p, int id) {
        auto e = Pointer(id);
        p.OnPointerUp(e);
    }
    template <typename Panel>
    void Drag(Panel& p, int id, Vector2 delta) {
        auto e = Pointer(id, delta);
        p.OnDrag(e);
    }
};

// Stands in for the spectating orbit and records each delta as it arrives, after the panel has
// applied sensitivity and inversion.
class FakeSpectatingLook final : public engine::Behaviour, public ISpectatingLook {
public:
    std::vector<Vector2> deltas;
    void AddLookDelta(float dx, float dy) override { deltas.push_back({dx, dy}); }
};

TEST_F(DragTest, TheLastFingerDownDrivesAndAModeSwitchDropsIt) {
    Rig rig = MakeRig("Rig");
    // The role has to come before InitPanel, since applying it is what makes this rig the local
    // instance.
    rig.manager->ApplyLocalRole(PlayerEnsemble::Hider);
    auto* panel = engine::GameObject::Create("Drag")->AddComponent<CameraDragPanel>();
    panel->InitPanel();
    panel->tpsSensitivity = 0.1f;
    camera::OrbitalFollow* orbit = rig.manager->GetTpsOrbitalFollowCam();
    const float h0 = orbit->HorizontalAxis.Value;
    const float v0 = orbit->VerticalAxis.Value;

    Down(*panel, 1);
    Down(*panel, 2);
    Drag(*panel, 1, {100, 0});  // not the driving finger
    EXPECT_FLOAT_EQ(orbit->HorizontalAxis.Value, h0);
    Drag(*panel, 2, {100, 50});
    // Finger 2 landed last, so it drives: 100 x 0.1 = 10 degrees of turn. The drag by finger 1
    // just before had no effect.
    EXPECT_FLOAT_EQ(orbit->HorizontalAxis.Value, h0 + 10);
    EXPECT_FLOAT_EQ(orbit->VerticalAxis.Value, v0 - 5);  // dragging up looks down with invertY
    Up(*panel, 1);  // lifting the other changes nothing
    EXPECT_EQ(panel->activePointerId, 2);

    rig.manager->ApplyLocalRole(PlayerEnsemble::Hunter);
    // The switch to first person drops finger 2 although it was not lifted, so a drag begun in one
    // mode cannot carry on turning the other camera.
    EXPECT_EQ(panel->activePointerId, CameraDragPanel::NoPointer);
    EXPECT_TRUE(panel->isFpsMode);
    Down(*panel, 3);
    panel->fpsSensitivity = 0.08f;
    Drag(*panel, 3, {10, -20});
    // The axes start at the recentred 5 and -3. The pan gains 10 x 0.08 = 0.8, and the downward
    // drag raises the tilt by 20 x 0.08 = 1.6.
    EXPECT_FLOAT_EQ(rig.manager->FpsPanTilt()->PanAxis.Value, 5 + 0.8f);
    EXPECT_FLOAT_EQ(rig.manager->FpsPanTilt()->TiltAxis.Value, -3 + 1.6f);
}

TEST_F(DragTest, WhileSpectatingDragsTurnTheSpectatingOrbitEvenForAHunter) {
    Rig rig = MakeRig("Rig");
    rig.manager->ApplyLocalRole(PlayerEnsemble::Hunter);
    auto* panel = engine::GameObject::Create("Drag")->AddComponent<CameraDragPanel>();
    panel->InitPanel();
    auto* spectating = engine::GameObject::Create("Spectating")->AddComponent<FakeSpectatingLook>();
    // While a spectating look is set it takes the drag before the mode is considered, so the
    // hunter's pan stays at 5.
    ActiveSpectatingLook::Set(spectating);
    Down(*panel, 0);
    Drag(*panel, 0, {10, 10});
    ASSERT_EQ(spectating->deltas.size(), 1u);
    // The third-person sensitivity applies although the rig is in first person, because it is an
    // orbit that is being turned.
    EXPECT_FLOAT_EQ(spectating->deltas[0].x, 10 * panel->tpsSensitivity);
    EXPECT_FLOAT_EQ(spectating->deltas[0].y, -10 * panel->tpsSensitivity);
    EXPECT_FLOAT_EQ(rig.manager->FpsPanTilt()->PanAxis.Value, 5);
}

TEST_F(DragTest, SensitivityMapsTheSettingOntoBothRanges) {
    auto* panel = engine::GameObject::Create("Drag")->AddComponent<CameraDragPanel>();
    struct Case {
        // Both ranges are linear in the setting: at 0.32, first person gets 0.01 + 0.32 x 0.19 =
        // 0.0708 and third person 0.025 + 0.32 x 0.275 = 0.113. Settings outside 0 to 1 are
        // clamped.
        float setting, fps, tps;
    } cases[] = {{0, 0.01f, 0.025f}, {0.32f, 0.0708f, 0.113f}, {1, 0.2f, 0.3f}, {-1, 0.01f, 0.025f}, {2, 0.2f, 0.3f}};
    for (const Case& c : cases) {
        panel->ApplySensitivitySettings(c.setting);
        EXPECT_NEAR(panel->fpsSensitivity, c.fps, 1e-5f) << c.setting;
        EXPECT_NEAR(panel->tpsSensitivity, c.tps, 1e-5f) << c.setting;
    }
    // Created with the stored setting, and told of changes through the rig.
    GameSettingsStore::SetLookSensitivity(1);
    auto* fresh = engine::GameObject::Create("Drag2")->AddComponent<CameraDragPanel>();
    EXPECT_NEAR(fresh->fpsSensitivity, 0.2f, 1e-5f);
    Rig rig = MakeRig("Rig");
    rig.manager->SetAsLocal();
    fresh->InitPanel();
    // The store is written before the rig is told, because the notification carries no value and
    // the panel has to read the setting again.
    GameSettingsStore::SetLookSensitivity(0);
    rig.manager->OnSettingsSensitivityChanged();
    EXPECT_NEAR(fresh->fpsSensitivity, 0.01f, 1e-5f);
}

TEST_F(DragTest, PaintDragNeedsOneFingerKeepsTheOrbitAboveTheHorizonAndZooms) {
    Rig rig = MakeRig("Rig");
    rig.manager->SetAsLocal();
    camera::OrbitalFollow* orbit = rig.manager->GetPaintModeOrbitalFollowCam();
    // The radius must be set before InitPanel, which takes it as the reference for all later
    // zooming.
    orbit->Radius = 4;
    auto* panel = engine::GameObject::Create("PaintDrag")->AddComponent<PaintModeCameraDragPanel>();
    panel->InitPanel();
    panel->tpsSensitivity = 0.1f;
    EXPECT_FLOAT_EQ(panel->normalRadius, 4);

    Down(*panel, 1);
    Down(*panel, 2);
    const float h0 = orbit->HorizontalAxis.Value;
    Drag(*panel, 1, {100, 0});
    EXPECT_FLOAT_EQ(orbit->HorizontalAxis.Value, h0);  // two fingers: nothing
    Up(*panel, 2);
    // Finger 1 drives again once it is the only one down, without being pressed anew. The drag
    // asks for 100 degrees upward and is stopped at 89; the next asks for 500 downward and is
    // stopped at 0.
    Drag(*panel, 1, {100, -1000});
    EXPECT_FLOAT_EQ(orbit->HorizontalAxis.Value, h0 + 10);
    EXPECT_FLOAT_EQ(orbit->VerticalAxis.Value, 89);
    Drag(*panel, 1, {0, 5000});
    EXPECT_FLOAT_EQ(orbit->VerticalAxis.Value, 0);

    struct Case {
        // Zoom has two straight parts that meet at the reference radius: from twice it at 0 to 4
        // at 0.5, then to half of it at 1. So 0.25 gives 6 but 0.75 gives 3, and -3 is clamped to
        // 0.
        float zoom, radius;
    } cases[] = {{0, 8}, {0.25f, 6}, {0.5f, 4}, {0.75f, 3}, {1, 2}, {-3, 8}};
    for (const Case& c : cases) {
        panel->SetNormalizedZoom(c.zoom);
        EXPECT_FLOAT_EQ(orbit->Radius, c.radius) << c.zoom;
    }
    // The reference radius was taken once: zooming never moves it.
    orbit->Radius = 10;
    panel->SetNormalizedZoom(0.5f);
    EXPECT_FLOAT_EQ(orbit->Radius, 4);
    ui::PointerEventData scroll;
    scroll.scrollDelta = {0, 2};
    panel->OnScroll(scroll);
    // The zoom was at 0.5, so a scroll of 2 adds 0.1, or 0.05 for each unit.
    EXPECT_FLOAT_EQ(panel->normalizedZoom, 0.6f);
}

TEST_F(DragTest, TheBinderFollowsTheBoundRigOnly) {
    Rig a = MakeRig("A");
    Rig b = MakeRig("B");
    engine::GameObject* go = engine::GameObject::Create("Drag");
    auto* panel = go->AddComponent<CameraDragPanel>();
    auto* binder = go->AddComponent<CameraDragPanelLocalPlayerBinder>();
    // InitPanel is not called here and neither rig is made local: the binder alone supplies the
    // panel's cameras and mode.
    binder->Bind(a.manager);
    EXPECT_EQ(panel->orbitalFollowCam.Get(), a.manager->GetTpsOrbitalFollowCam());
    binder->Bind(b.manager);
    b.manager->SetFpsActive();
    EXPECT_TRUE(panel->isFpsMode);
    EXPECT_EQ(panel->panTilt.Get(), b.manager->FpsPanTilt());
    // The mode is set back by hand, since otherwise a wrong reaction to rig A would look the same
    // as the value left by rig B.
    panel->isFpsMode = false;
    a.manager->SetFpsActive();  // no longer bound
    EXPECT_FALSE(panel->isFpsMode);
}

// --- The local camera's angles and aim ray.

class LocalCameraTest : public RigTest {
protected:
    LocalCameraTest() { rig = MakeRig("Rig"); }
    camera::Camera* Cam() { return rig.manager->mainLocalCamera.Get(); }
    Rig rig;
};

TEST_F(LocalCameraTest, PitchIsSignedWithDownPositiveAndYawRunsToAFullTurn) {
    // Both start at 1 so that the zeros show the failed call writes its outputs and does not leave
    // them as they were.
    float yaw = 1, pitch = 1;
    EXPECT_FALSE(NetworkCameraInputProvider::TryGetLocalAngles(yaw, pitch));  // nothing bound
    EXPECT_EQ(yaw, 0);
    EXPECT_EQ(pitch, 0);
    // The null role binds the rig without applying any role, so its mode and axes are not reset.
    NetworkCameraInputProvider::BindLocalRig(*rig.manager, nullptr);
    struct Case {
        Vector3 euler;
        // Only the pitch is wrapped to a signed angle: 359 becomes -1, while a yaw of 270 stays
        // 270.
        float yaw, pitch;
    } cases[] = {{{-10, 0, 0}, 0, -10}, {{30, 0, 0}, 0, 30}, {{0, 180, 0}, 180, 0},
                 {{359, 0, 0}, 0, -1}, {{0, 270, 0}, 270, 0}};
    for (const Case& c : cases) {
        Cam()->transform()->SetRotation(Quaternion::Euler(c.euler));
        ASSERT_TRUE(NetworkCameraInputProvider::TryGetLocalAngles(yaw, pitch));
        EXPECT_NEAR(yaw, c.yaw, 1e-3f) << c.euler.x << "," << c.euler.y;
        EXPECT_NEAR(pitch, c.pitch, 1e-3f) << c.euler.x << "," << c.euler.y;
    }
}

TEST_F(LocalCameraTest, TheAimRayGoesThroughAShownReticleElseThroughTheCentre) {
    Ray ray;
    EXPECT_FALSE(NetworkCameraInputProvider::TryGetLocalAimRay(ray));
    NetworkCameraInputProvider::BindLocalRig(*rig.manager, nullptr);
    Cam()->transform()->SetPositionAndRotation({0, 2, 0}, Quaternion::identity);

    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    engine::GameObject* reticleObject = engine::GameObject::Create("Reticle");
    reticleObject->transform()->SetParent(canvas->transform(), false);
    auto* reticle = reticleObject->AddComponent<ui::RectTransform>();
    reticle->SetAnchoredPosition({250, 125});  // from the centre: at (750, 375) on a 1000x500 screen
    // The layout must be brought up to date before the reticle's screen position is used, as no
    // frame runs in this test.
    ui::Canvas::ForceUpdateCanvases();
    NetworkCameraInputProvider::SetLocalAimReticle(reticle);

    ASSERT_TRUE(NetworkCameraInputProvider::TryGetLocalAimRay(ray));
    // The ray is checked by projecting a point on it back to the screen, which must land on the
    // reticle whatever the lens.
    const Vector3 through = Cam()->WorldToScreenPoint(ray.GetPoint(10));
    EXPECT_NEAR(through.x, 750, 0.05f);
    EXPECT_NEAR(through.y, 375, 0.05f);

    struct Case {
        const char* name;
        // Each spoil leaves the ray available and only takes away the reticle's influence, so the
        // ray falls back to the view centre: straight along +Z from the near plane.
        std::function<void()> spoil;
    } cases[] = {
        {"hidden", [&] { reticleObject->SetActive(false); }},
        {"not finite", [&] { reticle->SetAnchoredPosition({std::numeric_limits<float>::infinity(), 0}); }},
        {"cleared", [&] { NetworkCameraInputProvider::ClearLocalAimReticle(reticle); }},
    };
    for (const Case& c : cases) {
        // The reticle is shown, placed and registered again on each pass, or the damage from one
        // case would carry into the next and hide its effect.
        reticleObject->SetActive(true);
        reticle->SetAnchoredPosition({250, 125});
        NetworkCameraInputProvider::SetLocalAimReticle(reticle);
        c.spoil();
        ASSERT_TRUE(NetworkCameraInputProvider::TryGetLocalAimRay(ray)) << c.name;
        ExpectNear(ray.direction(), {0, 0, 1});
        ExpectNear(ray.origin, {0, 2, Cam()->nearClipPlane});
    }
    // Clearing someone else's reticle leaves ours.
    reticleObject->SetActive(true);
    NetworkCameraInputProvider::SetLocalAimReticle(reticle);
    // Clearing only works for the reticle that is registered, so an owner that goes away late
    // cannot remove its successor's.
    NetworkCameraInputProvider::ClearLocalAimReticle(nullptr);
    EXPECT_EQ(NetworkCameraInputProvider::LocalAimReticle(), reticle);
}

TEST_F(LocalCameraTest, OnlyTheBoundRigsModeChangesAreReportedAndClearingReleasesIt) {
    Rig other = MakeRig("Other");
    std::vector<camera::Camera*> changes;
    NetworkCameraInputProvider::LocalCameraChanged().AddListener([&](camera::Camera* c) { changes.push_back(c); });
    const PlayerEnsemble hunter = PlayerEnsemble::Hunter;
    NetworkCameraInputProvider::BindLocalRig(*other.manager, nullptr);
    // Binding the second rig takes the local place from the first, and the role passed by pointer
    // is applied as part of it, which is why the rig is in first person.
    NetworkCameraInputProvider::BindLocalRig(*rig.manager, &hunter);
    EXPECT_TRUE(rig.manager->IsFpsMode());
    EXPECT_FALSE(other.manager->IsLocal);
    // The binds may have reported changes of their own, so the list is emptied to count only what
    // the mode switches cause.
    changes.clear();
    other.manager->SetTpsActive();
    EXPECT_TRUE(changes.empty());
    rig.manager->SetTpsActive();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], Cam());

    changes.clear();
    NetworkCameraInputProvider::ResetLocalBindings();
    ASSERT_EQ(changes.size(), 1u);
    // Listeners get one null camera on reset, which tells them to let go of the old one. The rig
    // also gives up its local flag and the shared instance.
    EXPECT_EQ(changes[0], nullptr);
    EXPECT_FALSE(rig.manager->IsLocal);
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    EXPECT_EQ(NetworkCameraInputProvider::GetLocalCameraManager(), nullptr);
    EXPECT_EQ(NetworkCameraInputProvider::BindLocalCameraManager(nullptr), nullptr);
}

}  // namespace
}  // namespace hs::camera_test
