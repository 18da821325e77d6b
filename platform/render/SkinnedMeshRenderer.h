#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace hs::render {

// Up to four bones per vertex; the weights are used as given (they should
// add up to 1).
struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
};

// A mesh deformed by bones. BakeMesh writes the current pose, in this
// renderer's local space, into a new mesh of its own.
class SkinnedMeshRenderer final : public Renderer {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    // One per vertex of the shared mesh, or none (the mesh as it stands).
    std::vector<BoneWeight> boneWeights;
    // The bones and, per bone, the inverse of its local-to-mesh pose at bind time.
    std::vector<engine::Ref<engine::Transform>> bones;
    std::vector<Matrix4x4> bindposes;

    // A readable copy of the posed mesh (uvs, colours and sub-meshes kept).
    // A bone index out of range or a missing bone leaves that weight out.
    // The bake runs on the device, so the shared mesh need not be readable.
    std::shared_ptr<Mesh> BakeMesh() const;

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace hs::render
