/*
 * Gives camera tests a ready world, a real camera driven by a brain, and short helpers to place
 * points and virtual cameras. A test sets up its objects, calls Frame to advance the simulation by
 * one sixtieth of a second, and compares positions with ExpectNear, which allows a small
 * difference on each axis.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/OrbitalFollow.h"
#include "platform/camera/PanTilt.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs::camera::test {

inline void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One World with a 1000x500 screen and a real camera with a brain.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : world(sim.AddWorld("camera")), scope(world) {
        world.input().SetScreen(1000, 500);
        brain = engine::GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
        // Only the brain was added, so this relies on adding a CameraBrain also putting a Camera
        // on the object.
        camera = brain->GetComponent<Camera>();
    }

    engine::Transform* Point(const std::string& name, Vector3 position) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->transform();
    }
    VirtualCamera* Vcam(const std::string& name, Vector3 position, bool active = true) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        // Set before the component is added, so a camera asked for as inactive does not start out
        // enabled and take a place in the enabling order.
        go->SetActive(active);
        return go->AddComponent<VirtualCamera>();
    }
    void Frame() { sim.Step(1.0 / 60); }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    CameraBrain* brain = nullptr;
    Camera* camera = nullptr;
};

}  // namespace hs::camera::test
