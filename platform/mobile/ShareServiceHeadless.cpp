/*
 * Records each offer and posts the answer for the next frame, so the callback does not run inside
 * Share.
 */
#include "platform/mobile/ShareServiceHeadless.h"

#include "platform/engine/World.h"

namespace hs::mobile {

void ShareServiceHeadless::Share(const std::string& subject, const std::string& text,
                                 std::function<void(ShareResult)> done) {
    offers_.push_back({subject, text});
    if (!done) return;
    // `result` is copied now, so changing it later does not alter this answer.
    world_.scheduler().PostNextFrame([done = std::move(done), answer = result] { done(answer); });
}

}  // namespace hs::mobile
