/*
 * Keeps one material list that holds the shared assets until materials() is first called, and this
 * renderer's own clones after that. Both setters clear the flag, so the next materials() or
 * material() call clones again.
 */
#include "platform/render/Renderer.h"

namespace hs::render {

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    instanced_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials_.empty()) {
        sharedMaterials_.push_back(std::move(material));
    } else {
        sharedMaterials_.front() = std::move(material);
    }
    instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!instanced_) {
        // Clones overwrite the list in place, so sharedMaterials() returns them too from here on.
        // Null entries stay, which keeps the indices of the others.
        for (auto& m : sharedMaterials_) {
            if (m) m = m->Clone();
        }
        instanced_ = true;
    }
    return sharedMaterials_;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list.front();
}

}  // namespace hs::render
