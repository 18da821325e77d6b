#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkObject.h"

namespace hs {

class CameraDragPanel;
class CameraManager;

// Keeps the drag panel on its object on the local player's rig: the rig's
// components and mode are handed over at binding and on every mode change.
class CameraDragPanelLocalPlayerBinder final : public engine::Behaviour {
public:
    engine::Ref<CameraDragPanel> cameraDragPanel;

    void Bind(net::NetworkObject* playerObject);
    void Bind(CameraManager* rig);
    CameraManager* BoundCameraManager() const { return boundCameraManager.Get(); }

protected:
    void OnDestroy() override;

private:
    void Unbind();

    engine::Ref<CameraManager> boundCameraManager;
    engine::ListenerId switchedListener;
};

}  // namespace hs
