/*
 * Implements enabling and coroutine ownership for behaviours. Each started routine gets a shared
 * state listed both here and in the World, while callers get a handle that does not keep it alive.
 */
#include "platform/engine/Behaviour.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs::engine {

Behaviour::~Behaviour() { StopAllCoroutines(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before the component has an object, just the flag is stored.
    if (gameObject()) {
        WorldScope scope(world());
        world().Refresh(*this);
    }
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    if (!routine) return {};
    World& w = world();
    WorldScope scope(w);
    // Refuses during destruction too, when a new routine would outlast the cleanup.
    if (!IsAlive() || destroying_ || !gameObject()->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive.");
        return {};
    }
    // Drops finished routines so the list does not grow with each start.
    std::erase_if(coroutines_, [](const auto& s) { return s->finished; });
    auto state = std::make_shared<detail::CoroutineState>();
    state->owner = this;
    state->root = routine.Release();
    state->root.promise().state = state.get();
    state->stack.push_back(state->root);
    coroutines_.push_back(state);
    w.coroutines_.Edit().push_back(state);
    // Comes after both lists are filled, because the body runs now and may already stop its own
    // coroutines.
    w.Resume(*state);
    return CoroutineHandle(state);
}

void Behaviour::StopCoroutine(const CoroutineHandle& handle) {
    auto state = handle.state_.lock();
    // An expired handle, or one from another behaviour, is ignored.
    if (state && state->owner == this) state->Stop();
}

void Behaviour::StopAllCoroutines() {
    // Detaching the list first keeps this loop valid if stopping a routine leads back to
    // coroutines_.
    auto states = std::move(coroutines_);
    coroutines_.clear();
    for (auto& s : states) s->Stop();
}

}  // namespace hs::engine
