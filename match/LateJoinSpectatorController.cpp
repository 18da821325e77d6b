/*
 * Serves two sides of one spectator object: the state authority writes its reconnect fields and
 * marks intentional leaves, while the owning peer registers it, runs its camera and audio, and
 * binds it to the spectating manager. Spawning with input authority, or gaining it later,
 * activates the owner's side, and Update retries registration until an exit begins. Leaving sends
 * the message first, then cleans up, then heads for the menu. Exit, despawn and destruction share
 * one cleanup, which runs at most once per spawn.
 */
#include "match/LateJoinSpectatorController.h"

#include <algorithm>

#include "foundation/SceneLoader.h"
#include "match/SpectatingManager.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "player/SeeThroughManager.h"
#include "player/camera/SpectatingCameraController.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/ResumeStateFields.h"

namespace hs {

namespace {

// Null is accepted, so callers can pass an optional component straight in.
void SetObjectActive(engine::Component* c, bool active) {
    if (c != nullptr && c->gameObject()->activeSelf() != active) c->gameObject()->SetActive(active);
}

}  // namespace

// The spectator registered with the room flow is preferred. The wider search also accepts input
// authority alone, which finds the owner's object before its local flag is set.
LateJoinSpectatorController* LateJoinSpectatorController::FindLocal() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance())
        if (net::NetworkObject* mine = flow->MySpectator())
            if (auto* own = mine->gameObject()->GetComponentInChildren<LateJoinSpectatorController>(true)) return own;
    for (LateJoinSpectatorController* c : engine::FindObjectsOfType<LateJoinSpectatorController>(true))
        if (c->IsLocalSpectator() || (c->IsObjectValid() && c->HasInputAuthority())) return c;
    return nullptr;
}

// While this is false, the resume getters return empty, false or 0 and the resume writers do
// nothing.
bool LateJoinSpectatorController::IsObjectValid() const { return Object() != nullptr && Object()->IsValid(); }

// --- Resume side.

std::string LateJoinSpectatorController::OwnerUserKeyValue() const {
    return IsObjectValid() ? Net().OwnerUserKey.Value() : "";
}
std::string LateJoinSpectatorController::ResumeIdValue() const { return IsObjectValid() ? Net().ResumeId.Value() : ""; }
bool LateJoinSpectatorController::IsDisconnectedForReconnect() const { return IsObjectValid() && Net().IsDisconnected; }
std::int32_t LateJoinSpectatorController::ReconnectGeneration() const {
    return IsObjectValid() ? Net().ConnectionGeneration : 0;
}

void LateJoinSpectatorController::InitializeReconnectIdentity(const std::string& ownerUserKey,
                                                              const std::string& resumeId) {
    if (!IsObjectValid() || !HasStateAuthority()) return;
    ResumeStateFields::Initialize(NetWrite(), ownerUserKey, resumeId);
}

void LateJoinSpectatorController::MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) {
    if (!IsObjectValid() || !HasStateAuthority() || runner == nullptr) return;
    ResumeStateFields::MarkDisconnected(NetWrite(), *runner, graceSeconds);
}

void LateJoinSpectatorController::MarkReconnected() {
    if (!IsObjectValid() || !HasStateAuthority()) return;
    ResumeStateFields::MarkReconnected(NetWrite());
}

bool LateJoinSpectatorController::HasReconnectGraceExpired(net::NetworkRunner* runner) const {
    // The disconnected flag is tested first, so a deadline left over from an earlier disconnect
    // does not count once the player is back.
    return IsDisconnectedForReconnect() && runner != nullptr && Net().ReconnectDeadline.Expired(*runner);
}

// --- Life cycle.

void LateJoinSpectatorController::Awake() {
    ResolveReferences();
    // Ownership is settled only in Spawned, so the rig stays off until then; otherwise another
    // peer's spectator camera could draw on this screen.
    SetLocalCameraObjectsActive(false);
}

// Fills only the empty references, so preset ones stay and repeated calls do no harm.
void LateJoinSpectatorController::ResolveReferences() {
    if (!spectatingCamera) spectatingCamera = gameObject()->GetComponentInChildren<SpectatingCameraController>(true);
    if (!spectatorWorldCamera) spectatorWorldCamera = gameObject()->GetComponentInChildren<camera::Camera>(true);
    if (!seeThroughManager) seeThroughManager = gameObject()->GetComponentInChildren<SeeThroughManager>(true);
}

void LateJoinSpectatorController::Spawned() {
    // These flags belong to one spawn; clearing them lets an object that is spawned again activate
    // and clean up again.
    hasCleanedUp = false;
    hasActivatedLocalSpectator = false;
    postMatchExitStarted = false;
    isLocalSpectator = HasInputAuthority();
    if (isLocalSpectator) ActivateLocalSpectator();
    else SetLocalCameraObjectsActive(false);
}

void LateJoinSpectatorController::Despawned(net::NetworkRunner&, bool) { CleanUpSpectatorRuntime(); }

void LateJoinSpectatorController::Update() {
    // The room flow may not exist yet at activation, so registration is retried each frame; once
    // it holds, TryRegister returns early.
    if (isLocalSpectator && !postMatchExitStarted) TryRegister();
}

void LateJoinSpectatorController::ActivateLocalSpectator() {
    if (postMatchExitStarted) return;
    isLocalSpectator = true;
    gameObject()->SetName(LocalObjectName);
    TryRegister();
    // Spawned and InputAuthorityGained can both lead here. Registration is tried each time, but
    // the camera and the manager are set up once per spawn.
    if (hasActivatedLocalSpectator) return;
    hasActivatedLocalSpectator = true;
    ActivateSpectatingCamera();
    SpectatingManager* manager = SpectatingManager::Find();
    if (manager == nullptr) {
        Log::Warning("LateJoinSpectatorController could not find SpectatingManager. Shared spectating UI will not be "
                     "shown.");
        return;
    }
    // Remembered so that cleanup ends the session on the same manager that began it.
    boundSpectatingManager = manager;
    manager->BeginLateJoinSpectating(this);
}

void LateJoinSpectatorController::TryRegister() {
    if (!IsObjectValid() || !HasInputAuthority()) return;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr || flow->MySpectator() == Object()) return;
    flow->RegisterLocalSpectator(Object());
    // The flow is read back so that success is logged only when the registration took hold.
    if (flow->MySpectator() == Object())
        Log::Info("[LateJoinSpectatorController] Local spectator registered. Object='" + gameObject()->name() + "'.");
}

// --- The local camera rig.

void LateJoinSpectatorController::SetLocalCameraObjectsActive(bool on) {
    // The camera needs both its object active and the component enabled, so the two are switched
    // together.
    if (camera::Camera* cam = spectatorWorldCamera.Get()) {
        SetObjectActive(cam, on);
        cam->SetEnabled(on);
    }
    if (SpectatingCameraController* spectating = spectatingCamera.Get())
        SetObjectActive(spectating->SpectatingVCamera(), on);
    isLocalCameraRigActive = on;
}

void LateJoinSpectatorController::ActivateSpectatingCamera() {
    if (!isLocalSpectator) return;
    ResolveReferences();
    SetLocalCameraObjectsActive(true);
    MakeOnlyAudioListener();
    SpectatingCameraController* spectating = spectatingCamera.Get();
    if (spectating == nullptr) {
        Log::Warning("LateJoinSpectatorController could not find a SpectatingCameraController on the late spectator "
                     "prefab.");
        return;
    }
    // SetSpectatingTarget comes through here on each local change of target; the check keeps an
    // active controller from being entered again.
    if (!spectating->IsActive()) spectating->Enter(nullptr);
}

void LateJoinSpectatorController::MakeOnlyAudioListener() {
    camera::Camera* cam = spectatorWorldCamera.Get();
    if (cam != nullptr && !spectatorAudioListener) {
        spectatorAudioListener = cam->GetComponent<media::AudioListener>();
        if (!spectatorAudioListener) {
            spectatorAudioListener = cam->gameObject()->AddComponent<media::AudioListener>();
            // Marks the listener as added here, so RestoreAudioListeners destroys it but leaves
            // one that was already on the camera.
            createdSpectatorAudioListener = true;
        }
    }
    media::AudioListener* own = spectatorAudioListener.Get();
    // The sweep over other listeners runs once until RestoreAudioListeners clears the flag; later
    // calls only switch this object's own listener back on.
    if (externalAudioListenersConfigured) {
        if (own) own->SetEnabled(true);
        return;
    }
    for (media::AudioListener* listener : world().FindObjectsOfType<media::AudioListener>(true)) {
        // Listeners that were already off are not recorded, so restoring does not turn them on by
        // mistake.
        if (listener == own || !listener->enabled()) continue;
        listener->SetEnabled(false);
        disabledExternalAudioListeners.emplace_back(listener);
    }
    if (own) own->SetEnabled(true);
    externalAudioListenersConfigured = true;
}

void LateJoinSpectatorController::RestoreAudioListeners() {
    // A recorded listener may have been destroyed in the meantime, so each reference is tested
    // before use.
    for (const auto& listener : disabledExternalAudioListeners)
        if (listener) listener->SetEnabled(true);
    disabledExternalAudioListeners.clear();
    externalAudioListenersConfigured = false;
    if (createdSpectatorAudioListener && spectatorAudioListener) world().DestroyImmediate(spectatorAudioListener.Get());
    createdSpectatorAudioListener = false;
    spectatorAudioListener.Reset();
}

void LateJoinSpectatorController::SetSpectatingTarget(PlayerSpawner* target) {
    // The target is stored on any peer, but only the local spectator moves a camera. A null target
    // clears the camera's target.
    currentTarget = target;
    if (!isLocalSpectator) return;
    // Turns the rig back on if DeactivateSpectatingCamera had switched it off.
    ActivateSpectatingCamera();
    if (SpectatingCameraController* spectating = spectatingCamera.Get())
        spectating->SetTarget(target ? target->GetSpectatingTargetTransform() : nullptr);
}

void LateJoinSpectatorController::DeactivateSpectatingCamera() {
    currentTarget.Reset();
    if (SpectatingCameraController* spectating = spectatingCamera.Get()) {
        spectating->SetTarget(nullptr);
        spectating->Exit();
    }
    if (SeeThroughManager* manager = seeThroughManager.Get()) manager->RestoreFollowTarget();
    RestoreAudioListeners();
    if (isLocalCameraRigActive) SetLocalCameraObjectsActive(false);
}

void LateJoinSpectatorController::CleanUpSpectatorRuntime() {
    if (hasCleanedUp) return;
    // Set before the calls below, so that if one of them leads back here the second pass returns
    // at once.
    hasCleanedUp = true;
    if (SpectatingManager* manager = boundSpectatingManager.Get()) manager->EndLateJoinSpectating(this);
    boundSpectatingManager.Reset();
    DeactivateSpectatingCamera();
}

// --- Leaving.

void LateJoinSpectatorController::RequestPostMatchExit() {
    // The exit message goes to the input authority, so without one there is nobody to receive it.
    if (!IsObjectValid() || !HasStateAuthority() || InputAuthority().IsNone()) return;
    RPC_BeginPostMatchExit();
}

void LateJoinSpectatorController::BeginPostMatchExit() {
    if (postMatchExitStarted) return;
    // The exit can arrive before the local flag is set; input authority then proves that this peer
    // owns the object.
    if (!isLocalSpectator) {
        if (!IsObjectValid() || !HasInputAuthority()) return;
        isLocalSpectator = true;
    }
    // Set before cleanup so that Update stops registering and a late gain of authority cannot
    // activate the spectator again.
    postMatchExitStarted = true;
    net::NetworkRunner* runner = Runner();
    // Sent while the connection is still up, and only if there is a server to hear it. The flow is
    // then given a delay of 0.25 seconds before the return to the menu; without a flow, the scene
    // loader goes there directly.
    if (IsObjectValid() && HasInputAuthority() && runner != nullptr && (runner->IsServer() || runner->IsConnectedToServer()))
        RPC_RequestIntentionalSpectatorLeave();
    CleanUpSpectatorRuntime();
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->ReturnToMainMenuWithLoading(IntentionalLeaveDeliveryDelaySeconds);
    else if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadMainMenu();
}

void LateJoinSpectatorController::OnIntentionalLeaveRequested() {
    if (!HasStateAuthority() || !IsObjectValid()) return;
    const net::PlayerRef owner = InputAuthority();
    // Without an input authority there is no player to mark.
    if (owner.IsNone()) return;
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->MarkPlayerIntentionalLeave(owner);
}

}  // namespace hs
