#include "platform/render/Volume.h"

#include <algorithm>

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

const VolumeProfile* Volume::ActiveProfile(const engine::World& world) {
    const Volume* best = nullptr;
    for (const Volume* volume : world.FindObjectsOfType<Volume>()) {
        if (!volume->isActiveAndEnabled() || !volume->profile_ || volume->weight_ <= 0) continue;
        if (best == nullptr || volume->priority > best->priority) best = volume;
    }
    return best ? best->profile_.get() : nullptr;
}

}  // namespace hs::render
