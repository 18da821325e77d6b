#include "player/FusionLocalPlayerSetup.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"

namespace hs {

// The camera rig and its main camera join with the rig; until then the
// player's first camera hears. The registry hears of the local player from
// the player object itself.
void FusionLocalPlayerSetup::SetUp(bool local) {
    for (const auto& object : localOnlyObjects)
        if (object) object->SetActive(local);
    if (!local) {
        SetUpRemote();
        return;
    }
    if (setUpAsLocal) return;
    setUpAsLocal = true;
    ConfigureLocalAudioListener(GetComponentInChildren<camera::Camera>(true));
    if (PlayerSpawner* spawner = GetComponent<PlayerSpawner>()) spawner->RefreshPresentation();
}

void FusionLocalPlayerSetup::SetUpRemote() {
    if (setUpAsLocal) ReleaseListener();
    setUpAsLocal = false;
    for (media::AudioListener* listener : GetComponentsInChildren<media::AudioListener>(true))
        listener->SetEnabled(false);
}

void FusionLocalPlayerSetup::ConfigureLocalAudioListener(camera::Camera* listeningCamera) {
    engine::GameObject* camera = listeningCamera ? listeningCamera->gameObject() : nullptr;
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
    if (!setUpAsLocal) return;
    ReleaseListener();
    setUpAsLocal = false;
}

}  // namespace hs
