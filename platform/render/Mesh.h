#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/core/Exception.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/physics/CollisionMesh.h"

namespace hs::render {

// A CPU-side mesh: vertices, first uv set, vertex colours and index lists
// per sub-mesh (three indices a triangle). Meshes are shared through
// shared_ptr. A mesh imported without read access (isReadable false) throws
// MeshNotReadableException from every accessor of its data; renderers and
// the painter still use it.
class Mesh {
public:
    std::string name;

    static std::shared_ptr<Mesh> Create(std::string name = {}) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = std::move(name);
        return mesh;
    }

    bool isReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const;
    const std::vector<Vector2>& uv() const;
    const std::vector<Color>& colors() const;
    void SetVertices(std::vector<Vector3> vertices);
    void SetUVs(std::vector<Vector2> uv);
    void SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // An index outside 0..subMeshCount-1 throws ArgumentOutOfRangeException.
    const std::vector<std::int32_t>& GetTriangles(int subMesh) const;
    // Indices must name vertices and come in threes (ArgumentException);
    // the bounds follow.
    void SetTriangles(std::vector<std::int32_t> triangles, int subMesh);
    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<std::int32_t> triangles() const;

    // Local-space box of the vertices, kept up to date by SetVertices.
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();

    // The device side: renderers, the painter and bakes read these whether
    // or not the CPU may.
    const std::vector<Vector3>& vertexData() const { return vertices_; }
    const std::vector<Vector2>& uvData() const { return uv_; }
    const std::vector<Color>& colorData() const { return colors_; }
    const std::vector<std::vector<std::int32_t>>& subMeshData() const { return subMeshes_; }

    std::shared_ptr<Mesh> Clone() const { return std::make_shared<Mesh>(*this); }
    // The triangles for a MeshCollider, with the uvs when there is one per vertex.
    std::shared_ptr<physics::CollisionMesh> ToCollisionMesh() const;

private:
    void CheckReadable() const;

    bool readable_ = true;
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::int32_t>> subMeshes_;
    Bounds bounds_;
};

class MeshNotReadableException : public InvalidOperationException {
public:
    explicit MeshNotReadableException(const std::string& name);
    std::string TypeName() const override { return "MeshNotReadableException"; }
};

}  // namespace hs::render
