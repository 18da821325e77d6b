#include <benchmark/benchmark.h>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameScenes.h"

// The canvas pass of one phone on the lobby scene's interface: a frame in
// which nothing changed, one in which a sound came and went as a lone root
// (as footsteps do; the difference to the first is the sound's own cost),
// and one after a panel moved to another parent.
namespace {

using namespace hs;

class SoundPart : public engine::Component {};

struct Phone {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};

    Phone() {
        GameScenes::Register(world);
        world.LoadScene(GameScenes::Lobby);
        sim.StepFrames(3);
    }
};

void Count(benchmark::State& state, engine::World& world) {
    state.counters["canvases"] = static_cast<double>(world.FindObjectsOfType<ui::Canvas>(true).size());
    state.counters["rects"] = static_cast<double>(world.FindObjectsOfType<ui::RectTransform>(true).size());
}

void BM_CanvasPassQuietFrame(benchmark::State& state) {
    Phone phone;
    for (auto _ : state) ui::Canvas::ForceUpdateCanvases();
    Count(state, phone.world);
}
BENCHMARK(BM_CanvasPassQuietFrame);

void BM_CanvasPassWithALoneRoot(benchmark::State& state) {
    Phone phone;
    for (auto _ : state) {
        engine::GameObject* sound = phone.world.CreateGameObject("3D Audio - Footstep");
        sound->AddComponent<SoundPart>();
        ui::Canvas::ForceUpdateCanvases();
        phone.world.DestroyImmediate(sound);
    }
    Count(state, phone.world);
}
BENCHMARK(BM_CanvasPassWithALoneRoot);

void BM_CanvasPassAfterAReparent(benchmark::State& state) {
    Phone phone;
    auto rects = phone.world.FindObjectsOfType<ui::RectTransform>(true);
    if (rects.size() < 3) {
        state.SkipWithError("the lobby has no interface to move");
        return;
    }
    engine::Transform* panel = rects.back()->transform();
    engine::Transform* homes[2] = {panel->parent(), rects.front()->transform()};
    int flip = 0;
    for (auto _ : state) {
        panel->SetParent(homes[flip ^= 1], false);
        ui::Canvas::ForceUpdateCanvases();
    }
    Count(state, phone.world);
}
BENCHMARK(BM_CanvasPassAfterAReparent);

}  // namespace
