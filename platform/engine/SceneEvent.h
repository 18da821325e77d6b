#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace hs::engine {

// Names one listener of one event, for removal (functions cannot be compared).
struct ListenerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ListenerId, ListenerId) = default;
};

// An event of a scene object. Persistent listeners are wired by the scene
// builder and always run before the run-time ones added by code. Invoke runs
// the listeners as they were when it started: one added or removed by a
// listener takes effect from the next Invoke. A listener that throws is
// logged and the rest still run.
template <typename... Args>
class SceneEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) { return Add(runtime_, std::move(listener)); }

    // Answers false when the id names no run-time listener of this event.
    bool RemoveListener(ListenerId id) {
        return std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; }) > 0;
    }

    // Removes the run-time listeners only; the scene's wiring stays.
    void RemoveAllListeners() { runtime_.clear(); }

    ListenerId AddPersistentListener(Listener listener) { return Add(persistent_, std::move(listener)); }

    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    int GetRuntimeListenerCount() const { return static_cast<int>(runtime_.size()); }

    void Invoke(Args... args) {
        if (persistent_.empty() && runtime_.empty()) return;
        // The snapshot keeps every listener alive even if a listener destroys
        // this event's owner; `this` is not touched after it is taken.
        std::vector<std::shared_ptr<const Listener>> snapshot;
        snapshot.reserve(persistent_.size() + runtime_.size());
        for (const auto& e : persistent_) snapshot.push_back(e.listener);
        for (const auto& e : runtime_) snapshot.push_back(e.listener);
        for (const auto& listener : snapshot) {
            try {
                (*listener)(args...);
            } catch (...) {
                Log::Exception(std::current_exception(), "Event listener");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> listener;
    };

    ListenerId Add(std::vector<Entry>& list, Listener listener) {
        if (!listener) throw ArgumentNullException("listener");
        ListenerId id{nextId_++};
        list.push_back({id, std::make_shared<const Listener>(std::move(listener))});
        return id;
    }

    std::vector<Entry> persistent_;
    std::vector<Entry> runtime_;
    std::uint64_t nextId_ = 1;
};

}  // namespace hs::engine
