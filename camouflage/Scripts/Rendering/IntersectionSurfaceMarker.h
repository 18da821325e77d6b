#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"

namespace hs::Rendering {

// Tags every renderer under its object that uses one of the chosen
// materials with a rendering layer, which the transparent-depth pass draws.
class IntersectionSurfaceMarker final : public engine::Behaviour {
public:
    static constexpr bool kDisallowMultiple = true;

    std::vector<std::shared_ptr<render::Material>> surfaceMaterials;
    int renderingLayerIndex = 8;

    void ApplyRenderingLayer();

protected:
    void Awake() override { ApplyRenderingLayer(); }
};

}  // namespace hs::Rendering
