#pragma once

#include <concepts>

#include "platform/engine/TypeKey.h"

namespace hs::engine {

// Each component type runs its hooks in a frame phase by this value, lower
// first; equal values keep creation order. A type sets it with a member
//     static constexpr int kExecutionOrder = -1;
// or registers it (a type of a lower layer that the game orders). A type
// property like this is the same in every World, so the registry is
// process-wide.
template <typename T>
concept DeclaresExecutionOrder = requires {
    { T::kExecutionOrder } -> std::convertible_to<int>;
};

namespace ExecutionOrder {
void Register(TypeKey type, int order);
// The registered value, else 0.
int Registered(TypeKey type);

template <typename T>
void Register(int order) {
    Register(TypeKeyOf<T>(), order);
}

template <typename T>
int Of() {
    if constexpr (DeclaresExecutionOrder<T>) {
        return T::kExecutionOrder;
    } else {
        return Registered(TypeKeyOf<T>());
    }
}
}  // namespace ExecutionOrder

}  // namespace hs::engine
