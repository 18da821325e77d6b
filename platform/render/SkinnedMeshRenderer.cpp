/*
 * Bakes the current bone pose into a new mesh by linear blend skinning. It first builds one matrix
 * per usable bone, then moves each vertex by the weighted sum of its bones' matrices, and last
 * copies the other mesh data across. The shared mesh itself is not changed.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace hs::render {

std::shared_ptr<Mesh> SkinnedMeshRenderer::BakeMesh() const {
    auto baked = Mesh::Create(mesh_ ? mesh_->name + " (baked)" : "baked");
    if (!mesh_) return baked;
    const std::vector<Vector3>& source = mesh_->vertexData();
    // Starts from the unposed positions, so a vertex without a usable weight keeps its place.
    std::vector<Vector3> posed = source;
    if (boneWeights.size() == source.size() && !bones.empty()) {
        // Bone space to this renderer's space, once per bone.
        Matrix4x4 toLocal = transform()->worldToLocalMatrix();
        std::vector<Matrix4x4> skin(bones.size(), Matrix4x4::zero);
        std::vector<bool> usable(bones.size(), false);
        for (std::size_t b = 0; b < bones.size(); ++b) {
            if (!bones[b] || b >= bindposes.size()) continue;
            // Applied right to left: mesh space to bone space at bind time, then to the world by
            // the bone's current pose, then into this renderer's space.
            skin[b] = toLocal * bones[b]->localToWorldMatrix() * bindposes[b];
            usable[b] = true;
        }
        for (std::size_t v = 0; v < source.size(); ++v) {
            Vector3 sum;
            bool any = false;
            for (int k = 0; k < 4; ++k) {
                int bone = boneWeights[v].boneIndex[static_cast<std::size_t>(k)];
                float w = boneWeights[v].weight[static_cast<std::size_t>(k)];
                // Skipped weights are not shared out among the rest: with 0.75 on a usable bone
                // and 0.25 on a missing one, the sum is 0.75 times the first bone's position.
                if (w == 0 || bone < 0 || static_cast<std::size_t>(bone) >= bones.size() ||
                    !usable[static_cast<std::size_t>(bone)]) {
                    continue;
                }
                sum += skin[static_cast<std::size_t>(bone)].MultiplyPoint3x4(source[v]) * w;
                any = true;
            }
            if (any) posed[v] = sum;
        }
    }
    baked->SetVertices(std::move(posed));
    baked->SetUVs(mesh_->uvData());
    baked->SetColors(mesh_->colorData());
    // The count is set before the loop below fills the sub-meshes by index.
    baked->SetSubMeshCount(mesh_->subMeshCount());
    const auto& subMeshes = mesh_->subMeshData();
    for (std::size_t s = 0; s < subMeshes.size(); ++s) baked->SetTriangles(subMeshes[s], static_cast<int>(s));
    return baked;
}

}  // namespace hs::render
