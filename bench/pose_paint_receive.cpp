#include <benchmark/benchmark.h>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

// A peer painting one received stroke onto a hider's pose texture: the
// message decoded, the command built from it and painted in local space,
// on a 512 x 512 image over a 5,000-triangle body (50 x 50 quads, 1.8
// high, radius 0.3).
namespace {

using namespace hs;

struct Scene {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("receiver");
    engine::WorldScope scope{world};
    NetworkPosePaintSync* sync;

    Scene() {
        auto* root = world.CreateGameObject("Player");
        auto* pose = world.CreateGameObject(NetworkPosePaintSync::PoseObjectName, root->transform());
        pose->AddComponent<paint::PaintableMesh>()->SetMesh(HiderPaintTargets::BodyMesh(50, 50, 1.8f, 0.3f));
        auto* texture = pose->AddComponent<paint::PaintableTexture>();
        texture->width = texture->height = 512;
        texture->Activate();
        sync = root->AddComponent<NetworkPosePaintSync>();
    }
};

// Dabs of the given radius (x 1000) up the body's front.
void BM_ReceivePoseStroke(benchmark::State& state) {
    Scene scene;
    const float radius = static_cast<float>(state.range(0)) / 1000.0f;
    NetworkPosePaintStrokeMessage message;
    NetworkPosePaintStroke& s = message.Stroke;
    s.Matrix[0] = {-radius, 0, 0, 0};
    s.Matrix[1] = {0, radius, 0, 0};
    s.Matrix[2] = {0, 0, -radius, 0};
    s.Color = {0.3f, 0.6f, 0.2f, 1};
    s.NormalFront = paint::CommandDecal::NormalFrontVector(1, 0.01f);
    s.NormalBack = paint::CommandDecal::NormalBackVector(0, 0.01f);
    int n = 0;
    for (auto _ : state) {
        const float y = 0.2f + 0.01f * static_cast<float>(n++ % 140);
        s.Position = {0, y, 0.3f};
        s.Matrix[3] = {0, y, 0.3f, 1};
        const PosePaintStrokeBytes bytes = EncodePosePaintStroke(message);
        auto received = DecodePosePaintStroke(bytes.bytes);
        scene.sync->ApplyPosePaintStroke(received->Stroke);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceivePoseStroke)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
