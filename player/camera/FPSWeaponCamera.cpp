/*
 * Start launches a coroutine that yields once before reparenting; with no pivot the parent is left
 * alone.
 */
#include "player/camera/FPSWeaponCamera.h"

#include "platform/core/Log.h"

namespace hs {

void FPSWeaponCamera::Start() { StartCoroutine(ParentNextFrame()); }

engine::Coroutine FPSWeaponCamera::ParentNextFrame() {
    co_yield nullptr;
    if (engine::Transform* p = pivot.Get()) transform()->SetParent(p, true);
    Log::Info("Parent Set:");
}

}  // namespace hs
