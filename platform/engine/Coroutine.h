#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace hs::engine {

class Behaviour;
class Coroutine;

namespace detail {

struct CoroutinePromise;

// What the innermost running routine waits for.
struct CoroutineWait {
    enum class Kind { None, Frame, ScaledSeconds, RealSeconds, Predicate, EndOfFrame };
    Kind kind = Kind::None;
    double seconds = 0;                // as asked
    double until = 0;                  // resolved when the routine suspends
    int frame = 0;                     // frame in which it suspended
    std::function<bool()> predicate;   // resume when it answers true
};

// One routine started on a behaviour, with the stack of routines nested in it.
struct CoroutineState {
    Behaviour* owner = nullptr;
    std::coroutine_handle<CoroutinePromise> root;
    std::vector<std::coroutine_handle<CoroutinePromise>> stack;
    CoroutineWait wait;
    std::exception_ptr error;
    bool running = false;
    bool finished = false;

    ~CoroutineState();
    // Ends the routine; its frames are destroyed now, or right after the
    // current step when it stops itself.
    void Stop();
    void DestroyFrames();
};

// Records the wait in the state (resolving times on the owner's World).
void Suspend(CoroutinePromise& promise, CoroutineWait wait);

}  // namespace detail

// A wait a Coroutine can co_await.
struct Wait {
    detail::CoroutineWait wait;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::CoroutinePromise> h);
    void await_resume() const noexcept {}
};

// Next frame (also `co_yield nullptr`).
struct WaitForNextFrame : Wait {
    WaitForNextFrame();
};
// Scaled game time.
struct WaitForSeconds : Wait {
    explicit WaitForSeconds(double seconds);
};
// Real time, unaffected by the time scale.
struct WaitForSecondsRealtime : Wait {
    explicit WaitForSecondsRealtime(double seconds);
};
namespace detail {

// g++ 12 destroys an aggregate temporary built in a co_await statement
// twice, a lambda and what it captured included: a captured task, string or
// shared pointer is released once too often and freed while still in use.
// Such a lambda is refused as a wait's predicate. One that captures only
// plain data (this, pointers, numbers, references to the routine's locals)
// is safe, and so is a lambda named before the co_await; a task is awaited
// itself.
template <class F>
concept OwningTemporaryPredicate =
    !std::is_lvalue_reference_v<F> && !std::is_trivially_copyable_v<std::remove_cvref_t<F>> &&
    !std::same_as<std::remove_cvref_t<F>, std::function<bool()>>;

}  // namespace detail

// Checked once a frame, from the next frame on.
struct WaitUntil : Wait {
    explicit WaitUntil(std::function<bool()> predicate);
    // Refused: g++ 12 would free this lambda's captures early. Capture by
    // reference or name the lambda before the co_await.
    template <detail::OwningTemporaryPredicate F>
    explicit WaitUntil(F&& predicate) = delete;
};
struct WaitWhile : Wait {
    explicit WaitWhile(std::function<bool()> predicate);
    // Refused, as for WaitUntil.
    template <detail::OwningTemporaryPredicate F>
    explicit WaitWhile(F&& predicate) = delete;
};
// Late in this frame, after the camera and UI passes.
struct WaitForEndOfFrame : Wait {
    WaitForEndOfFrame();
};

// Anything that can say whether it has completed (a tasks::Task).
template <typename T>
concept Completable = requires(const T& t) {
    { t.IsCompleted() } -> std::convertible_to<bool>;
};

// Waits for a task (polled each frame in the routine phase, which comes
// right after task continuations run). `co_await task` in a Coroutine does
// this and then gives the task's result (a fault is rethrown there).
template <Completable T>
struct WaitForTask : WaitUntil {
    // Built here, outside the routine's statement: the owning capture is safe.
    explicit WaitForTask(T t)
        : WaitUntil(std::function<bool()>([t] { return t.IsCompleted(); })), task(std::move(t)) {}
    decltype(auto) await_resume() const {
        if constexpr (requires { task.Result(); }) return task.Result();
    }
    T task;
};

// Names a started routine, for StopCoroutine. Awaiting it waits until that
// routine ends.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    bool IsRunning() const;

private:
    friend class Behaviour;
    friend struct detail::CoroutinePromise;
    explicit CoroutineHandle(std::weak_ptr<detail::CoroutineState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::CoroutineState> state_;
};

// A routine run by the frame loop on behalf of a behaviour
// (Behaviour::StartCoroutine): its body runs at once up to its first wait,
// then resumes in later frames. Write its parameters by value; store
// objects it uses as Refs and check them after each wait. Awaiting another
// Coroutine runs it nested: this one continues when the inner one ends.
class Coroutine {
public:
    using promise_type = detail::CoroutinePromise;

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept;
    ~Coroutine();

    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Nested run.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<detail::CoroutinePromise> parent);
    void await_resume() const noexcept {}

private:
    friend struct detail::CoroutinePromise;
    friend class Behaviour;
    explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

    std::coroutine_handle<promise_type> handle_;
};

namespace detail {

struct CoroutinePromise {
    CoroutineState* state = nullptr;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<CoroutinePromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<CoroutinePromise> h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    WaitForNextFrame yield_value(std::nullptr_t) { return {}; }

    // Only the engine's waits may suspend a routine: a foreign awaitable
    // would resume it behind the frame loop's back.
    template <typename W>
        requires std::derived_from<std::remove_cvref_t<W>, Wait>
    W&& await_transform(W&& w) {
        return std::forward<W>(w);
    }
    Coroutine&& await_transform(Coroutine&& c) { return std::move(c); }
    WaitUntil await_transform(CoroutineHandle h);
    template <Completable T>
        requires(!std::derived_from<std::remove_cvref_t<T>, Wait>)
    WaitForTask<T> await_transform(const T& task) {
        return WaitForTask<T>(task);
    }
};

}  // namespace detail

}  // namespace hs::engine
