/*
 * Keeps the screen painter's camera equal to the local player's active one. A coroutine begun at
 * start compares the two each time it resumes and writes when they differ, while
 * SetCameraForCwHitScreen makes the same copy on demand. Both reach the player through Gameplay(),
 * which searches the scene while its reference is empty and keeps the first match.
 */
#include "camouflage/PaintingManager.h"

#include "match/GameplayManager.h"
#include "platform/camera/Camera.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"

namespace hs {

namespace {

camera::Camera* LocalPlayerCamera(GameplayManager* gameplay) {
    PlayerSpawner* me = gameplay ? gameplay->GetMyPlayer() : nullptr;
    CameraManager* rig = me ? me->cameraManager.Get() : nullptr;
    return rig ? rig->GetActive() : nullptr;
}

}  // namespace

GameplayManager* PaintingManager::Gameplay() {
    if (!gameplayManager) {
        for (GameplayManager* found : world().FindObjectsOfType<GameplayManager>(true)) {
            gameplayManager = found;
            break;
        }
    }
    return gameplayManager.Get();
}

void PaintingManager::SetCameraForCwHitScreen() {
    paint::HitScreen* painter = cwHitScreen.Get();
    if (!painter) return;
    if (camera::Camera* camera = LocalPlayerCamera(Gameplay())) painter->camera = camera;
}

void PaintingManager::Start() { StartCoroutine(FollowLocalPlayerCamera()); }

engine::Coroutine PaintingManager::FollowLocalPlayerCamera() {
    for (;;) {
        paint::HitScreen* painter = cwHitScreen.Get();
        camera::Camera* camera = LocalPlayerCamera(Gameplay());
        // While the player, its rig or its active camera is missing, the painter keeps the camera
        // it had.
        if (painter && camera && painter->camera.Get() != camera) painter->camera = camera;
        co_yield nullptr;
    }
}

}  // namespace hs
