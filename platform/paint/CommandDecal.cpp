/*
 * Fills in decal commands and moves them between spaces. Each SetLocation overload writes all four
 * corners, whatever the shape, so Transform can move them without checking which are in use.
 * SpawnCopyLocal chains SpawnCopy and Transform, leaving the source command as it was.
 */
#include "platform/paint/CommandDecal.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/paint/CommandPool.h"

namespace hs::paint {

// Weight reaches 1 at e = 1 - front and 0 a fade earlier: front 0.5, fade 0.1 gives (10, -4), so 0
// at 0.4 and 1 at 0.5.
Vector2 CommandDecal::NormalFrontVector(float front, float fade) {
    float f = std::max(fade, 0.0001f);
    return {1.0f / f, (front - 1.0f) / f + 1.0f};
}

// Weight is 1 up to e = back and 0 from back + fade: 0.5 and 0.1 give (-10, 6).
Vector2 CommandDecal::NormalBackVector(float back, float fade) {
    float f = std::max(fade, 0.0001f);
    return {-1.0f / f, back / f + 1.0f};
}

void CommandDecal::SetLocation(Vector3 point, bool in3D_) {
    extrusions = Extrusions::Point;
    position = endPosition = position2 = endPosition2 = point;
    in3D = in3D_;
    clip = false;
}

void CommandDecal::SetLocation(Vector3 start, Vector3 end, bool in3D_, bool clip_) {
    extrusions = Extrusions::Line;
    position = position2 = start;
    endPosition = endPosition2 = end;
    in3D = in3D_;
    clip = clip_;
}

void CommandDecal::SetLocation(Vector3 start, Vector3 end, Vector3 start2, Vector3 end2, bool in3D_, bool clip_) {
    extrusions = Extrusions::Quad;
    position = start;
    endPosition = end;
    position2 = start2;
    endPosition2 = end2;
    in3D = in3D_;
    clip = clip_;
}

void CommandDecal::Transform(const Matrix4x4& m, Quaternion rotation) {
    position = m.MultiplyPoint3x4(position);
    endPosition = m.MultiplyPoint3x4(endPosition);
    position2 = m.MultiplyPoint3x4(position2);
    endPosition2 = m.MultiplyPoint3x4(endPosition2);
    // The old matrix yields old-space points, so m goes on the left to act after it.
    matrix = m * matrix;
    // The tile matrix reads positions of the old space.
    tileMatrix = tileMatrix * m.inverse();
    direction = rotation * direction;
}

std::unique_ptr<CommandDecal> CommandDecal::SpawnCopy() const {
    std::unique_ptr<CommandDecal> copy = CommandPool::Take();
    *copy = *this;
    return copy;
}

std::unique_ptr<CommandDecal> CommandDecal::SpawnCopyLocal(const engine::Transform& space) const {
    std::unique_ptr<CommandDecal> copy = SpawnCopy();
    copy->Transform(space.worldToLocalMatrix(), Quaternion::Inverse(space.rotation()));
    return copy;
}

}  // namespace hs::paint
