/*
 * Keeps the World's attribution service in a typed slot that Install fills and Of reads, and names
 * the mediation networks.
 */
#include "platform/mobile/AttributionService.h"

#include "platform/engine/World.h"

namespace hs::mobile {
namespace {

struct AttributionSlot {
    std::shared_ptr<AttributionService> service;
};

}  // namespace

std::string ToString(MediationNetwork network) {
    switch (network) {
        case MediationNetwork::Custom: return "Custom";
        case MediationNetwork::AppLovin: return "AppLovin";
    }
    // Reached only by a value outside the enum.
    return {};
}

AttributionService* AttributionService::Of(engine::World& world) {
    auto* slot = world.TryGetSlot<AttributionSlot>();
    return slot ? slot->service.get() : nullptr;
}

void AttributionService::Install(engine::World& world, std::shared_ptr<AttributionService> service) {
    // Replaces an earlier service and gives up the slot's share of it.
    world.Slot<AttributionSlot>().service = std::move(service);
}

}  // namespace hs::mobile
