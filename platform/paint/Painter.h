#pragma once

#include "platform/paint/CommandDecal.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"

namespace hs::paint {

// Submits decal commands to a paintable mesh and texture.
class Painter {
public:
    // Paints a world-space command at once: converted into the mesh
    // object's local space (as CommandDecal::SpawnCopyLocal does), painted
    // into the texture, recorded, announced through OnAddCommandGlobal and
    // reported as a modification. Both components are activated first.
    // Answers false, changing nothing and announcing nothing, when either
    // component is disabled, the mesh has none, or the command is not
    // paintable (DecalRasterizer::IsPaintable).
    static bool Submit(const CommandDecal& command, PaintableMesh& mesh, PaintableTexture& texture);
    // The same for a command already in the mesh object's local space; a
    // peer that received a local-space stroke paints the very bytes its
    // sender painted, wherever the object stands.
    static bool SubmitLocal(const CommandDecal& localCommand, PaintableMesh& mesh, PaintableTexture& texture);

private:
    static bool Paint(const CommandDecal& announced, const CommandDecal& local, PaintableMesh& mesh,
                      PaintableTexture& texture);
};

}  // namespace hs::paint
