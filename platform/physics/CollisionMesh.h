#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace hs::physics {

// Triangles for a MeshCollider: local-space vertices, three indices per
// triangle (clockwise seen from the front, as the left-handed frame
// faces), and optionally one texture coordinate per vertex.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> triangles;
    std::vector<Vector2> uv;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Whole triangles whose indices all name a vertex, finite vertices, and
    // uvs either absent or one per vertex.
    bool IsValid() const;
};

}  // namespace hs::physics
