#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>

#include "bench/TimedRound.h"

namespace {

using namespace hs;

// The cores this process may run on (taskset narrows them), one per phone at most.
int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0) return 1;
    return std::clamp(CPU_COUNT(&cores), 1, static_cast<int>(bench::SixteenNames().size()));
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
    bench::TimedRound total;
    for (auto _ : state) {
        MatchRounds::Settings settings;
        settings.searchMinutes = 2;
        settings.hiderStyle = style;
        const bench::TimedRound round = bench::PlayTimedRound(settings, static_cast<int>(state.range(0)));
        if (!round.played) {
            state.SkipWithError(round.failure.c_str());
            return;
        }
        state.SetIterationTime(round.wallSeconds);
        total.Add(round);
    }
    const double tick = bench::TimedRound::PerTick(total.searchTickSeconds, total.searchTicks);
    state.counters["sim_s_per_wall_s"] = total.wallSeconds > 0 ? total.roundSeconds / total.wallSeconds : 0;
    state.counters["round_sim_s"] = total.roundSeconds / static_cast<double>(state.iterations());
    state.counters["host_tick_search_us"] = tick * 1e6;
    state.counters["host_tick_pct_of_60Hz"] = tick / (1.0 / 60.0) * 100.0;
}
BENCHMARK_CAPTURE(BM_SixteenPlayerRound, hiding, HiderStyle::Hide)
    ->ArgName("threads")->Arg(0)->Arg(UsableCores())->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_SixteenPlayerRound, wandering, HiderStyle::Wander)
    ->ArgName("threads")->Arg(0)->Arg(UsableCores())->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
