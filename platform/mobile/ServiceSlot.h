#pragma once

#include <memory>

#include "platform/engine/World.h"

namespace hs::mobile {

// Where a World keeps its installed mobile service of one kind.
template <class Service>
struct ServiceSlot {
    std::shared_ptr<Service> service;
};

template <class Service>
Service* ServiceOf(engine::World& world) {
    auto* slot = world.TryGetSlot<ServiceSlot<Service>>();
    return slot ? slot->service.get() : nullptr;
}

template <class Service>
void InstallService(engine::World& world, std::shared_ptr<Service> service) {
    world.Slot<ServiceSlot<Service>>().service = std::move(service);
}

}  // namespace hs::mobile
