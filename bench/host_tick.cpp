#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "match/TimerManager.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace {

using namespace hs;
using Clock = std::chrono::steady_clock;

// The host's network tick in one short 16-player round (the shortest the
// host's panel sets: a minute to hide, a minute to search), small enough to
// run under callgrind with --toggle-collect='hs::net::NetworkRunner::HostTick()'.
// Reported: the tick's cost over the whole round and during the search.
void BM_HostTickShortRound(benchmark::State& state) {
    const std::vector<std::string> names{"Ava", "Ben", "Cai", "Dina", "Eli", "Fay", "Gus", "Hana",
                                         "Ivo", "Jun", "Kai", "Lea", "Milo", "Nour", "Omar", "Pia"};
    double allSeconds = 0, searchSeconds = 0;
    long allTicks = 0, searchTicks = 0;
    for (auto _ : state) {
        testing::GameRoomOnSim room;
        if (!room.OpenRoom(names)) {
            state.SkipWithError("the room did not open");
            return;
        }
        for (engine::World* phone : room.phones) room.In(*phone, [&] { testing::PhoneAdServices::Install(*phone); });
        engine::World& host = room.Host();
        TimerManager* timers = room.In(host, [&] { return host.FindObjectOfType<TimerManager>(true); });
        Clock::time_point tickStart;
        engine::PhaseHookHandle frame = host.AddPhaseHook(engine::FramePhase::BeginFrame, [&] { tickStart = Clock::now(); });
        engine::PhaseHookHandle before = host.AddPhaseHook(engine::FramePhase::FixedUpdate, [&] { tickStart = Clock::now(); });
        engine::PhaseHookHandle after = host.AddPhaseHook(engine::FramePhase::NetworkTick, [&] {
            const double seconds = std::chrono::duration<double>(Clock::now() - tickStart).count();
            allSeconds += seconds;
            ++allTicks;
            if (timers->ActiveTimerIndex() != timers->GetTimerIndexById("GameplaySearch")) return;
            searchSeconds += seconds;
            ++searchTicks;
        });
        std::vector<MatchRounds::Phone> phones;
        for (std::size_t i = 0; i < room.phones.size(); ++i)
            phones.push_back({names[i], i == 0, room.phones[i], [](const std::string&) {}});
        MatchRounds::Settings settings;
        settings.hunterWaitMinutes = 1;
        settings.searchMinutes = 1;
        MatchRounds rounds(room.sim, std::move(phones), settings);
        const auto started = Clock::now();
        std::string failure;
        if (!rounds.Play(failure)) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    state.counters["host_tick_us"] = allTicks ? allSeconds / static_cast<double>(allTicks) * 1e6 : 0;
    state.counters["host_tick_search_us"] = searchTicks ? searchSeconds / static_cast<double>(searchTicks) * 1e6 : 0;
    state.counters["search_ticks"] = static_cast<double>(searchTicks);
}
BENCHMARK(BM_HostTickShortRound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
