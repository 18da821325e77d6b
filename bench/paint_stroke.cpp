/*
 * Times one decal stroke per iteration through the brush's own hit handler, onto a mesh and
 * texture built once per run, outside the timed loop. Scene owns the world and the painted
 * objects; the loop only moves the hit point and hands it to the brush with the mesh and texture,
 * so no physics query is part of the time. After the loop the image is read back and its changed
 * texels are counted, which tells whether the strokes landed.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/Painter.h"
#include "platform/render/Mesh.h"

// One stroke onto a hider's pose texture: a 512 x 512 image over a
// 5,000-triangle body (a closed tube of 50 x 50 quads, 1.8 high, radius
// 0.3, uvs unwrapped over the whole image).
namespace {

using namespace hs;

std::shared_ptr<render::Mesh> Body() {
    constexpr int kAround = 50, kUp = 50;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    // Both bounds are inclusive, giving 51 x 51 = 2,601 vertices. Column 50 lies on column 0 but
    // has u = 1 instead of 0; without it the last quad of each ring would run back across the
    // whole image.
    for (int j = 0; j <= kUp; ++j) {
        for (int i = 0; i <= kAround; ++i) {
            float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kAround;
            vertices.emplace_back(0.3f * std::sin(a), 1.8f * static_cast<float>(j) / kUp, 0.3f * std::cos(a));
            uv.emplace_back(static_cast<float>(i) / kAround, static_cast<float>(j) / kUp);
        }
    }
    std::vector<std::int32_t> triangles;
    for (int j = 0; j < kUp; ++j) {
        for (int i = 0; i < kAround; ++i) {
            // A row holds 51 vertices, so b is the vertex right above a. For j = 1, i = 0: a = 51,
            // b = 102, and the triangles are 51, 103, 102 and 51, 52, 103.
            int a = j * (kAround + 1) + i, b = a + kAround + 1;
            triangles.insert(triangles.end(), {a, b + 1, b, a, a + 1, b + 1});  // outward faces
        }
    }
    auto mesh = render::Mesh::Create("body");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

struct Scene {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("painter");
    // Members are built in this order and destroyed in reverse, so the scope ends before the sim
    // and its world go.
    engine::WorldScope scope{world};
    paint::PaintableMesh* mesh;
    paint::PaintableTexture* texture;
    paint::PaintDecal* brush;

    Scene() {
        auto* body = world.CreateGameObject("PoseMesh");
        mesh = body->AddComponent<paint::PaintableMesh>();
        mesh->SetMesh(Body());
        texture = body->AddComponent<paint::PaintableTexture>();
        texture->width = texture->height = 512;
        brush = world.CreateGameObject("Brush")->AddComponent<paint::PaintDecal>();
        brush->color = Color(0.3f, 0.6f, 0.2f, 1);
        brush->hardness = 2;
    }
};

// Strokes of a brush of the given radius (x 1000) across the body's front.
void BM_PaintStroke(benchmark::State& state) {
    Scene scene;
    scene.brush->radius = static_cast<float>(state.range(0)) / 1000.0f;
    int n = 0;
    for (auto _ : state) {
        // The centre climbs from 0.20 to 1.59 in 140 steps and then starts again, so it stays on
        // the 1.8 high tube and later rounds paint over earlier ones.
        float y = 0.2f + 0.01f * static_cast<float>(n++ % 140);
        bool painted = scene.brush->HandleHitPoint(false, 0, Vector3(0, y, -0.3f), Quaternion::identity, *scene.mesh,
                                                   *scene.texture);
        benchmark::DoNotOptimize(painted);
    }
    state.SetItemsProcessed(state.iterations());
    const render::Image& image = scene.texture->Current()->image();
    int changed = 0;
    for (int j = 0; j < image.height(); ++j) {
        // Each comparison adds 0 or 1, so a texel counts once however many strokes crossed it.
        for (int i = 0; i < image.width(); ++i) changed += image.Get32(i, j) != Color32(Color::white);
    }
    state.counters["texels_painted"] = changed;
}
BENCHMARK(BM_PaintStroke)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
