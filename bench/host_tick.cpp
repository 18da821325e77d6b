#include <benchmark/benchmark.h>

#include "bench/TimedRound.h"

namespace {

using namespace hs;

// The host's network tick in one short 16-player round (the shortest the
// host's panel sets: a minute to hide, a minute to search), small enough to
// run under callgrind with --toggle-collect='hs::net::NetworkRunner::HostTick()'.
// Reported: the tick's cost over the whole round and during the search.
void BM_HostTickShortRound(benchmark::State& state) {
    bench::TimedRound total;
    for (auto _ : state) {
        MatchRounds::Settings settings;
        settings.hunterWaitMinutes = 1;
        settings.searchMinutes = 1;
        const bench::TimedRound round = bench::PlayTimedRound(settings, 0);
        if (!round.played) {
            state.SkipWithError(round.failure.c_str());
            return;
        }
        state.SetIterationTime(round.wallSeconds);
        total.Add(round);
    }
    state.counters["host_tick_us"] = bench::TimedRound::PerTick(total.tickSeconds, total.ticks) * 1e6;
    state.counters["host_tick_search_us"] = bench::TimedRound::PerTick(total.searchTickSeconds, total.searchTicks) * 1e6;
    state.counters["search_ticks"] = static_cast<double>(total.searchTicks);
}
BENCHMARK(BM_HostTickShortRound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
