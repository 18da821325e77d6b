/*
 * Holds the haptics service of each World in a slot and names the presets as text. The first
 * lookup on an empty slot creates the headless recorder.
 */
#include "platform/mobile/HapticService.h"

#include "platform/engine/World.h"
#include "platform/mobile/HapticServiceHeadless.h"

namespace hs::mobile {

namespace {

struct HapticsSlot {
    std::shared_ptr<HapticService> service;
};

}  // namespace

std::string ToString(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::Success: return "Success";
        case HapticPreset::Warning: return "Warning";
        case HapticPreset::Failure: return "Failure";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::RigidImpact: return "RigidImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
        case HapticPreset::None: return "None";
    }
    // Reached only by a number outside the enum, which gives an empty string.
    return {};
}

HapticService& Haptics::Of(engine::World& world) {
    HapticsSlot& slot = world.Slot<HapticsSlot>();
    // The recorder gets the World's own clock, so its continuous haptics end in that World's time.
    if (!slot.service) slot.service = std::make_shared<HapticServiceHeadless>(world.clock());
    return *slot.service;
}

void Haptics::Install(engine::World& world, std::shared_ptr<HapticService> service) {
    // The slot gives up its share of the previous service, so references from an earlier Of may
    // dangle.
    world.Slot<HapticsSlot>().service = std::move(service);
}

}  // namespace hs::mobile
