/*
 * Creates the name plates under one canvas and keeps them pointed at the local player's camera.
 * The first canvas to wake registers itself in a slot of its World and listens for camera changes;
 * a change passes the current camera to the plates in the list and drops entries whose plate is
 * gone. CreateNameUI gives a new plate its camera straight away, so it need not wait for a change.
 */
#include "player/PlayerNamesScreenCanvas.h"

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"

namespace hs {

namespace {

struct NamesCanvasInstance {
    engine::Ref<PlayerNamesScreenCanvas> instance;
};

}  // namespace

// Gives null when there is no current World or no live canvas registered in it.
PlayerNamesScreenCanvas* PlayerNamesScreenCanvas::Instance() {
    engine::World* world = engine::World::TryCurrent();
    auto* slot = world ? world->TryGetSlot<NamesCanvasInstance>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

void PlayerNamesScreenCanvas::Awake() {
    NamesCanvasInstance& slot = world().Slot<NamesCanvasInstance>();
    if (slot.instance && slot.instance.Get() != this) {
        world().Destroy(gameObject());
        return;
    }
    slot.instance = this;
    // Stays false on a duplicate, so its OnDestroy leaves the first canvas's listener and slot
    // alone.
    registered = true;
    if (!canvas) canvas = GetComponent<ui::Canvas>();
    // The listener holds a Ref instead of a bare pointer, so a call after the canvas is gone does
    // nothing.
    engine::Ref<PlayerNamesScreenCanvas> self(this);
    cameraListener = NetworkCameraInputProvider::LocalCameraChanged().AddListener([self](camera::Camera*) {
        if (PlayerNamesScreenCanvas* names = self.Get()) names->OnLocalCameraChanged();
    });
}

void PlayerNamesScreenCanvas::OnDestroy() {
    if (!registered) return;
    NetworkCameraInputProvider::LocalCameraChanged().RemoveListener(cameraListener);
    NamesCanvasInstance& slot = world().Slot<NamesCanvasInstance>();
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

camera::Camera* PlayerNamesScreenCanvas::ResolveCamera() const {
    // Our canvases are screen-space overlays, so the plates always take the
    // local player's camera.
    CameraManager* rig = NetworkCameraInputProvider::GetLocalCameraManager();
    return rig ? rig->mainLocalCamera.Get() : nullptr;
}

void PlayerNamesScreenCanvas::OnLocalCameraChanged() {
    camera::Camera* cam = ResolveCamera();
    // Walked from the back so that an erase shifts only entries already visited.
    for (auto i = nameplates.size(); i-- > 0;) {
        if (PlayerNameScreenUI* plate = nameplates[i].Get())
            plate->SetCamera(cam);
        else
            nameplates.erase(nameplates.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

PlayerNameScreenUI* PlayerNamesScreenCanvas::CreateNameUI(engine::Transform* anchor) {
    if (!anchor) {
        Log::Error("CreateNameUI failed: target is null.");
        return nullptr;
    }
    if (!playerNamePrefab) {
        Log::Error("CreateNameUI failed: playerNamePrefab is not assigned.");
        return nullptr;
    }
    ui::Canvas* owner = canvas.Get();
    if (!owner) {
        Log::Error("CreateNameUI failed: canvas is not assigned.");
        return nullptr;
    }
    engine::GameObject* copy = world().Instantiate(*playerNamePrefab, owner->transform());
    PlayerNameScreenUI* plate = copy->GetComponent<PlayerNameScreenUI>();
    // Added when the prefab lacks it, so the copy can still be initialised and follow its anchor.
    if (!plate) plate = copy->AddComponent<PlayerNameScreenUI>();
    plate->Init(anchor, owner, ResolveCamera());
    nameplates.emplace_back(plate);
    return plate;
}

}  // namespace hs
