/*
 * Tries the mesh sources from the one set explicitly down to the skinned pose; a component that is
 * present but has no mesh falls through to the next.
 */
#include "platform/paint/PaintableMesh.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace hs::paint {

std::shared_ptr<const render::Mesh> PaintableMesh::PaintMesh() const {
    if (mesh_) return mesh_;
    if (auto* filter = GetComponent<render::MeshFilter>(); filter && filter->sharedMesh()) return filter->sharedMesh();
    if (auto* skinned = GetComponent<render::SkinnedMeshRenderer>(); skinned && skinned->sharedMesh()) {
        return skinned->BakeMesh();
    }
    return nullptr;
}

}  // namespace hs::paint
