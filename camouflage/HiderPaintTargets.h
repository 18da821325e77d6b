#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"

namespace hs {

class NetworkPosePaintSync;

// The paintable parts of a player object: the pose mesh strokes land on
// and the animated body that shows a copy of its image. Both share one
// uv layout, so the copy is the whole image unchanged.
class HiderPaintTargets {
public:
    static constexpr int TextureSize = 256;

    // A closed tube (by default the height of a standing hider) of
    // around x up quads, uvs over the whole image.
    static std::shared_ptr<render::Mesh> BodyMesh(int around = 24, int up = 16, float height = 0.9f,
                                                  float radius = 0.25f);
    // The set's "PoseMesh" (made when the set has none) made paintable, a
    // paintable "men lp" under the set's "Body", and the sync on `root`.
    static void Build(engine::GameObject& root, engine::GameObject& hiderEnsemble);
    // A dab on the front of the pose mesh at `height`, painted in world
    // space as a brush facing into the body paints it (its direction is
    // the matrix's forward). False when the stroke painted nothing.
    static bool PaintDab(NetworkPosePaintSync& sync, float height, Color color);
};

}  // namespace hs
