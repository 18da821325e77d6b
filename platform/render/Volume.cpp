#include "platform/render/Volume.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace hs::render {

std::shared_ptr<VolumeProfile> VolumeProfile::Create(std::string name,
                                                     std::map<std::string, float, std::less<>> settings) {
    auto profile = std::make_shared<VolumeProfile>();
    profile->name = std::move(name);
    profile->settings = std::move(settings);
    return profile;
}

float VolumeProfile::Get(std::string_view setting) const {
    auto it = settings.find(setting);
    return it == settings.end() ? 0.0f : it->second;
}

void Volume::SetWeight(float weight) { weight_ = std::clamp(weight, 0.0f, 1.0f); }

namespace {

// The World's enabled volumes, kept by OnEnable and OnDisable: the look is
// asked for every frame, and a search of the scenes for them would cost
// more than everything else it does.
struct EnabledVolumes {
    std::vector<engine::Ref<Volume>> volumes;
};

}  // namespace

void Volume::OnEnable() { world().Slot<EnabledVolumes>().volumes.emplace_back(this); }

void Volume::OnDisable() {
    std::erase_if(world().Slot<EnabledVolumes>().volumes,
                  [this](const engine::Ref<Volume>& v) { return !v || v.Get() == this; });
}

const VolumeProfile* Volume::ActiveProfile(const engine::World& world) {
    const EnabledVolumes* enabled = world.TryGetSlot<EnabledVolumes>();
    if (enabled == nullptr) return nullptr;
    const Volume* best = nullptr;
    for (const engine::Ref<Volume>& ref : enabled->volumes) {
        const Volume* volume = ref.Get();
        if (!volume || !volume->isActiveAndEnabled() || !volume->profile_ || volume->weight_ <= 0) continue;
        if (best == nullptr || volume->priority > best->priority) best = volume;
    }
    return best ? best->profile_.get() : nullptr;
}

}  // namespace hs::render
