/*
 * Keeps one mutex-guarded table of execution orders by type, where registering a type again
 * replaces its value.
 */
#include "platform/engine/ExecutionOrder.h"

#include <mutex>
#include <unordered_map>

namespace hs::engine::ExecutionOrder {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<TypeKey, int> orders;
};
Registry& registry() {
    // Built on first use, so a registration made during static initialisation finds it ready.
    static Registry r;
    return r;
}
}  // namespace

void Register(TypeKey type, int order) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.orders[type] = order;
}

int Registered(TypeKey type) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.orders.find(type);
    return it == r.orders.end() ? 0 : it->second;
}

}  // namespace hs::engine::ExecutionOrder
