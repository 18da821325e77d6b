#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/engine/Ref.h"
#include "platform/media/AudioSource.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "platform/net/TickTimer.h"
#include "rooms/IPlayerResumeState.h"

namespace hs {

class PlayerSpawner;
class SeeThroughManager;
class SpectatingCameraController;
class SpectatingManager;

struct LateJoinSpectatorState {
    net::NetworkString<64> OwnerUserKey;
    net::NetworkString<32> ResumeId;
    net::NetworkBool IsDisconnected;
    net::TickTimer ReconnectDeadline;
    std::int32_t ConnectionGeneration = 0;
};
static_assert(net::WordCount<LateJoinSpectatorState>() == 101);

// The networked object of a peer that joined a running round to watch it.
// The host spawns it with that peer's input authority and keeps its resume
// identity; on the owner's peer it registers as the local spectator, turns
// on its own camera and audio listener and hands the spectating panel over
// to late-join spectating; after the match it leaves for the main menu,
// telling the host the leave is by choice.
class LateJoinSpectatorController final : public net::NetworkBehaviourWithState<LateJoinSpectatorState>,
                                          public IPlayerResumeState,
                                          public ILateJoinSpectator {
public:
    static constexpr float IntentionalLeaveDeliveryDelaySeconds = 0.25f;
    static constexpr const char* LocalObjectName = "LateJoinSpectator_Local";

    // Template values; each missing one is taken from the children.
    engine::Ref<SpectatingCameraController> spectatingCamera;
    engine::Ref<camera::Camera> spectatorWorldCamera;
    engine::Ref<SeeThroughManager> seeThroughManager;

    // --- Resume side (host writes).
    std::string OwnerUserKeyValue() const override;
    std::string ResumeIdValue() const override;
    bool IsDisconnectedForReconnect() const override;
    std::int32_t ReconnectGeneration() const override;
    void InitializeReconnectIdentity(const std::string& ownerUserKey, const std::string& resumeId) override;
    void MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) override;
    void MarkReconnected() override;
    bool HasReconnectGraceExpired(net::NetworkRunner* runner) const override;

    // --- Leaving.
    void RequestPostMatchExit() override;
    void BeginPostMatchExit();
    void LeaveRoom() { BeginPostMatchExit(); }
    bool PostMatchExitStarted() const { return postMatchExitStarted; }

    // --- For the spectating panel.
    void SetSpectatingTarget(PlayerSpawner* target);
    PlayerSpawner* SpectatingTarget() const { return currentTarget.Get(); }
    void ActivateSpectatingCamera();
    void DeactivateSpectatingCamera();
    SeeThroughManager* GetSeeThroughManager() const { return seeThroughManager.Get(); }
    bool IsLocalSpectator() const { return isLocalSpectator; }
    bool IsLocalCameraRigActive() const { return isLocalCameraRigActive; }

    // The World's local spectator object, or null.
    static LateJoinSpectatorController* FindLocal();

    // The host runs it for the object's own input authority, whatever the sender says.
    net::Rpc<> RPC_RequestIntentionalSpectatorLeave{*this,
                                                    "RPC_RequestIntentionalSpectatorLeave",
                                                    net::RpcSources::InputAuthority,
                                                    net::RpcTargets::StateAuthority,
                                                    [this](const net::RpcInfo&) { OnIntentionalLeaveRequested(); },
                                                    net::RpcOptions{.InvokeLocal = true, .Reliable = true,
                                                                    .TickAligned = false}};
    net::Rpc<> RPC_BeginPostMatchExit{*this,
                                      "RPC_BeginPostMatchExit",
                                      net::RpcSources::StateAuthority,
                                      net::RpcTargets::InputAuthority,
                                      [this](const net::RpcInfo&) { BeginPostMatchExit(); },
                                      net::RpcOptions{.InvokeLocal = true, .Reliable = true, .TickAligned = false}};

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override { CleanUpSpectatorRuntime(); }
    void Spawned() override;
    void Despawned(net::NetworkRunner& runner, bool hasState) override;
    void InputAuthorityGained() override { ActivateLocalSpectator(); }

private:
    bool IsObjectValid() const;
    void ResolveReferences();
    void ActivateLocalSpectator();
    void TryRegister();
    void SetLocalCameraObjectsActive(bool on);
    void MakeOnlyAudioListener();
    void RestoreAudioListeners();
    void CleanUpSpectatorRuntime();
    void OnIntentionalLeaveRequested();

    bool isLocalSpectator = false;
    bool hasActivatedLocalSpectator = false;
    bool postMatchExitStarted = false;
    bool hasCleanedUp = false;
    bool isLocalCameraRigActive = false;
    engine::Ref<SpectatingManager> boundSpectatingManager;
    engine::Ref<PlayerSpawner> currentTarget;
    engine::Ref<media::AudioListener> spectatorAudioListener;
    bool createdSpectatorAudioListener = false;
    std::vector<engine::Ref<media::AudioListener>> disabledExternalAudioListeners;
    bool externalAudioListenersConfigured = false;
};

}  // namespace hs
