/*
 * Runs routines as a stack of nested coroutine frames that share one CoroutineState. A co_await on
 * a wait stores it in that state through Suspend, with times resolved against the owner's World,
 * and control returns to whoever resumed the routine. Awaiting another Coroutine pushes its frame
 * and enters it directly; when it ends, its final awaiter pops it and continues the frame below.
 */
#include "platform/engine/Coroutine.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"

namespace hs::engine {

namespace detail {

CoroutineState::~CoroutineState() { DestroyFrames(); }

void CoroutineState::Stop() {
    finished = true;
    // A running routine cannot have its frame destroyed under it, so only the flag is set here.
    if (!running) DestroyFrames();
}

void CoroutineState::DestroyFrames() {
    // The stack goes first because its handles dangle once the root is destroyed. Only the root is
    // destroyed by hand: a nested frame belongs to a Coroutine object, which destroys it. Emptying
    // root first makes a second call harmless.
    stack.clear();
    if (auto r = std::exchange(root, {})) r.destroy();
}

void Suspend(CoroutinePromise& promise, CoroutineWait wait) {
    CoroutineState& state = *promise.state;
    World& world = state.owner->world();
    wait.frame = world.time_.frameCount;
    // At time 10 a wait of 2.5 seconds gives until = 12.5.
    if (wait.kind == CoroutineWait::Kind::ScaledSeconds) wait.until = world.time_.time + wait.seconds;
    if (wait.kind == CoroutineWait::Kind::RealSeconds)
        wait.until = world.RealtimeSinceStartup() + wait.seconds;
    state.wait = std::move(wait);
}

std::coroutine_handle<> CoroutinePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<CoroutinePromise> h) noexcept {
    CoroutineState& state = *h.promise().state;
    if (!state.stack.empty() && state.stack.back() == h) state.stack.pop_back();
    // After an error the outer frames are not resumed: the exception stays in the state and
    // control returns to the resumer.
    if (state.error || state.stack.empty()) return std::noop_coroutine();
    return state.stack.back();
}

void CoroutinePromise::unhandled_exception() { state->error = std::current_exception(); }

WaitUntil CoroutinePromise::await_transform(CoroutineHandle h) {
    // The handle is weak, so waiting does not keep the other routine's state alive, and a state
    // already gone counts as ended.
    return WaitUntil(std::function<bool()>([h] { return !h.IsRunning(); }));
}

}  // namespace detail

using Kind = detail::CoroutineWait::Kind;

void Wait::await_suspend(std::coroutine_handle<detail::CoroutinePromise> h) { detail::Suspend(h.promise(), wait); }

WaitForNextFrame::WaitForNextFrame() { wait.kind = Kind::Frame; }
WaitForSeconds::WaitForSeconds(double seconds) {
    wait.kind = Kind::ScaledSeconds;
    wait.seconds = seconds;
}
WaitForSecondsRealtime::WaitForSecondsRealtime(double seconds) {
    wait.kind = Kind::RealSeconds;
    wait.seconds = seconds;
}
WaitUntil::WaitUntil(std::function<bool()> predicate) {
    wait.kind = Kind::Predicate;
    wait.predicate = std::move(predicate);
}
WaitWhile::WaitWhile(std::function<bool()> predicate) {
    wait.kind = Kind::Predicate;
    wait.predicate = [p = std::move(predicate)] { return !p(); };
}
WaitForEndOfFrame::WaitForEndOfFrame() { wait.kind = Kind::EndOfFrame; }

bool CoroutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Coroutine::await_suspend(std::coroutine_handle<detail::CoroutinePromise> parent) {
    // An empty Coroutine has nothing to run, so the parent resumes at once.
    if (!handle_) return parent;
    detail::CoroutineState& state = *parent.promise().state;
    handle_.promise().state = &state;
    state.stack.push_back(handle_);
    return handle_;
}

}  // namespace hs::engine
