// The player object's name plate and its owner's camera: the plate hangs on
// the role's anchor and shows to players of the same role (to everyone
// while the local player spectates); the owner's camera takes the role's
// mode whenever the role's set is shown and again after a jump of 2 m or
// more.
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerNameScreenUI.h"
#include "player/PlayerNamesScreenCanvas.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "player/camera/CameraManager.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

PlayerNameScreenUI* PlayerSpawner::ScreenNameUI() const { return screenNameUI.Get(); }

// A role whose anchor is not assigned falls back to the player's own transform, so the plate still
// has something to follow.
engine::Transform* PlayerSpawner::NameAnchorOf(PlayerEnsemble role) {
    engine::Transform* anchor = role == PlayerEnsemble::Hunter ? hunterNameAnchor.Get() : nameAnchor.Get();
    return anchor ? anchor : transform();
}

void PlayerSpawner::CreateScreenNameUI() {
    // A second call while the plate exists does nothing. The owner gets no plate of their own
    // unless showOwnName is set.
    if (screenNameUI || !IsNetworkObjectValid() || (HasInputAuthority() && !showOwnName)) return;
    PlayerNamesScreenCanvas* names = PlayerNamesScreenCanvas::Instance();
    if (!names) {
        Log::Warning("No PlayerNamesScreenCanvas found in the scene.");
        return;
    }
    const PlayerEnsemble role = NetworkedPlayerState();
    PlayerNameScreenUI* plate = names->CreateNameUI(NameAnchorOf(role));
    if (!plate) return;
    // The plate has to be stored before the next two calls, because OnNameChanged and
    // OnHostChanged reach it through screenNameUI and would otherwise find none.
    screenNameUI = plate;
    OnNameChanged();
    OnHostChanged();
    plate->SetPlayerRole(role);
    RefreshScreenNameVisibility();
}

// Reads renderedState, not the networked role, so ApplyPresentation must copy the new role before
// it calls this.
void PlayerSpawner::UpdateScreenNameUI() {
    PlayerNameScreenUI* plate = screenNameUI.Get();
    if (!plate) return;
    plate->SetTarget(NameAnchorOf(renderedState));
    plate->SetPlayerRole(renderedState);
}

void PlayerSpawner::OnNameChanged() {
    // shownName keeps the networked text even when it is empty, because Render compares against
    // it; the default name goes to the plate only.
    shownName = PlayerName();
    if (PlayerNameScreenUI* plate = screenNameUI.Get()) plate->SetName(shownName.empty() ? DefaultPlayerName : shownName);
}

void PlayerSpawner::OnHostChanged() {
    shownHost = IsHostPlayer();
    if (PlayerNameScreenUI* plate = screenNameUI.Get()) plate->SetHost(shownHost);
}

void PlayerSpawner::DestroyScreenNameUI() {
    if (PlayerNameScreenUI* plate = screenNameUI.Get()) world().Destroy(plate->gameObject());
    screenNameUI = nullptr;
}

// Asks the runner for the local player's object first, then the room flow, and last looks through
// the active spawners for a valid one with input authority. Null means that none of the three had
// an answer yet.
PlayerSpawner* PlayerSpawner::GetLocalPlayerSpawner() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) {
        if (net::NetworkRunner* runner = flow->Runner()) {
            net::NetworkObject* object = nullptr;
            if (runner->TryGetPlayerObject(runner->LocalPlayer(), object) && object)
                if (auto* spawner = object->GetComponent<PlayerSpawner>()) return spawner;
        }
        if (net::NetworkObject* mine = flow->MyPlayer())
            if (auto* spawner = mine->GetComponent<PlayerSpawner>()) return spawner;
    }
    for (const auto& ref : ActiveSpawners())
        if (PlayerSpawner* s = ref.Get(); s && s->IsNetworkObjectValid() && s->HasInputAuthority()) return s;
    return nullptr;
}

void PlayerSpawner::RefreshScreenNameVisibility() {
    PlayerNameScreenUI* plate = screenNameUI.Get();
    if (!plate) return;
    // These conditions concern the plate's own player. The local player is looked up only when
    // they hold, and a missing local player hides the plate as well.
    const bool shown = IsNetworkObjectValid() && NetworkedLifeState() == PlayerLifeState::Alive &&
                       !IsDisconnectedForReconnect() && (showOwnName || !HasInputAuthority());
    PlayerSpawner* local = shown ? GetLocalPlayerSpawner() : nullptr;
    if (!local || !local->IsNetworkObjectValid()) {
        plate->SetAllowedVisible(false);
        return;
    }
    // To a living hider the hiders' plates are allowed and the hunters' are not; once that hider
    // becomes a spectator, both are.
    plate->SetAllowedVisible(local->NetworkedLifeState() == PlayerLifeState::Spectator ||
                             local->NetworkedPlayerState() == NetworkedPlayerState());
}

// A plate's visibility also depends on the local player's role and life state, so one player's
// change can affect all plates. The walk runs backwards so that erasing an empty entry does not
// shift the ones still to be visited.
void PlayerSpawner::RefreshAllScreenNameVisibility() {
    auto& active = ActiveSpawners();
    for (auto i = active.size(); i-- > 0;) {
        if (PlayerSpawner* s = active[i].Get())
            s->RefreshScreenNameVisibility();
        else
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PlayerSpawner::ApplyLocalCameraRole() {
    if (!HasInputAuthority()) return;
    if (CameraManager* rig = cameraManager.Get()) rig->ApplyLocalRole(renderedState);
    if (ThirdPersonController* controller = GetController(renderedState)) {
        // Taking the position here makes the next CheckCameraRecentre measure from this point, so
        // a teleport that has already set the camera does not set it again.
        lastLocalCameraTargetPosition = controller->MovementTransform()->position();
        hasLastLocalCameraTargetPosition = true;
    }
}

void PlayerSpawner::CheckCameraRecentre() {
    ThirdPersonController* controller = GetController(renderedState);
    if (!HasInputAuthority() || NetworkedLifeState() != PlayerLifeState::Alive || IsDisconnectedForReconnect() ||
        !controller || !controller->isActiveAndEnabled()) {
        // With the position forgotten, the first check after the player is back only records where
        // they are, and the distance covered meanwhile does not reset the camera.
        hasLastLocalCameraTargetPosition = false;
        return;
    }
    const Vector3 position = controller->MovementTransform()->position();
    // The distance is the one covered since the previous check, so many small steps do not add up
    // to a jump.
    if (hasLastLocalCameraTargetPosition &&
        (position - lastLocalCameraTargetPosition).sqrMagnitude() >= CameraRecenterTeleportDistanceSqr)
        if (CameraManager* rig = cameraManager.Get()) rig->ApplyLocalRole(renderedState);
    lastLocalCameraTargetPosition = position;
    hasLastLocalCameraTargetPosition = true;
}

}  // namespace hs
