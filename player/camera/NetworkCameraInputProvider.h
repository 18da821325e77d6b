#pragma once

#include "foundation/GameTypes.h"
#include "platform/camera/Camera.h"
#include "platform/core/Ray.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/ui/RectTransform.h"
#include "player/LocalCameraAim.h"
#include "rooms/ILocalCameraBindings.h"

namespace hs {

class CameraManager;

// The local player's camera bindings on this peer (World-wide statics): the
// local rig, whose camera gives each input record its yaw, pitch and aim
// ray, and the on-screen aim reticle the ray goes through.
class NetworkCameraInputProvider final : public net::NetworkBehaviour {
public:
    // Template value: the camera used when the local rig has none.
    engine::Ref<camera::Camera> localCamera;

    // What the room flow calls: bind the registered local player's rig and
    // apply its role; drop every binding at runner shutdown.
    static const ILocalCameraBindings& RoomBindings();

    static CameraManager* BindLocalCameraManager(net::NetworkObject* playerObject);
    // The rig part of binding: listen to it, make it local, apply the role
    // when one is given, and tell listeners of its camera.
    static void BindLocalRig(CameraManager& rig, const PlayerEnsemble* role);
    static CameraManager* GetLocalCameraManager();
    static NetworkCameraInputProvider* LocalProvider();
    static void ResetLocalBindings();
    static void SetLocalAimReticle(ui::RectTransform* reticle);
    static void ClearLocalAimReticle(ui::RectTransform* reticle);
    static ui::RectTransform* LocalAimReticle();
    // The local rig's rendering camera, else the local provider's fallback.
    static camera::Camera* LocalCamera();
    // Yaw 0..360 and pitch in (-180, 180], positive looking down; false and
    // zeros without a local camera.
    static bool TryGetLocalAngles(float& yaw, float& pitch);
    // Through the reticle when it is shown, else through the screen centre.
    static bool TryGetLocalAimRay(Ray& ray);
    // Both of the above, as the input record takes them.
    static LocalCameraAim GetLocalCameraAim();
    // Raised with the new local camera when a rig is bound or changes mode,
    // with null when the rig is cleared.
    static engine::SceneEvent<camera::Camera*>& LocalCameraChanged();

protected:
    void Spawned() override;
    void Despawned(net::NetworkRunner& runner, bool hasState) override;
    void OnDisable() override;

private:
    static void ClearLocalCameraManager();
    void ClearIfLocal();
};

}  // namespace hs
