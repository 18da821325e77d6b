/*
 * Gives each physics test a world of its own and short builders for placing colliders in it. The
 * builders go through Object, which names no world and so relies on the scope the constructor
 * opens. They return the collider, so a test can go on to turn, scale or disable it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

namespace hs::physics::test {

// One World, current for the test body, and builders of small scenery.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : world(sim.AddWorld("physics")), scope(world) {}

    engine::GameObject* Object(const std::string& name, Vector3 position, int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    BoxCollider* Box(const std::string& name, Vector3 center, Vector3 size, int layer = 0) {
        auto* box = Object(name, center, layer)->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    SphereCollider* Sphere(const std::string& name, Vector3 center, float radius, int layer = 0) {
        auto* sphere = Object(name, center, layer)->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        return sphere;
    }
    // A floor whose top is y = 0.
    BoxCollider* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    // A square of side 2 in the plane y = height, facing up, uvs 0..1 over
    // x and z.
    MeshCollider* Quad(const std::string& name, float height) {
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
        // The order of the corners sets the side that faces up: the edges from corner 0 to 1 and 2
        // are (0, 0, 2) and (2, 0, 2), whose cross product is (0, 4, 0).
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        auto* collider = Object(name, {0, height, 0})->AddComponent<MeshCollider>();
        collider->SetSharedMesh(mesh);
        return collider;
    }

    static std::string NameOf(const Collider* collider) { return collider ? collider->name() : "(none)"; }

    // The order of these three matters: world refers to what sim returned and scope is made from
    // world, so they are built downwards and destroyed upwards.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

}  // namespace hs::physics::test
