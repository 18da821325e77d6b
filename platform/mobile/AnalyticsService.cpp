/*
 * Keeps the World's analytics service in a slot of its own type, which Install fills and Of reads.
 */
#include "platform/mobile/AnalyticsService.h"

#include "platform/engine/World.h"

namespace hs::mobile {
namespace {

struct AnalyticsSlot {
    std::shared_ptr<AnalyticsService> service;
};

}  // namespace

AnalyticsService* AnalyticsService::Of(engine::World& world) {
    auto* slot = world.TryGetSlot<AnalyticsSlot>();
    // Null both without a slot and when a null service was installed.
    return slot ? slot->service.get() : nullptr;
}

void AnalyticsService::Install(engine::World& world, std::shared_ptr<AnalyticsService> service) {
    world.Slot<AnalyticsSlot>().service = std::move(service);
}

}  // namespace hs::mobile
