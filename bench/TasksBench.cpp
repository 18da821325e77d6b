/*
 * Measures what the task scheduler spends on resuming coroutines. Both benchmarks leave a task
 * pending, set its result, run one scheduler frame and read what the awaiting task returned.
 * Building the tasks happens inside the timed loop, so it counts too.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Clock.h"
#include "platform/tasks/Tasks.h"

namespace {

using namespace hs;
using namespace hs::tasks;

Task<int> AwaitShared(Task<int> shared) {
    int v = co_await shared;
    co_return v + 1;
}

// One frame that resumes `n` coroutines waiting for one shared task.
void BM_ResumeAwaitersOfOneTask(benchmark::State& state) {
    ManualClock clock;
    Scheduler scheduler(clock);
    Scheduler::Scope scope(scheduler);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TaskCompletionSource<int> source;
        std::vector<Task<int>> awaiters;
        awaiters.reserve(n);
        // Every awaiter is created before the result is set, so a single SetResult serves all 16
        // or 1024 of them, and each returns 1 + 1 = 2.
        for (int i = 0; i < n; ++i) awaiters.push_back(AwaitShared(source.Task()));
        source.SetResult(1);
        scheduler.RunFrame();
        benchmark::DoNotOptimize(awaiters.back().Result());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResumeAwaitersOfOneTask)->Arg(16)->Arg(1024);

// A time-out race that the task wins, as a room flow step does every time.
void BM_WithTimeoutWonByTheTask(benchmark::State& state) {
    // Nothing advances this clock, so the 20 seconds below cannot run out on it.
    ManualClock clock;
    Scheduler scheduler(clock);
    Scheduler::Scope scope(scheduler);
    for (auto _ : state) {
        TaskCompletionSource<int> source;
        Task<int> timed = WithTimeout(source.Task(), std::chrono::seconds(20), "op");
        source.SetResult(7);
        scheduler.RunFrame();
        benchmark::DoNotOptimize(timed.Result());
    }
}
BENCHMARK(BM_WithTimeoutWonByTheTask);

}  // namespace
