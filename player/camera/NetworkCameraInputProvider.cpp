/*
 * Keeps one set of local camera bindings per World and answers yaw, pitch and aim-ray queries from
 * it. Spawned registers the provider with input authority and binds its player's CameraManager;
 * from then on the rig's camera switches are passed on through localCameraChanged. Despawned,
 * OnDisable and ResetLocalBindings undo this, clearing references before listeners are told, so
 * that a listener which queries the bindings sees the new state.
 */
#include "player/camera/NetworkCameraInputProvider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"
#include "player/camera/CameraManager.h"

namespace hs {

namespace {

struct LocalCameraBindings {
    engine::Ref<NetworkCameraInputProvider> localProvider;
    engine::Ref<CameraManager> localCameraManager;
    engine::Ref<ui::RectTransform> localAimReticle;
    engine::ListenerId switchedListener;
    engine::SceneEvent<camera::Camera*> localCameraChanged;
};

// The state is looked up in the current World at each call, so a reference from here should not be
// kept across a change of World.
LocalCameraBindings& Bindings() { return engine::World::Current().Slot<LocalCameraBindings>(); }

// Fails for a missing or inactive reticle or a position that is not finite; the aim ray then falls
// back to the screen centre.
bool ReticleScreenPoint(Vector3& out) {
    ui::RectTransform* reticle = Bindings().localAimReticle.Get();
    if (!reticle || !reticle->gameObject()->activeInHierarchy()) return false;
    const Vector2 p = reticle->ScreenPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    out = {p.x, p.y, 0};
    return true;
}

class RoomCameraBindings final : public ILocalCameraBindings {
public:
    // The role is applied only if binding succeeded, which takes input authority and a
    // CameraManager among the player's children.
    void BindLocalPlayer(net::NetworkObject* playerObject) const override {
        CameraManager* rig = NetworkCameraInputProvider::BindLocalCameraManager(playerObject);
        PlayerSpawner* spawner = playerObject ? playerObject->gameObject()->GetComponent<PlayerSpawner>() : nullptr;
        if (rig && spawner) rig->ApplyLocalRole(spawner->NetworkedPlayerState());
    }
    void ResetLocalBindings() const override { NetworkCameraInputProvider::ResetLocalBindings(); }
};

}  // namespace

// The object holds no state, so one instance, built on first use, serves every caller.
const ILocalCameraBindings& NetworkCameraInputProvider::RoomBindings() {
    static const RoomCameraBindings bindings;
    return bindings;
}

engine::SceneEvent<camera::Camera*>& NetworkCameraInputProvider::LocalCameraChanged() {
    return Bindings().localCameraChanged;
}

CameraManager* NetworkCameraInputProvider::GetLocalCameraManager() { return Bindings().localCameraManager.Get(); }
NetworkCameraInputProvider* NetworkCameraInputProvider::LocalProvider() { return Bindings().localProvider.Get(); }
ui::RectTransform* NetworkCameraInputProvider::LocalAimReticle() { return Bindings().localAimReticle.Get(); }

CameraManager* NetworkCameraInputProvider::BindLocalCameraManager(net::NetworkObject* playerObject) {
    if (!playerObject || !playerObject->HasInputAuthority()) return nullptr;
    CameraManager* rig = playerObject->gameObject()->GetComponentInChildren<CameraManager>(true);
    if (!rig) {
        Log::Error("Local player has no CameraManager.");
        return nullptr;
    }
    const PlayerSpawner* spawner = playerObject->gameObject()->GetComponent<PlayerSpawner>();
    // The Hider value is only a filler: without a spawner the next line passes null, and no role
    // is applied.
    const PlayerEnsemble role = spawner ? spawner->NetworkedPlayerState() : PlayerEnsemble::Hider;
    BindLocalRig(*rig, spawner ? &role : nullptr);
    return rig;
}

void NetworkCameraInputProvider::BindLocalRig(CameraManager& rig, const PlayerEnsemble* role) {
    LocalCameraBindings& b = Bindings();
    // Must run before switchedListener is overwritten, as the old id is needed to unsubscribe. It
    // also keeps a rig that is bound twice from being listened to twice.
    if (CameraManager* old = b.localCameraManager.Get()) old->onCameraSwitched.RemoveListener(b.switchedListener);
    b.localCameraManager = &rig;
    // The listener captures nothing and finds the bindings when called, so it holds no pointer
    // into the slot.
    b.switchedListener = rig.onCameraSwitched.AddListener(
        [](bool, camera::Camera* cam) { Bindings().localCameraChanged.Invoke(cam); });
    rig.SetAsLocal();
    if (role) rig.ApplyLocalRole(*role);
    // Raised last, when the rig is already local and has its role, so listeners see the finished
    // setup.
    b.localCameraChanged.Invoke(rig.mainLocalCamera.Get());
}

// Unsubscribes before ReleaseLocal, so a camera switch raised during the release is not passed on.
// The null notification goes out even if no rig was bound.
void NetworkCameraInputProvider::ClearLocalCameraManager() {
    LocalCameraBindings& b = Bindings();
    if (CameraManager* rig = b.localCameraManager.Get()) {
        rig->onCameraSwitched.RemoveListener(b.switchedListener);
        rig->ReleaseLocal();
    }
    b.localCameraManager = nullptr;
    b.switchedListener = {};
    b.localCameraChanged.Invoke(nullptr);
}

// Provider and reticle go first; LocalCamera would otherwise still offer the provider's fallback
// camera to listeners told of null.
void NetworkCameraInputProvider::ResetLocalBindings() {
    LocalCameraBindings& b = Bindings();
    b.localProvider = nullptr;
    b.localAimReticle = nullptr;
    ClearLocalCameraManager();
}

void NetworkCameraInputProvider::SetLocalAimReticle(ui::RectTransform* reticle) { Bindings().localAimReticle = reticle; }

// Clears only the reticle that is still registered, so one removed late does not wipe out its
// replacement.
void NetworkCameraInputProvider::ClearLocalAimReticle(ui::RectTransform* reticle) {
    LocalCameraBindings& b = Bindings();
    if (b.localAimReticle.Get() == reticle) b.localAimReticle = nullptr;
}

camera::Camera* NetworkCameraInputProvider::LocalCamera() {
    LocalCameraBindings& b = Bindings();
    if (CameraManager* rig = b.localCameraManager.Get())
        if (camera::Camera* cam = rig->mainLocalCamera.Get()) return cam;
    NetworkCameraInputProvider* provider = b.localProvider.Get();
    return provider ? provider->localCamera.Get() : nullptr;
}

bool NetworkCameraInputProvider::TryGetLocalAngles(float& yaw, float& pitch) {
    yaw = 0;
    pitch = 0;
    camera::Camera* cam = LocalCamera();
    if (!cam) return false;
    const Vector3 euler = cam->transform()->eulerAngles();
    yaw = euler.y;
    // Brings the angle into (-180, 180]: 350 becomes -10, -10 goes through 350 back to -10, and
    // 180 stays as it is.
    pitch = std::fmod(euler.x, 360.0f);
    if (pitch < 0) pitch += 360;
    if (pitch > 180) pitch -= 360;
    return true;
}

bool NetworkCameraInputProvider::TryGetLocalAimRay(Ray& ray) {
    ray = Ray();
    camera::Camera* cam = LocalCamera();
    if (!cam) return false;
    Vector3 screen;
    ray = ReticleScreenPoint(screen) ? cam->ScreenPointToRay(screen) : cam->ViewportPointToRay({0.5f, 0.5f, 0});
    // A ray with zero length direction counts as failure, although `ray` has been written by then.
    return ray.direction().magnitude() > 0;
}

LocalCameraAim NetworkCameraInputProvider::GetLocalCameraAim() {
    LocalCameraAim aim;
    // The result can be ignored because failure leaves both angles at zero.
    TryGetLocalAngles(aim.yaw, aim.pitch);
    Ray ray;
    aim.hasAimRay = TryGetLocalAimRay(ray);
    if (aim.hasAimRay) {
        aim.aimRayOrigin = ray.origin;
        aim.aimRayDirection = ray.direction();
    }
    return aim;
}

void NetworkCameraInputProvider::Spawned() {
    if (!HasInputAuthority()) return;
    // Set before binding, which raises localCameraChanged, so that listeners already find this
    // provider.
    Bindings().localProvider = this;
    BindLocalCameraManager(Object());
}

// Does nothing unless this provider is the registered one, so a remote player's provider cannot
// drop the local bindings, and a second call after OnDisable or Despawned is harmless. The reticle
// stays registered.
void NetworkCameraInputProvider::ClearIfLocal() {
    LocalCameraBindings& b = Bindings();
    if (b.localProvider.Get() != this) return;
    b.localProvider = nullptr;
    ClearLocalCameraManager();
}

void NetworkCameraInputProvider::Despawned(net::NetworkRunner&, bool) { ClearIfLocal(); }
void NetworkCameraInputProvider::OnDisable() { ClearIfLocal(); }

}  // namespace hs
