#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs::engine {
class World;
}

namespace hs::render {

// A post-processing look: named settings (bloom intensity, vignette,
// saturation ...) that a volume lays over the camera's image. Held by
// shared_ptr, so volumes can swap between looks without copying them.
struct VolumeProfile {
    std::string name;
    std::map<std::string, float, std::less<>> settings;

    static std::shared_ptr<VolumeProfile> Create(std::string name, std::map<std::string, float, std::less<>> settings = {});
    // 0 for a setting the profile does not override.
    float Get(std::string_view setting) const;
};

// A global post-processing volume: its profile applies to every camera at
// `weight`. Where several are enabled, the highest priority wins (the one
// enabled first among equals).
class Volume : public engine::Behaviour {
public:
    const std::shared_ptr<VolumeProfile>& profile() const { return profile_; }
    void SetProfile(std::shared_ptr<VolumeProfile> profile) { profile_ = std::move(profile); }
    float weight() const { return weight_; }
    // Clamped to 0..1.
    void SetWeight(float weight);
    float priority = 0;

    // The look the World's cameras see now: the winning enabled volume's
    // profile, or null when none applies (no volume, no profile, weight 0).
    static const VolumeProfile* ActiveProfile(const engine::World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<VolumeProfile> profile_;
    float weight_ = 1;
};

}  // namespace hs::render
