/*
 * Polls the space key each frame and, when it goes down, plays the clip at the source's position,
 * or logs an error if either is unset.
 */
#include "foundation/testsound.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/media/AudioSource.h"

namespace hs {

void testsound::Update() {
    if (!world().input().GetKeyDown(engine::KeyCode::Space)) return;
    if (!clip || !source) {
        Log::Error("testsound on " + name() + " needs a clip and a source object.");
        return;
    }
    media::AudioSource::PlayClipAtPoint(clip, source->position());
}

}  // namespace hs
