/*
 * Lends out temporary render targets from a pool and remembers which target is active, all in one
 * slot of the current World. GetTemporary moves a target from the free list to the in-use list, or
 * creates one when nothing matches, and ReleaseTemporary moves it back. Both lists hold a
 * shared_ptr, so a released target stays alive for reuse.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "platform/engine/World.h"

namespace hs::render {

namespace {
struct RenderTargets {
    // Not owned: whoever sets a target active must keep it alive for as long as it stays active.
    RenderTexture* active = nullptr;
    std::vector<std::shared_ptr<RenderTexture>> free;
    std::vector<std::shared_ptr<RenderTexture>> inUse;
};

RenderTargets& Targets() { return engine::World::Current().Slot<RenderTargets>(); }
}  // namespace

RenderTexture* RenderTexture::active() { return Targets().active; }

void RenderTexture::SetActive(RenderTexture* target) { Targets().active = target; }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                                           TextureFormat format) {
    RenderTargets& t = Targets();
    auto match = std::find_if(t.free.begin(), t.free.end(), [&](const auto& rt) {
        return rt->width() == width && rt->height() == height && rt->depth() == depthBits && rt->format() == format;
    });
    std::shared_ptr<RenderTexture> target;
    if (match != t.free.end()) {
        target = *match;
        t.free.erase(match);
        // A pooled target still holds its last user's texels.
        target->image().Fill(Color::clear);
    } else {
        target = Create(width, height, depthBits, format);
    }
    t.inUse.push_back(target);
    return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    RenderTargets& t = Targets();
    auto it = std::find(t.inUse.begin(), t.inUse.end(), target);
    if (it == t.inUse.end()) return;  // not a temporary, or released twice
    // A pooled target may go to another user next, so it must not remain the source of ReadPixels.
    if (t.active == target.get()) t.active = nullptr;
    t.inUse.erase(it);
    t.free.push_back(target);
}

int RenderTexture::TemporaryCountInUse() { return static_cast<int>(Targets().inUse.size()); }

}  // namespace hs::render
