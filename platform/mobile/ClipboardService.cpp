/*
 * Keeps one clipboard service per World in a slot of that World, and fills an empty slot with the
 * headless recorder on first use.
 */
#include "platform/mobile/ClipboardService.h"

#include "platform/engine/World.h"
#include "platform/mobile/ClipboardServiceHeadless.h"

namespace hs::mobile {

namespace {

struct ClipboardSlot {
    std::shared_ptr<ClipboardService> service;
};

}  // namespace

ClipboardService& Clipboard::Of(engine::World& world) {
    ClipboardSlot& slot = world.Slot<ClipboardSlot>();
    if (!slot.service) slot.service = std::make_shared<ClipboardServiceHeadless>();
    return *slot.service;
}

void Clipboard::Install(engine::World& world, std::shared_ptr<ClipboardService> service) {
    // Installing null empties the slot, and the next Of then creates a new headless clipboard.
    world.Slot<ClipboardSlot>().service = std::move(service);
}

ClipboardServiceHeadless& ClipboardServiceHeadless::Of(engine::World& world) {
    if (auto* headless = dynamic_cast<ClipboardServiceHeadless*>(&Clipboard::Of(world))) return *headless;
    auto service = std::make_shared<ClipboardServiceHeadless>();
    // Taken before the move, which leaves `service` null; the slot keeps the object alive.
    ClipboardServiceHeadless& ref = *service;
    Clipboard::Install(world, std::move(service));
    return ref;
}

}  // namespace hs::mobile
