#pragma once

#include <algorithm>
#include <optional>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/tasks/Scheduler.h"

namespace hs::tasks::testing {

// Stands in for a World's frame loop: one clock, one scheduler installed as
// current, and frames that advance time and run the continuation phase.
class FakeFrames {
public:
    FakeFrames() : scheduler_(std::in_place, clock), scope_(std::in_place, *scheduler_), logScope_(logger) {}

    ManualClock clock;
    Logger logger{"[test]"};
    double timeScale = 1.0;

    Scheduler& scheduler() { return *scheduler_; }

    // One frame of `ms` milliseconds.
    void Frame(std::int64_t ms = 16) {
        clock.AdvanceMilliseconds(ms);
        scaled_ += timeScale * static_cast<double>(ms) / 1000.0;
        scheduler_->SetScaledTime(scaled_);
        scheduler_->RunFrame();
    }
    // Frames of `stepMs` until `totalMs` have passed.
    void Run(std::int64_t totalMs, std::int64_t stepMs = 16) {
        for (std::int64_t t = 0; t < totalMs; t += stepMs) Frame(std::min(stepMs, totalMs - t));
    }

    // What a destroyed World does to its scheduler.
    void DestroyScheduler() {
        scope_.reset();
        scheduler_.reset();
    }

private:
    double scaled_ = 0;
    std::optional<Scheduler> scheduler_;
    std::optional<Scheduler::Scope> scope_;
    Logger::Scope logScope_;
};

}  // namespace hs::tasks::testing
