#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "match/TimerManager.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace hs::bench {

// The players of the round benchmarks, host first.
inline const std::vector<std::string>& SixteenNames() {
    static const std::vector<std::string> names{"Ava", "Ben", "Cai", "Dina", "Eli",  "Fay",  "Gus",  "Hana",
                                                "Ivo", "Jun", "Kai", "Lea",  "Milo", "Nour", "Omar", "Pia"};
    return names;
}

// What one room's rounds cost: the wall time of the play, the simulated
// seconds of its rounds, and the host's network ticks over the whole play
// and while the search ran.
struct TimedRound {
    bool played = false;
    std::string failure;
    double wallSeconds = 0, roundSeconds = 0;
    double tickSeconds = 0, searchTickSeconds = 0;
    long ticks = 0, searchTicks = 0;

    // Sums another play's costs into this one (what ran, not whether).
    void Add(const TimedRound& other) {
        wallSeconds += other.wallSeconds;
        roundSeconds += other.roundSeconds;
        tickSeconds += other.tickSeconds;
        searchTickSeconds += other.searchTickSeconds;
        ticks += other.ticks;
        searchTicks += other.searchTicks;
    }
    static double PerTick(double seconds, long count) { return count > 0 ? seconds / static_cast<double>(count) : 0; }
};

// Opens a 16-phone room through the Sim and plays `settings`' rounds with
// scripted players, `workerThreads` running the phones' frames (0: in turn).
inline TimedRound PlayTimedRound(const MatchRounds::Settings& settings, int workerThreads) {
    using Clock = std::chrono::steady_clock;
    TimedRound result;
    testing::GameRoomOnSim room;
    room.sim.SetWorkerThreads(workerThreads);
    if (!room.OpenRoom(SixteenNames())) {
        result.failure = "the room did not open";
        return result;
    }
    for (engine::World* phone : room.phones) room.In(*phone, [&] { testing::PhoneAdServices::Install(*phone); });
    engine::World& host = room.Host();
    TimerManager* timers = room.In(host, [&] { return host.FindObjectOfType<TimerManager>(true); });
    // Asked each frame: a room may change runner between rounds.
    auto hostTick = [&] {
        const net::NetworkRunner* runner = testing::GameRoomOnSim::Flow(host).Runner();
        return runner ? runner->Tick() : 0;
    };
    // The runner ticks by the clock, not by fixed steps: a frame may run no
    // host tick or more than one. So the host's network phase is timed each
    // frame (from its last fixed step, or from the frame's start when it has
    // none) and divided by the ticks the runner counted.
    Clock::time_point phaseStart;
    int tickBefore = 0;
    engine::PhaseHookHandle frame = host.AddPhaseHook(engine::FramePhase::BeginFrame, [&] {
        tickBefore = hostTick();
        phaseStart = Clock::now();
    });
    engine::PhaseHookHandle fixed = host.AddPhaseHook(engine::FramePhase::FixedUpdate, [&] { phaseStart = Clock::now(); });
    engine::PhaseHookHandle after = host.AddPhaseHook(engine::FramePhase::NetworkTick, [&] {
        const double seconds = std::chrono::duration<double>(Clock::now() - phaseStart).count();
        const int ran = hostTick() - tickBefore;
        if (ran <= 0) return;
        result.tickSeconds += seconds;
        result.ticks += ran;
        if (timers->ActiveTimerIndex() != timers->GetTimerIndexById("GameplaySearch")) return;
        result.searchTickSeconds += seconds;
        result.searchTicks += ran;
    });
    std::vector<MatchRounds::Phone> phones;
    for (std::size_t i = 0; i < room.phones.size(); ++i)
        phones.push_back({SixteenNames()[i], i == 0, room.phones[i], [](const std::string&) {}});
    MatchRounds rounds(room.sim, std::move(phones), settings);
    const auto started = Clock::now();
    result.played = rounds.Play(result.failure);
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    result.roundSeconds = rounds.RoundSeconds();
    return result;
}

}  // namespace hs::bench
