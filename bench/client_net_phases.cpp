#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/LobbyPlay.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace {

using namespace hs;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kNames{"Ava", "Ben", "Cai", "Dina", "Eli", "Fay", "Gus", "Hana",
                                      "Ivo", "Jun", "Kai", "Lea", "Milo", "Nour", "Omar", "Pia"};

// The phones' own network work in a full room: 16 players walk, look and
// jump about the lobby (app/LobbyPlay) for a few simulated seconds while
// the 15 clients apply the host's state and render it. Reported per client
// frame: the network tick (messages, state applied, input sent) and the
// network render (change callbacks, Render). Short enough to run under
// callgrind (--toggle-collect on the runner's phase functions).
void BM_ClientNetPhases(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    double tickSeconds = 0, renderSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        testing::GameRoomOnSim room;
        if (!room.OpenRoom(kNames)) {
            state.SkipWithError("the room did not open");
            return;
        }
        std::vector<engine::PhaseHookHandle> hooks;
        std::vector<Clock::time_point> marks(room.phones.size());
        for (std::size_t i = 1; i < room.phones.size(); ++i) {
            engine::World& phone = *room.phones[i];
            room.In(phone, [&] { testing::PhoneAdServices::Install(phone); });
            Clock::time_point& mark = marks[i];
            // From the last fixed step (or the frame's start, in a frame
            // without one) to the end of the network tick; the runner's
            // hooks were added before these, so they run first.
            hooks.push_back(phone.AddPhaseHook(engine::FramePhase::BeginFrame, [&mark] { mark = Clock::now(); }));
            hooks.push_back(phone.AddPhaseHook(engine::FramePhase::FixedUpdate, [&mark] { mark = Clock::now(); }));
            hooks.push_back(phone.AddPhaseHook(engine::FramePhase::NetworkTick, [&] {
                tickSeconds += std::chrono::duration<double>(Clock::now() - mark).count();
                ++frames;
            }));
            hooks.push_back(phone.AddPhaseHook(engine::FramePhase::LateUpdate, [&mark] { mark = Clock::now(); }));
            hooks.push_back(phone.AddPhaseHook(engine::FramePhase::NetworkRender, [&] {
                renderSeconds += std::chrono::duration<double>(Clock::now() - mark).count();
            }));
        }
        std::vector<LobbyPlay::Peer> peers;
        for (std::size_t i = 0; i < room.phones.size(); ++i) peers.push_back({kNames[i], room.phones[i]});
        std::ostringstream out;
        LobbyPlay play(room.sim, peers, 7, [](std::size_t, const std::string&) {}, out);
        const auto started = Clock::now();
        // Its closing check (every hider clung to the wall) needs a longer
        // play than this; only the work is measured here.
        (void)play.Run(seconds);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    const double perFrame = frames ? 1e6 / static_cast<double>(frames) : 0;
    state.counters["client_tick_us"] = tickSeconds * perFrame;
    state.counters["client_render_us"] = renderSeconds * perFrame;
}
BENCHMARK(BM_ClientNetPhases)->ArgName("seconds")->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
