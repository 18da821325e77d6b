/*
 * Turns the brush's settings and a hit into a pooled command, hands it to Painter and gives it
 * back to the pool. Both hit methods share BuildCommand and differ only in the location: one
 * point, or a segment.
 */
#include "platform/paint/PaintDecal.h"

#include "platform/paint/CommandPool.h"
#include "platform/paint/Painter.h"

namespace hs::paint {

std::unique_ptr<CommandDecal> PaintDecal::BuildCommand(Vector3 position, Quaternion rotation, bool preview,
                                                       int priority) const {
    std::unique_ptr<CommandDecal> c = CommandPool::Take();
    c->preview = preview;
    c->priority = priority;
    c->SetLocation(position, in3D);
    // Multiplied on the right, so the angle spins the decal about its own forward axis and the
    // direction below does not depend on it.
    Quaternion turned = rotation * Quaternion::Euler(0, 0, angle);
    // Radius 0.1 with scale (1, 2, 1) scales the matrix by (0.1, 0.2, 0.1).
    c->matrix = Matrix4x4::TRS(position, turned, scale * radius);
    c->direction = (rotation * Vector3::forward).normalized();
    c->blend = blendMode;
    c->texture = texture;
    c->shape = shape;
    c->shapeChannel = shapeChannel;
    c->tileTexture = tileTexture;
    c->tileMatrix = tileMatrix;
    c->tileOpacity = tileOpacity;
    c->tileTransition = tileTransition;
    c->color = color;
    c->opacity = opacity;
    c->hardness = hardness;
    c->wrapping = wrapping;
    c->normalFront = CommandDecal::NormalFrontVector(normalFront, normalFade);
    c->normalBack = CommandDecal::NormalBackVector(normalBack, normalFade);
    return c;
}

bool PaintDecal::HandleHitPoint(bool preview, int priority, Vector3 position, Quaternion rotation,
                                PaintableMesh& mesh, PaintableTexture& target) const {
    std::unique_ptr<CommandDecal> c = BuildCommand(position, rotation, preview, priority);
    bool painted = Painter::Submit(*c, mesh, target);
    // The submit has finished painting and the texture records its own copy, so nothing there
    // still needs this command.
    CommandPool::Return(std::move(c));
    return painted;
}

bool PaintDecal::HandleHitLine(bool preview, int priority, Vector3 from, Vector3 to, Quaternion rotation, bool clip,
                               PaintableMesh& mesh, PaintableTexture& target) const {
    std::unique_ptr<CommandDecal> c = BuildCommand(from, rotation, preview, priority);
    // Must come after BuildCommand, which set `from` alone as the location; the matrix was built
    // at `from` too.
    c->SetLocation(from, to, in3D, clip);
    bool painted = Painter::Submit(*c, mesh, target);
    CommandPool::Return(std::move(c));
    return painted;
}

}  // namespace hs::paint
