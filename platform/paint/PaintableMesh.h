#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/render/Mesh.h"

namespace hs::paint {

// The surface strokes land on: the mesh whose uvs map its texture. It is
// the mesh set here, else its object's MeshFilter mesh, else the current
// pose of its object's SkinnedMeshRenderer (baked for each stroke).
class PaintableMesh : public engine::Behaviour {
public:
    void SetMesh(std::shared_ptr<render::Mesh> mesh) { mesh_ = std::move(mesh); }
    // Null when the object has no mesh.
    std::shared_ptr<const render::Mesh> PaintMesh() const;

    bool activated() const { return activated_; }
    void Activate() { activated_ = true; }

private:
    std::shared_ptr<render::Mesh> mesh_;
    bool activated_ = false;
};

}  // namespace hs::paint
