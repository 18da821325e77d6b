#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/tasks/Scheduler.h"

namespace hs::tasks {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// Internal pieces shared by tasks, completion sources and awaiters.
namespace detail {

using CoreRef = std::weak_ptr<Scheduler::Impl>;

// The scheduler that is current on this thread; throws
// InvalidOperationException naming `what` when there is none.
Scheduler& RequireCurrentScheduler(const char* what);
CoreRef CoreOf(Scheduler& scheduler);
// Queues `continuation` on the scheduler if it still exists; otherwise the
// continuation is dropped without running (its World is gone).
void PostTo(const CoreRef& core, std::function<void()> continuation);

// A live coroutine frame. The scheduler that the coroutine belongs to keeps
// a list of these so that it can destroy every frame still suspended when
// its World goes away.
struct FrameLife {
    std::coroutine_handle<> handle;
    CoreRef core;
    std::uint64_t id = 0;
    bool alive = true;

    // Destroys the suspended frame (once); its locals' destructors run.
    void Destroy();
};

void RegisterFrame(FrameLife& life);
void UnregisterFrame(FrameLife& life);

// The one pending resumption of a suspended frame. Whoever holds it either
// resumes the frame or, by dropping it unrun, destroys the frame: a
// suspension that can never be resumed must not leak its frame.
class Resumer {
public:
    explicit Resumer(std::shared_ptr<FrameLife> life) : life_(std::move(life)) {}
    ~Resumer();
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;

    void Run();

private:
    std::shared_ptr<FrameLife> life_;
    bool done_ = false;
};

// Completion state shared by a task's handles, its producer (a coroutine or
// completion sources) and its awaiters.
class StateBase {
public:
    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;
    // Logs a fault that nobody observed.
    virtual ~StateBase();

    TaskStatus Status() const { return status_; }
    bool IsEnded() const { return status_ != TaskStatus::Running; }
    // The fault or cancellation exception (null while running or on success).
    const std::exception_ptr& Error() const { return error_; }
    void MarkObserved() { observed_ = true; }

    // Runs `callback` inside the completing call (at once if already ended).
    // Only internal glue uses this; everything a user writes is posted.
    void OnEnd(std::function<void()> callback);

    // Ends the task. False if it had already ended.
    bool TryFault(std::exception_ptr error);
    bool TryCancel(std::exception_ptr error = {});

    // Producers are the coroutine or the completion sources that can still
    // end the task. When the last one goes while it runs (a source dropped,
    // a frame destroyed with its World), nothing else can end it: it ends as
    // cancelled rather than leaving its awaiters waiting forever.
    void AddProducer() { ++producers_; }
    void ReleaseProducer();

    // Awaiter side: rethrows a fault or cancellation, marking it observed.
    void ThrowIfNotSuccess();
    // As above, and throws InvalidOperationException while running.
    void RequireResult();

protected:
    bool TryEnd(TaskStatus status, std::exception_ptr error);

private:
    TaskStatus status_ = TaskStatus::Running;
    std::exception_ptr error_;
    bool observed_ = false;
    int producers_ = 0;
    std::vector<std::function<void()>> callbacks_;
};

template <class T>
class TaskState final : public StateBase {
public:
    template <class U>
    bool TrySetResult(U&& value) {
        if (IsEnded()) return false;
        result_.emplace(std::forward<U>(value));
        return TryEnd(TaskStatus::RanToCompletion, {});
    }
    T& Result() { return *result_; }

private:
    std::optional<T> result_;
};

template <>
class TaskState<void> final : public StateBase {
public:
    bool TrySetResult() { return TryEnd(TaskStatus::RanToCompletion, {}); }
};

std::exception_ptr DefaultCancellation();

// Registers the awaiting coroutine's resumption on `state`: when the state
// ends, the resumption is posted to the coroutine's own scheduler.
void AwaitOn(StateBase& state, std::shared_ptr<FrameLife> awaiter);

}  // namespace detail
}  // namespace hs::tasks
