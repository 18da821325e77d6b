#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "match/GameResultManager.h"
#include "match/TimerManager.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace {

using namespace hs;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kNames{"Ava", "Ben", "Cai", "Dina", "Eli", "Fay", "Gus", "Hana",
                                      "Ivo", "Jun", "Kai", "Lea", "Milo", "Nour", "Omar", "Pia"};

// The cores this process may run on (taskset narrows them), one per phone at most.
int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0) return 1;
    return std::clamp(CPU_COUNT(&cores), 1, static_cast<int>(kNames.size()));
}

// A whole 16-player round, simulated as fast as the machine allows, with
// scripted players: the simulated seconds of the round per wall second,
// and the host's network tick cost while the search runs. The argument is
// the Sim's worker threads: 0 runs the phones' frames in turn, more runs
// them side by side. Two cases:
// - "hiding": hiders play as people do (to a spot in the hide phase, then
//   still, running only from a hunter close in sight): the real game.
// - "wandering": hiders walk about the whole round, so every character
//   moves through the whole search: the worst case.
void BM_SixteenPlayerRound(benchmark::State& state, HiderStyle style) {
    double simulated = 0, wall = 0, searchTickSeconds = 0;
    long searchTicks = 0;
    for (auto _ : state) {
        testing::GameRoomOnSim room;
        room.sim.SetWorkerThreads(static_cast<int>(state.range(0)));
        if (!room.OpenRoom(kNames)) {
            state.SkipWithError("the room did not open");
            return;
        }
        for (engine::World* phone : room.phones) room.In(*phone, [&] { testing::PhoneAdServices::Install(*phone); });
        engine::World& host = room.Host();
        TimerManager* timers = room.In(host, [&] { return host.FindObjectOfType<TimerManager>(true); });
        // Frame-phase hooks around the host's network ticks.
        Clock::time_point tickStart;
        engine::PhaseHookHandle before = host.AddPhaseHook(engine::FramePhase::FixedUpdate, [&] { tickStart = Clock::now(); });
        engine::PhaseHookHandle after = host.AddPhaseHook(engine::FramePhase::NetworkTick, [&] {
            if (timers->ActiveTimerIndex() != timers->GetTimerIndexById("GameplaySearch")) return;
            searchTickSeconds += std::chrono::duration<double>(Clock::now() - tickStart).count();
            ++searchTicks;
        });
        std::vector<MatchRounds::Phone> phones;
        for (std::size_t i = 0; i < room.phones.size(); ++i)
            phones.push_back({kNames[i], i == 0, room.phones[i], [](const std::string&) {}});
        MatchRounds::Settings settings;
        settings.searchMinutes = 2;
        settings.hiderStyle = style;
        MatchRounds rounds(room.sim, std::move(phones), settings);

        const auto started = Clock::now();
        std::string failure;
        const bool played = rounds.Play(failure);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        simulated += rounds.RoundSeconds();
        if (!played) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
    const double tick = searchTicks ? searchTickSeconds / static_cast<double>(searchTicks) : 0;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["round_sim_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["host_tick_search_us"] = tick * 1e6;
    state.counters["host_tick_pct_of_60Hz"] = tick / (1.0 / 60.0) * 100.0;
}
BENCHMARK_CAPTURE(BM_SixteenPlayerRound, hiding, HiderStyle::Hide)
    ->ArgName("threads")->Arg(0)->Arg(UsableCores())->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_SixteenPlayerRound, wandering, HiderStyle::Wander)
    ->ArgName("threads")->Arg(0)->Arg(UsableCores())->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
