/*
 * Switches a player copy between its local and its remote form, at spawn and on a change of
 * authority, both through SetUp. The local path binds the camera rig first and then gives the
 * hearing to that rig's camera; the remote path switches the copy's own listeners off and releases
 * the rig. setUpAsLocal records the active form, so scene listeners are handed back only after a
 * local set-up took them.
 */
#include "player/FusionLocalPlayerSetup.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"

namespace hs {

void FusionLocalPlayerSetup::SetUp(bool local) {
    for (const auto& object : localOnlyObjects)
        if (object) object->SetActive(local);
    CameraManager* found = GetComponentInChildren<CameraManager>(true);
    if (!local) {
        SetUpRemote(found);
        return;
    }
    // A second pass would clear the list of silenced listeners and, finding them already disabled,
    // would not list them again, so they could not be restored.
    if (setUpAsLocal) return;
    setUpAsLocal = true;
    CameraManager* bound = NetworkCameraInputProvider::BindLocalCameraManager(Object());
    ConfigureLocalAudioListener(bound ? bound : found);
    if (PlayerSpawner* spawner = GetComponent<PlayerSpawner>()) spawner->RefreshPresentation();
    // The registry hears of its local player from the player object itself.
}

void FusionLocalPlayerSetup::SetUpRemote(CameraManager* cameraManager) {
    if (setUpAsLocal) ReleaseListener();
    setUpAsLocal = false;
    for (media::AudioListener* listener : GetComponentsInChildren<media::AudioListener>(true))
        listener->SetEnabled(false);
    if (cameraManager) cameraManager->ReleaseLocal();
}

void FusionLocalPlayerSetup::ConfigureLocalAudioListener(CameraManager* cameraManager) {
    camera::Camera* listening =
        cameraManager ? cameraManager->mainLocalCamera.Get() : GetComponentInChildren<camera::Camera>(true);
    engine::GameObject* camera = listening ? listening->gameObject() : nullptr;
    // Leaves before any listener is touched, so the scene keeps the ones it had.
    if (camera == nullptr) {
        Log::Warning("FusionLocalPlayerSetup on " + name() + " could not find a local camera for 3D audio.");
        return;
    }
    media::AudioListener* listener = camera->GetComponent<media::AudioListener>();
    if (listener == nullptr) listener = camera->AddComponent<media::AudioListener>();
    localAudioListener = listener;
    disabledExternalAudioListeners.clear();
    for (media::AudioListener* other : world().FindObjectsOfType<media::AudioListener>(true)) {
        if (other == listener) continue;
        if (other->transform()->IsChildOf(transform())) {
            other->SetEnabled(false);
        } else if (other->enabled()) {
            // Only listeners found enabled are remembered, so a release does not turn on one that
            // was off before.
            other->SetEnabled(false);
            disabledExternalAudioListeners.emplace_back(other);
        }
    }
    listener->SetEnabled(true);
}

void FusionLocalPlayerSetup::ReleaseListener() {
    if (media::AudioListener* own = localAudioListener.Get()) own->SetEnabled(false);
    for (const auto& listener : disabledExternalAudioListeners)
        if (listener) listener->SetEnabled(true);
    disabledExternalAudioListeners.clear();
}

void FusionLocalPlayerSetup::Despawned(net::NetworkRunner&, bool) {
    // Without this release, the listeners outside the player would stay silenced after it is gone.
    if (!setUpAsLocal) return;
    ReleaseListener();
    setUpAsLocal = false;
    if (CameraManager* rig = GetComponentInChildren<CameraManager>(true)) rig->ReleaseLocal();
}

}  // namespace hs
