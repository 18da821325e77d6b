/*
 * Ties a drag panel to one camera rig at a time. Binding leaves the previous rig, hands the new
 * one to the panel at once and again on each camera switch.
 */
#include "player/camera/CameraDragPanelLocalPlayerBinder.h"

#include "player/camera/CameraDragPanel.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"

namespace hs {

void CameraDragPanelLocalPlayerBinder::Bind(net::NetworkObject* playerObject) {
    Bind(NetworkCameraInputProvider::BindLocalCameraManager(playerObject));
}

void CameraDragPanelLocalPlayerBinder::Unbind() {
    if (CameraManager* old = boundCameraManager.Get()) old->onCameraSwitched.RemoveListener(switchedListener);
    boundCameraManager = nullptr;
    switchedListener = {};
}

void CameraDragPanelLocalPlayerBinder::Bind(CameraManager* rig) {
    Unbind();
    if (!cameraDragPanel) cameraDragPanel = GetComponent<CameraDragPanel>();
    boundCameraManager = rig;
    CameraDragPanel* panel = cameraDragPanel.Get();
    // A null rig still ends the previous binding. Without a panel the rig is remembered but not
    // listened to.
    if (!rig || !panel) return;
    panel->ApplyRig(*rig);
    engine::Ref<CameraDragPanelLocalPlayerBinder> self(this);
    switchedListener = rig->onCameraSwitched.AddListener([self](bool, camera::Camera*) {
        CameraDragPanelLocalPlayerBinder* binder = self.Get();
        if (!binder) return;
        // Panel and rig are looked up at the time of the event, so either may have gone since
        // binding.
        CameraDragPanel* p = binder->cameraDragPanel.Get();
        CameraManager* r = binder->boundCameraManager.Get();
        if (p && r) p->ApplyRig(*r);
    });
}

void CameraDragPanelLocalPlayerBinder::OnDestroy() { Unbind(); }

}  // namespace hs
