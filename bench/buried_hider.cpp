/*
 * Times repeated overlap measurements of one body mesh against fixed box scenery. Each benchmark
 * case builds its scene once, outside the timed loop, and nothing moves afterwards, so every
 * iteration measures the same pose.
 */
#include <benchmark/benchmark.h>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/MeshOverlapPercentage.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/MeshFilter.h"

// One buried-hider measurement of a 5,041-vertex pose mesh (a 1.8 m body,
// 70 x 70 quads, its seam doubled) in a small room: nothing near, standing
// on the floor, standing on the floor with half the body in a wall.
namespace {

using namespace hs;

// The values travel as benchmark arguments and are cast back to this type.
enum class Place { Clear = 0, OnTheFloor = 1, HalfInAWall = 2 };

struct Scene {
    // The order of these members matters: world is made from sim and scope from world, and they
    // are torn down in reverse.
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("buried");
    engine::WorldScope scope{world};
    MeshOverlapPercentage* buried = nullptr;

    explicit Scene(Place place) {
        auto* root = world.CreateGameObject("Player");
        // The floor's top is at y = 0, so 50 m up the body is far from every box.
        root->transform()->SetPosition(Vector3(0, place == Place::Clear ? 50.0f : 0.0f, 0));
        auto* capsule = world.CreateGameObject("Capsule", root->transform())->AddComponent<physics::CapsuleCollider>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.3f);
        auto* pose = world.CreateGameObject("PoseMesh", root->transform());
        // 70 quads a side need 71 vertices, and 71 x 71 = 5,041.
        pose->AddComponent<render::MeshFilter>()->SetSharedMesh(HiderPaintTargets::BodyMesh(70, 70, 1.8f, 0.3f));
        buried = pose->AddComponent<MeshOverlapPercentage>();
        Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));          // floor
        Box(Vector3(-5, 1.5f, 0), Vector3(1, 3, 10));           // a far wall
        // Centred at x = 3 to 8 and z = 3, out of reach of a body of 0.3 m radius at the origin.
        for (int i = 0; i < 6; ++i) Box(Vector3(3.0f + i, 0.5f, 3), Vector3(0.5f, 1, 0.5f));  // crates
        // Spans x from 0 to 1 and z from -1 to 1, so its face cuts through the body's axis and
        // takes in the half with positive x.
        if (place == Place::HalfInAWall) Box(Vector3(0.5f, 1.5f, 0), Vector3(1, 3, 2));
    }

    void Box(Vector3 at, Vector3 size) {
        auto* box = world.CreateGameObject("Scenery");
        box->transform()->SetPosition(at);
        box->AddComponent<physics::BoxCollider>()->SetSize(size);
    }
};

void BM_BuriedHiderMeasurement(benchmark::State& state) {
    Scene scene(static_cast<Place>(state.range(0)));
    float percent = 0;
    for (auto _ : state) {
        percent = scene.buried->CalculateOverlapPercent();
        benchmark::DoNotOptimize(percent);
    }
    // The last iteration's result, reported so that a run shows which overlap its time belongs to.
    state.counters["percent"] = percent;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuriedHiderMeasurement)
    ->ArgName("place")
    ->Arg(static_cast<int>(Place::Clear))
    ->Arg(static_cast<int>(Place::OnTheFloor))
    ->Arg(static_cast<int>(Place::HalfInAWall))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
