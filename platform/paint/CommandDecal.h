#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/paint/BlendMode.h"

namespace hs::engine {
class Transform;
}
namespace hs::render {
class Texture;
}

namespace hs::paint {

// Shape of a stroke: one stamp, a stamp swept along a segment, or swept
// over a quad. The numbers travel in stroke records.
enum class Extrusions : int { Point = 0, Line = 1, Quad = 2 };

// One decal paint command: everything a paintable texture needs to paint it.
//
// The decal sits in a box: its matrix maps decal space, where the box is
// -1..1 on every axis, to the command's space (world space when submitted).
// The stamp is centred on the nearest point of the location (a point, the
// segment Position..EndPosition, or the quad Position, EndPosition,
// EndPosition2, Position2); a texel paints when its surface point, in decal
// space relative to that centre, lies inside the box (x and y only when not
// In3D). Without a shape texture the stamp is a disc of radius 1.
class CommandDecal {
public:
    bool preview = false;
    int priority = 0;

    // Location.
    Extrusions extrusions = Extrusions::Point;
    bool in3D = true;
    bool clip = false;  // lines and quads: no caps beyond their ends
    Vector3 position;
    Vector3 endPosition;
    Vector3 position2;
    Vector3 endPosition2;

    Matrix4x4 matrix = Matrix4x4::identity;
    // The way the decal projects (towards the surface), unit length or zero.
    Vector3 direction{0, 0, 1};

    // Material.
    BlendMode blend;
    std::shared_ptr<render::Texture> texture;  // colour stamp, multiplies the colour
    std::shared_ptr<render::Texture> shape;    // strength stamp, read from shapeChannel
    int shapeChannel = 3;
    std::shared_ptr<render::Texture> tileTexture;
    Matrix4x4 tileMatrix = Matrix4x4::identity;  // command space to tile uv
    float tileOpacity = 0;
    float tileTransition = 0;  // carried; no transition is drawn
    Color color = Color::white;
    float opacity = 1;
    float hardness = 1;
    float wrapping = 0;  // carried; strokes do not cross uv seams here
    // Normal range vectors (scale, offset): a surface facing the decal by
    // e = dot(n, -direction) >= 0 paints with weight clamp01(e * front.x +
    // front.y); one facing away by e = -dot(n, -direction) with clamp01(e *
    // back.x + back.y).
    Vector2 normalFront{100, 1};
    Vector2 normalBack{-100, 1};
    // Masks are kept and cleared for callers that set them; none is applied.
    std::shared_ptr<render::Texture> mask;
    std::shared_ptr<render::Texture> depthMask;

    // The vectors from the brush settings: front 0..2 (1 paints every
    // surface that faces the decal), back 0..2 (0 paints none that faces
    // away), fade the width of the edge (at least 0.0001).
    static Vector2 NormalFrontVector(float front, float fade);
    static Vector2 NormalBackVector(float back, float fade);

    void SetLocation(Vector3 point, bool in3D = true);
    void SetLocation(Vector3 start, Vector3 end, bool in3D, bool clip);
    void SetLocation(Vector3 start, Vector3 end, Vector3 start2, Vector3 end2, bool in3D, bool clip);

    // Into another space: positions and both matrices by `matrix`, the
    // direction by `rotation`.
    void Transform(const Matrix4x4& matrix, Quaternion rotation);
    // A copy from the pool in the local space of `space` (positions by its
    // world-to-local matrix, the direction by its inverse rotation).
    std::unique_ptr<CommandDecal> SpawnCopyLocal(const engine::Transform& space) const;
    // A copy from the pool, unchanged.
    std::unique_ptr<CommandDecal> SpawnCopy() const;

    // Back to the defaults above (what the pool hands out).
    void Reset() { *this = CommandDecal(); }
};

}  // namespace hs::paint
