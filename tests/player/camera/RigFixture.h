/*
 * Gives the camera tests one World with a fixed screen size and a way to build player camera rigs
 * in it. A rig is a root object with two target points, an optional set of virtual cameras and a
 * main camera, and its CameraManager is handed the references before the root is switched on.
 * Tests derive from the fixture, build rigs with MakeRig and move time on with Frame.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/camera/CameraBrain.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "player/camera/CameraManager.h"
#include "player/camera/CameraZoom.h"

namespace hs::camera_test {

// The tolerance bounds each component by itself, not the distance between the points. EXPECT_NEAR
// does not end the test, so one call can report up to three mismatches.
inline void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One World (a 1000x500 screen) and rigs built as the player template
// builds one: a third-person orbit (vertical 0..60), a first-person
// pan-tilt and a paint-mode orbit (vertical -10..89), each with a target.
class RigTest : public ::testing::Test {
protected:
    RigTest() : world(sim.AddWorld("rig")), scope(world) { world.input().SetScreen(1000, 500); }

    // Plain pointers into the built hierarchy. The struct owns nothing, so they must not be used
    // after the root has been destroyed.
    struct Rig {
        engine::GameObject* root = nullptr;
        CameraManager* manager = nullptr;
        engine::Transform* tpsTarget = nullptr;
        engine::Transform* fpsTarget = nullptr;
    };

    static camera::VirtualCamera* Vcam(engine::GameObject& parent, const std::string& name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetParent(parent.transform(), false);
        return go->AddComponent<camera::VirtualCamera>();
    }
    // The offset is set after parenting, so it is measured from the parent.
    static engine::Transform* Point(engine::GameObject& parent, const std::string& name, Vector3 local) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetParent(parent.transform(), false);
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }

    Rig MakeRig(const std::string& name, bool withCameras = true) {
        Rig rig;
        rig.root = engine::GameObject::Create(name);
        rig.root->SetActive(false);  // built first, woken after, as a template is
        rig.tpsTarget = Point(*rig.root, "3rdPersonCameraTarget", {0, 1.5f, 0});
        rig.fpsTarget = Point(*rig.root, "CameraTarget", {0, 1.6f, 0});
        auto* manager = rig.root->AddComponent<CameraManager>();
        // Without cameras the manager's three virtual camera references stay unassigned, but the
        // targets and the main camera are still made.
        if (withCameras) {
            auto* tps = Vcam(*rig.root, "TPSVCamera");
            tps->Target.TrackingTarget = rig.tpsTarget;
            auto* orbit = tps->gameObject()->AddComponent<camera::OrbitalFollow>();
            orbit->VerticalAxis = {20, 20, {0, 60}, false};
            // The centres differ from axis to axis (10 here, 5 for pan, -3 for tilt), so a
            // recentred value shows which axis it came from.
            orbit->HorizontalAxis.Center = 10;
            auto* fps = Vcam(*rig.root, "FPSVCamera");
            fps->Target.TrackingTarget = rig.fpsTarget;
            auto* panTilt = fps->gameObject()->AddComponent<camera::PanTilt>();
            panTilt->PanAxis.Center = 5;
            panTilt->TiltAxis.Center = -3;
            auto* paint = Vcam(*rig.root, "PaintModeVCamera");
            // Switched off on its own object, so waking the root further down does not turn the
            // paint camera on.
            paint->gameObject()->SetActive(false);
            paint->gameObject()->AddComponent<camera::OrbitalFollow>()->VerticalAxis = {30, 30, {-10, 89}, false};
            manager->tpsVCamera = tps;
            manager->fpsVCamera = fps;
            manager->paintModeVCamera = paint;
        }
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->transform()->SetParent(rig.root->transform(), false);
        auto* brain = cam->AddComponent<camera::CameraBrain>();
        manager->main = brain->OutputCamera();
        manager->mainLocalCamera = brain->OutputCamera();
        rig.root->SetActive(true);
        rig.manager = manager;
        return rig;
    }

    void Frame() { sim.Step(1.0 / 60); }

    // Declaration order matters: the constructor needs sim to add the World, and the World to open
    // the scope.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

}  // namespace hs::camera_test
