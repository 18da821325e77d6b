#pragma once

#include <vector>

#include "platform/camera/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/media/AudioSource.h"
#include "platform/net/NetworkBehaviour.h"

namespace hs {

class CameraManager;

// Adapts a player copy to being the local player or a remote one: objects
// only the local player needs, and the one audio listener of the peer (the
// local player's camera). It follows the copy's input authority, so a
// player object reclaimed by a returning player becomes local on its peer.
class FusionLocalPlayerSetup final : public net::NetworkBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> localOnlyObjects;
    engine::Ref<media::AudioListener> localAudioListener;
    std::vector<engine::Ref<media::AudioListener>> disabledExternalAudioListeners;

    // Makes the listener of the rig's main local camera (without a rig,
    // the first camera under this object) the only enabled one, adding it
    // when missing and remembering the others it switched off.
    void ConfigureLocalAudioListener(CameraManager* cameraManager);
    bool IsSetUpAsLocal() const { return setUpAsLocal; }

protected:
    void Spawned() override { SetUp(HasInputAuthority()); }
    void InputAuthorityGained() override { SetUp(true); }
    void InputAuthorityLost() override { SetUp(false); }
    void Despawned(net::NetworkRunner& runner, bool hasState) override;

private:
    void SetUp(bool local);
    void SetUpRemote(CameraManager* cameraManager);
    // Gives the scene back the listeners the local set-up switched off.
    void ReleaseListener();

    bool setUpAsLocal = false;
};

}  // namespace hs
