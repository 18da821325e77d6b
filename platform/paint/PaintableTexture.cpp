/*
 * Keeps the painted image together with what takes it back: the first image and the undo
 * snapshots. Activate has to come first, since Clear, StoreState and Undo do nothing without a
 * current image and TargetFor relies on there being one. For each command Painter then draws into
 * the image from TargetFor, records it unless it is a preview, and notifies.
 */
#include "platform/paint/PaintableTexture.h"

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"
#include "platform/render/Renderer.h"

namespace hs::paint {

namespace {
// Held in a slot of the World, so listeners belong to one World and not to the whole process.
struct GlobalPaintEvents {
    engine::SceneEvent<PaintableTexture*, const CommandDecal*> commandAdded;
};
}  // namespace

engine::SceneEvent<PaintableTexture*, const CommandDecal*>& PaintableTexture::OnAddCommandGlobal() {
    return engine::World::Current().Slot<GlobalPaintEvents>().commandAdded;
}

void PaintableTexture::Activate() {
    // Painter calls this before every paint, so a repeat must keep the image already painted.
    if (current_) return;
    if (source) {
        current_ = render::RenderTexture::Create(source->width(), source->height(), 0, source->format());
        current_->wrapModeU = source->wrapModeU;
        current_->wrapModeV = source->wrapModeV;
        current_->filterMode = source->filterMode;
        render::Graphics::CopyTexture(*source, *current_);
    } else {
        current_ = render::RenderTexture::Create(width, height);
        current_->image().Fill(fill);
    }
    current_->name = (source ? source->name : name()) + " (paint)";
    // Copied after the fill or copy above and before any stroke, so Clear returns to exactly this.
    initial_ = current_->image();
    if (auto* renderer = GetComponent<render::Renderer>()) {
        const auto& materials = renderer->materials();
        // The sign is tested before the cast, which would turn a negative slot into a huge index.
        if (slot >= 0 && static_cast<std::size_t>(slot) < materials.size() && materials[static_cast<std::size_t>(slot)]) {
            materials[static_cast<std::size_t>(slot)]->SetTexture(property, current_);
        }
    }
}

void PaintableTexture::Clear() {
    if (!current_) return;
    current_->image() = initial_;
    preview_.reset();
}

void PaintableTexture::StoreState() {
    if (!current_) return;
    states_.push_back(current_->image());
    // A 17th snapshot drops the oldest, so at most 16 undos are possible.
    if (states_.size() > kMaxStates) states_.pop_front();
}

bool PaintableTexture::Undo() {
    if (!current_ || states_.empty()) return false;
    current_->image() = std::move(states_.back());
    states_.pop_back();
    return true;
}

void PaintableTexture::NotifyOnModified(bool preview) {
    ++modifiedCount_;
    onModified_.Invoke(preview);
}

render::Image& PaintableTexture::TargetFor(bool preview) {
    if (!preview) return current_->image();
    // Made anew from the current image each time, so one preview never builds on the last.
    preview_ = render::RenderTexture::Create(current_->width(), current_->height(), 0, current_->format());
    preview_->image() = current_->image();
    return preview_->image();
}

void PaintableTexture::Record(const CommandDecal& command) {
    commands_.push_back(command);
    if (commands_.size() > kMaxRecordedCommands) commands_.pop_front();
}

}  // namespace hs::paint
