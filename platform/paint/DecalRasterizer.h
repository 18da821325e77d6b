#pragma once

#include "platform/paint/CommandDecal.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

namespace hs::paint {

// Paints decal commands into an image on the CPU, through a mesh's first
// uv set. Texels are visited triangle by triangle in index order, each
// texel centre at most once per triangle (a shared edge belongs to one
// side), so the same command on the same mesh and image gives the same
// bytes every time.
class DecalRasterizer {
public:
    // Limits past which a command paints nothing: its box may be at most
    // this long on any axis, and no point may lie farther from the origin.
    static constexpr float kMaxDecalExtent = 1000.0f;
    static constexpr float kMaxCoordinate = 100000.0f;

    // Finite fields, known enum values, a usable matrix, sizes within the
    // limits.
    static bool IsPaintable(const CommandDecal& command);

    // `command` is in the mesh's local space. `original` is the image the
    // texture started from (ReplaceOriginal reads it; same size as target).
    // Answers false, painting nothing, for a command that is not paintable
    // or a mesh without one uv per vertex.
    static bool Paint(const CommandDecal& command, const render::Mesh& mesh, render::Image& target,
                      const render::Image& original);
};

}  // namespace hs::paint
