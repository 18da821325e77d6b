#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Clock.h"

namespace hs::tasks {

// The continuation queue and timers of one World. Task continuations are
// posted here and never run inside the call that completes a task; the
// World's frame loop drains the queue in its continuation phase.
//
// Seam with the engine (platform/engine keeps to exactly these calls):
//   - a World owns one Scheduler, built on the World's clock;
//   - WorldScope installs it as Current() for the frame;
//   - each frame the World calls SetScaledTime(scaled seconds since start),
//     then RunFrame() in the continuation phase;
//   - at its end the World calls CancelPendingWork() under its own scope;
//     destroying the Scheduler does the same to whatever is left.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    const Clock& GetClock() const;

    // Queue a continuation for this frame's continuation phase (or the
    // current one, if it is running).
    void Post(std::function<void()> continuation);
    // Queue a continuation for the next frame's continuation phase.
    void PostNextFrame(std::function<void()> continuation);

    // Scaled game time in seconds, advanced by the World's frame loop.
    void SetScaledTime(double scaledSeconds);
    double ScaledTime() const;

    // Fires due timers (real and scaled), then runs queued continuations,
    // including those queued while it runs, up to a bound per frame.
    void RunFrame();

    // Ends everything pending as destroying the scheduler does (timers and
    // queued continuations dropped unrun, suspended frames destroyed, their
    // tasks cancelled), and stays usable. A World calls it at its end while
    // it is still current and its statics still live, which the frames'
    // locals may use as they are destroyed.
    void CancelPendingWork();

    static Scheduler* Current();

    class Scope {
    public:
        explicit Scope(Scheduler& scheduler);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Scheduler* previous_;
    };

    // The implementation's private state (timers, queues, live coroutine
    // frames). Shared so that a task can hold a weak handle to it and find
    // out that its World is gone.
    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    friend struct SchedulerAccess;
};

}  // namespace hs::tasks
