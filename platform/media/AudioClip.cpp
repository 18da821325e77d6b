/*
 * Keeps audio clips by name in a table that belongs to one World.
 */
#include "platform/media/AudioClip.h"

#include <cmath>

#include "platform/engine/World.h"

namespace hs::media {

AudioClip::AudioClip(std::string name, float lengthSeconds)
    : name_(std::move(name)), length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0.0f) {}

AudioClipTable& AudioClipTable::Of(engine::World& world) { return world.Slot<AudioClipTable>(); }

AudioClipPtr AudioClipTable::Add(std::string name, float lengthSeconds) {
    auto clip = std::make_shared<const AudioClip>(name, lengthSeconds);
    // The name was copied into the clip above, so it can be moved here. Sources holding a replaced
    // clip keep it alive through their shared pointer.
    clips_.insert_or_assign(std::move(name), clip);
    return clip;
}

AudioClipPtr AudioClipTable::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

}  // namespace hs::media
