/*
 * Holds each command in two spaces: the local form is painted, the world form is recorded and
 * announced. Submit derives the local form and SubmitLocal the world form, each as a copy that
 * goes back to the pool once the shared Paint returns.
 */
#include "platform/paint/Painter.h"

#include "platform/engine/Transform.h"
#include "platform/paint/CommandPool.h"
#include "platform/paint/DecalRasterizer.h"

namespace hs::paint {

bool Painter::Submit(const CommandDecal& command, PaintableMesh& mesh, PaintableTexture& texture) {
    if (!DecalRasterizer::IsPaintable(command)) return false;
    std::unique_ptr<CommandDecal> local = command.SpawnCopyLocal(*mesh.transform());
    bool painted = Paint(command, *local, mesh, texture);
    CommandPool::Return(std::move(local));
    return painted;
}

bool Painter::SubmitLocal(const CommandDecal& localCommand, PaintableMesh& mesh, PaintableTexture& texture) {
    if (!DecalRasterizer::IsPaintable(localCommand)) return false;
    std::unique_ptr<CommandDecal> world = localCommand.SpawnCopy();
    world->Transform(mesh.transform()->localToWorldMatrix(), mesh.transform()->rotation());
    bool painted = Paint(*world, localCommand, mesh, texture);
    CommandPool::Return(std::move(world));
    return painted;
}

bool Painter::Paint(const CommandDecal& announced, const CommandDecal& local, PaintableMesh& mesh,
                    PaintableTexture& texture) {
    if (!mesh.enabled() || !texture.enabled()) return false;
    // A command may be fine in one space and overflow in the other.
    if (!DecalRasterizer::IsPaintable(local) || !DecalRasterizer::IsPaintable(announced)) return false;
    std::shared_ptr<const render::Mesh> surface = mesh.PaintMesh();
    // Tested before activation, so a mesh without one uv per vertex leaves both components
    // untouched.
    if (!surface || surface->uvData().size() != surface->vertexData().size()) return false;
    mesh.Activate();
    texture.Activate();
    // Needs the texture activated first, as the target is the current image or a copy of it.
    render::Image& target = texture.TargetFor(local.preview);
    if (!DecalRasterizer::Paint(local, *surface, target, texture.initialImage())) return false;
    // Recorded before the events go out, so listeners already find the command in the texture's
    // list; previews are announced but not recorded.
    if (!local.preview) texture.Record(announced);
    PaintableTexture::OnAddCommandGlobal().Invoke(&texture, &announced);
    texture.NotifyOnModified(local.preview);
    return true;
}

}  // namespace hs::paint
