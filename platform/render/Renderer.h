#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"

namespace hs::render {

// What draws an object, by its materials: one per sub-mesh slot.
class Renderer : public engine::Behaviour {
public:
    const std::vector<MaterialPtr>& sharedMaterials() const { return sharedMaterials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials) { sharedMaterials_ = std::move(materials); }
    // The first slot's material, or null.
    MaterialPtr sharedMaterial() const { return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front(); }

protected:
    Renderer() = default;

private:
    std::vector<MaterialPtr> sharedMaterials_;
};

class MeshRenderer final : public Renderer {};
class SkinnedMeshRenderer final : public Renderer {};

}  // namespace hs::render
