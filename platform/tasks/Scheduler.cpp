#include "platform/tasks/Scheduler.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/tasks/TaskState.h"
#include "platform/tasks/Timers.h"

namespace hs::tasks {

namespace {
thread_local Scheduler* currentScheduler = nullptr;

// A frame's continuation phase runs at most this many continuations, so a
// loop that keeps queueing work for the same phase cannot hang the frame.
constexpr int kMaxContinuationsPerFrame = 100000;
}  // namespace

struct Scheduler::Impl {
    explicit Impl(const Clock& c) : clock(c) {}

    const Clock& clock;
    double scaledSeconds = 0;
    bool closed = false;

    // A frame begins with SetScaledTime or with a second RunFrame; a
    // next-frame continuation waits for the RunFrame of a later frame. Code
    // that runs before the first frame counts as the end of a frame 0.
    std::uint64_t frame = 0;
    bool ranThisFrame = true;

    std::deque<std::function<void()>> queue;
    std::deque<std::pair<std::uint64_t, std::function<void()>>> nextFrame;

    using TimerKey = std::pair<std::int64_t, std::uint64_t>;  // (due, order of creation)
    std::map<TimerKey, std::function<void()>> timers[2];
    std::uint64_t nextSeq = 1;

    std::map<std::uint64_t, detail::FrameLife*> frames;

    std::int64_t Now(detail::TimerClock which) const {
        return which == detail::TimerClock::Real ? clock.NowMicroseconds()
                                                 : std::llround(scaledSeconds * 1e6);
    }

    void Post(std::function<void()> continuation) {
        if (closed) return;
        queue.push_back(std::move(continuation));
    }

    void BeginFrameIfNeeded() {
        if (ranThisFrame) {
            ++frame;
            ranThisFrame = false;
        }
    }

    void FireDueTimers() {
        for (auto which : {detail::TimerClock::Real, detail::TimerClock::Scaled}) {
            auto& list = timers[static_cast<int>(which)];
            const std::int64_t now = Now(which);
            while (!list.empty() && !closed && list.begin()->first.first <= now) {
                auto fire = std::move(list.begin()->second);
                list.erase(list.begin());
                RunGuarded(fire);
            }
        }
    }

    static void RunGuarded(std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            Log::Exception(std::current_exception(), "Task continuation");
        }
    }

    void Close() {
        closed = true;
        // Dropping queued continuations and timers destroys the frames they
        // would have resumed; anything they post meanwhile is dropped too.
        {
            auto droppedQueue = std::move(queue);
            auto droppedNext = std::move(nextFrame);
            auto droppedReal = std::move(timers[0]);
            auto droppedScaled = std::move(timers[1]);
        }
        // Frames still suspended on something outside this World (a source
        // that is never completed, a cycle of tasks): newest first.
        while (!frames.empty()) {
            auto last = std::prev(frames.end());
            detail::FrameLife* life = last->second;
            frames.erase(last);
            life->Destroy();
        }
        queue.clear();
        nextFrame.clear();
        timers[0].clear();
        timers[1].clear();
    }
};

struct SchedulerAccess {
    static const std::shared_ptr<Scheduler::Impl>& Of(Scheduler& s) { return s.impl_; }
};

Scheduler::Scheduler(const Clock& clock) : impl_(std::make_shared<Impl>(clock)) {}

Scheduler::~Scheduler() {
    if (currentScheduler == this) currentScheduler = nullptr;
    impl_->Close();
}

const Clock& Scheduler::GetClock() const { return impl_->clock; }

void Scheduler::Post(std::function<void()> continuation) {
    if (!continuation) throw ArgumentNullException("continuation");
    impl_->Post(std::move(continuation));
}

void Scheduler::PostNextFrame(std::function<void()> continuation) {
    if (!continuation) throw ArgumentNullException("continuation");
    if (impl_->closed) return;
    impl_->nextFrame.emplace_back(impl_->frame + 1, std::move(continuation));
}

void Scheduler::CancelPendingWork() {
    impl_->Close();
    impl_->closed = false;
}

void Scheduler::SetScaledTime(double scaledSeconds) {
    impl_->BeginFrameIfNeeded();
    impl_->scaledSeconds = scaledSeconds;
}

double Scheduler::ScaledTime() const { return impl_->scaledSeconds; }

void Scheduler::RunFrame() {
    // Held so that a continuation destroying the World's scheduler cannot
    // free the state under this loop.
    std::shared_ptr<Impl> impl = impl_;
    impl->BeginFrameIfNeeded();
    impl->ranThisFrame = true;
    while (!impl->nextFrame.empty() && impl->nextFrame.front().first <= impl->frame) {
        impl->queue.push_back(std::move(impl->nextFrame.front().second));
        impl->nextFrame.pop_front();
    }
    impl->FireDueTimers();
    int ran = 0;
    while (!impl->queue.empty() && !impl->closed) {
        if (ran == kMaxContinuationsPerFrame) {
            Log::Warning("Task continuations: " + std::to_string(impl->queue.size()) +
                         " left for the next frame; a loop keeps queueing work.");
            break;
        }
        auto continuation = std::move(impl->queue.front());
        impl->queue.pop_front();
        ++ran;
        Impl::RunGuarded(continuation);
    }
}

Scheduler* Scheduler::Current() { return currentScheduler; }

Scheduler::Scope::Scope(Scheduler& scheduler) : previous_(currentScheduler) { currentScheduler = &scheduler; }
Scheduler::Scope::~Scope() { currentScheduler = previous_; }

namespace detail {

Scheduler& RequireCurrentScheduler(const char* what) {
    if (!currentScheduler)
        throw InvalidOperationException(std::string(what) +
                                        " needs a current task scheduler (run it inside a World's frame).");
    return *currentScheduler;
}

CoreRef CoreOf(Scheduler& scheduler) { return SchedulerAccess::Of(scheduler); }

void PostTo(const CoreRef& core, std::function<void()> continuation) {
    if (auto impl = core.lock()) impl->Post(std::move(continuation));
}

void RegisterFrame(FrameLife& life) {
    auto impl = life.core.lock();
    if (!impl || impl->closed) throw InvalidOperationException("The task scheduler is shut down.");
    life.id = impl->nextSeq++;
    impl->frames.emplace(life.id, &life);
}

void UnregisterFrame(FrameLife& life) {
    if (auto impl = life.core.lock()) impl->frames.erase(life.id);
}

std::function<void()> StartTimer(Scheduler& scheduler, TimerClock clock, std::chrono::microseconds delay,
                                 std::function<void()> fire) {
    auto& impl = SchedulerAccess::Of(scheduler);
    if (impl->closed) return [] {};
    Scheduler::Impl::TimerKey key{impl->Now(clock) + delay.count(), impl->nextSeq++};
    auto& list = impl->timers[static_cast<int>(clock)];
    list.emplace(key, std::move(fire));
    std::weak_ptr<Scheduler::Impl> weak = impl;
    return [weak, key, index = static_cast<int>(clock)] {
        if (auto alive = weak.lock()) {
            auto it = alive->timers[index].find(key);
            if (it == alive->timers[index].end()) return;
            // Moved out before erasing: its destructor may stop other timers.
            auto dropped = std::move(it->second);
            alive->timers[index].erase(it);
        }
    };
}

}  // namespace detail

}  // namespace hs::tasks
