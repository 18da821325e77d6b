/*
 * Checks that a mesh's indices and coordinates can be read without leaving its arrays.
 */
#include "platform/physics/CollisionMesh.h"

#include <cmath>

namespace hs::physics {

// An empty mesh passes: 0 is divisible by 3 and no index remains to check.
bool CollisionMesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (std::int32_t index : triangles)
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return false;
    return true;
}

}  // namespace hs::physics
