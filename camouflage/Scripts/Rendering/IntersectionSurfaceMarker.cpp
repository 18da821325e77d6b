/*
 * Goes through the renderers under the object and adds one rendering-layer bit to those whose
 * shared materials include a listed one, compared by pointer.
 */
#include "camouflage/Scripts/Rendering/IntersectionSurfaceMarker.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"

namespace hs::Rendering {

void IntersectionSurfaceMarker::ApplyRenderingLayer() {
    if (surfaceMaterials.empty()) return;
    // Any index names one of the 32 layers, negative ones included.
    const std::uint32_t bit = 1u << (static_cast<unsigned>(renderingLayerIndex) & 31u);
    for (render::Renderer* renderer : gameObject()->GetComponentsInChildren<render::Renderer>(true)) {
        const auto& materials = renderer->sharedMaterials();
        const bool marked = std::any_of(materials.begin(), materials.end(), [&](const auto& m) {
            return m && std::find(surfaceMaterials.begin(), surfaceMaterials.end(), m) != surfaceMaterials.end();
        });
        // The OR keeps the renderer's other layers. The default index 8 adds 1 << 8, the bit the
        // depth feature's default mask selects.
        if (marked) renderer->renderingLayerMask |= bit;
    }
}

}  // namespace hs::Rendering
