#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"

namespace hs::render {

// What draws an object. Shared materials are the assets themselves (shared
// between renderers); materials() gives this renderer its own copies the
// first time it is asked and those from then on.
class Renderer : public engine::Behaviour {
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const;  // the first, or null
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();

    std::uint32_t renderingLayerMask = 1;

private:
    std::vector<std::shared_ptr<Material>> sharedMaterials_;
    bool instanced_ = false;
};

}  // namespace hs::render
