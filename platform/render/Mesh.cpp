/*
 * Holds vertex data and one triangle list per sub-mesh, checks the indices as they come in and
 * derives the bounds from the vertices. The checked getters throw on an unreadable mesh, while the
 * setters work on it all the same. Set vertices before triangles, since SetTriangles tests each
 * index against the current vertex count.
 */
#include "platform/render/Mesh.h"

#include <cmath>

namespace hs::render {

MeshNotReadableException::MeshNotReadableException(const std::string& name)
    : InvalidOperationException("Not allowed to access the data of mesh '" + name + "': it is not readable.") {}

void Mesh::CheckReadable() const {
    if (!readable_) throw MeshNotReadableException(name);
}

const std::vector<Vector3>& Mesh::vertices() const {
    CheckReadable();
    return vertices_;
}

const std::vector<Vector2>& Mesh::uv() const {
    CheckReadable();
    return uv_;
}

const std::vector<Color>& Mesh::colors() const {
    CheckReadable();
    return colors_;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
}

void Mesh::SetUVs(std::vector<Vector2> uv) { uv_ = std::move(uv); }
void Mesh::SetColors(std::vector<Color> colors) { colors_ = std::move(colors); }

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw ArgumentOutOfRangeException("count");
    // Growing adds empty sub-meshes; shrinking drops the last ones with their triangles.
    subMeshes_.resize(static_cast<std::size_t>(count));
}

const std::vector<std::int32_t>& Mesh::GetTriangles(int subMesh) const {
    CheckReadable();
    if (subMesh < 0 || subMesh >= subMeshCount()) throw ArgumentOutOfRangeException("subMesh");
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<std::int32_t> triangles, int subMesh) {
    if (subMesh < 0) throw ArgumentOutOfRangeException("subMesh");
    if (triangles.size() % 3 != 0) throw ArgumentException("Triangle indices must come in threes.", "triangles");
    // The checks come before any change, so a throw leaves the mesh as it was. With 4 vertices,
    // index 4 throws.
    for (std::int32_t i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            throw ArgumentException("Triangle index " + std::to_string(i) + " names no vertex.", "triangles");
        }
    }
    // Setting sub-mesh 2 on a mesh that has none also makes 0 and 1, both empty.
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
}

std::vector<std::int32_t> Mesh::triangles() const {
    CheckReadable();
    std::vector<std::int32_t> all;
    // Lists join without offsets because all sub-meshes index the same vertices.
    for (const auto& sub : subMeshes_) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the box tight: x values 5 and 7 give 5..7, not 0..7.
    Vector3 lo = vertices_.front();
    Vector3 hi = lo;
    for (const Vector3& v : vertices_) {
        // fmin and fmax prefer a number over NaN, so a NaN coordinate does not spread into the box
        // unless that axis is NaN in every vertex.
        lo = Vector3(std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z));
        hi = Vector3(std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z));
    }
    bounds_.SetMinMax(lo, hi);
}

std::shared_ptr<physics::CollisionMesh> Mesh::ToCollisionMesh() const {
    CheckReadable();
    auto out = std::make_shared<physics::CollisionMesh>();
    out->vertices = vertices_;
    out->triangles = triangles();
    if (uv_.size() == vertices_.size()) out->uv = uv_;
    return out;
}

}  // namespace hs::render
