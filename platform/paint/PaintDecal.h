#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/paint/BlendMode.h"
#include "platform/paint/CommandDecal.h"

namespace hs::render {
class Texture;
}

namespace hs::paint {

class PaintableMesh;
class PaintableTexture;

// The decal brush: what a stroke looks like. Hit painters hand it where a
// pointer met a surface; it builds the command and submits it.
class PaintDecal : public engine::Behaviour {
public:
    BlendMode blendMode;
    Color color = Color::white;
    float opacity = 1;
    float hardness = 1;
    float wrapping = 1;
    float radius = 0.1f;
    Vector3 scale{1, 1, 1};  // the box is radius x scale on each axis
    float angle = 0;         // degrees about the decal's forward axis
    bool in3D = true;
    std::shared_ptr<render::Texture> texture;
    std::shared_ptr<render::Texture> shape;
    int shapeChannel = 3;
    std::shared_ptr<render::Texture> tileTexture;
    Matrix4x4 tileMatrix = Matrix4x4::identity;
    float tileOpacity = 0;
    float tileTransition = 4;
    float normalFront = 1;
    float normalBack = 0;
    float normalFade = 0.01f;

    // A command from the pool for a stamp at `position` facing along
    // `rotation`'s forward axis (towards the surface).
    std::unique_ptr<CommandDecal> BuildCommand(Vector3 position, Quaternion rotation, bool preview = false,
                                               int priority = 0) const;
    // Builds, submits to the target, pools; true when it painted.
    bool HandleHitPoint(bool preview, int priority, Vector3 position, Quaternion rotation, PaintableMesh& mesh,
                        PaintableTexture& texture) const;
    // A stamp swept from one hit to the next.
    bool HandleHitLine(bool preview, int priority, Vector3 from, Vector3 to, Quaternion rotation, bool clip,
                       PaintableMesh& mesh, PaintableTexture& texture) const;
};

}  // namespace hs::paint
