#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/paint/CommandDecal.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace hs::paint {

// A texture that strokes paint into. On activation it makes its current
// image (a render target) from its source texture (or, without one, a
// width x height image of `fill`), keeps that first image for Clear, and
// puts the current image into its renderer's material slot, so the
// painted texture is what the object shows.
class PaintableTexture : public engine::Behaviour {
public:
    static constexpr std::size_t kMaxRecordedCommands = 4096;
    static constexpr std::size_t kMaxStates = 16;

    // Set before activation.
    std::shared_ptr<render::Texture2D> source;
    int width = 512;
    int height = 512;
    Color fill = Color::white;
    int slot = 0;                       // material index on the renderer
    std::string property = "_MainTex";  // texture property in that material

    bool activated() const { return current_ != nullptr; }
    void Activate();
    // The painted image (null before activation) and the preview over it.
    const std::shared_ptr<render::RenderTexture>& Current() const { return current_; }
    const std::shared_ptr<render::RenderTexture>& Preview() const { return preview_; }
    const render::Image& initialImage() const { return initial_; }

    // Back to the first image. Commands and states stay until dropped.
    void Clear();
    // Copies of the non-preview commands painted since the last drop,
    // oldest first (at most kMaxRecordedCommands, the oldest go first).
    const std::deque<CommandDecal>& commands() const { return commands_; }
    void ClearCommands() { commands_.clear(); }
    // Undo states: snapshots of the current image.
    void StoreState();
    bool Undo();
    int stateCount() const { return static_cast<int>(states_.size()); }
    void ClearStates() { states_.clear(); }

    // Tells listeners that the image changed (preview or not).
    void NotifyOnModified(bool preview);
    engine::SceneEvent<bool>& onModified() { return onModified_; }
    int modifiedCount() const { return modifiedCount_; }
    void HidePreview() { preview_.reset(); }

    // Every command added to any paintable texture of the current World,
    // after it was painted.
    static engine::SceneEvent<PaintableTexture*, const CommandDecal*>& OnAddCommandGlobal();

private:
    friend class Painter;
    // The image a command of this kind paints into (the preview starts as
    // a copy of the current image).
    render::Image& TargetFor(bool preview);
    void Record(const CommandDecal& command);

    std::shared_ptr<render::RenderTexture> current_;
    std::shared_ptr<render::RenderTexture> preview_;
    render::Image initial_;
    std::deque<CommandDecal> commands_;
    std::deque<render::Image> states_;
    engine::SceneEvent<bool> onModified_;
    int modifiedCount_ = 0;
};

}  // namespace hs::paint
