#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace hs::render {

// Holds the mesh a MeshRenderer draws.
class MeshFilter final : public engine::Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace hs::render
