#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ray.h"
#include "platform/core/TokenBucket.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"
#include "platform/net/Rpc.h"
#include "platform/net/TickTimer.h"
#include "player/CharacterMovementStateHandler.h"
#include "rooms/IPlayerResumeState.h"

namespace hs::physics {
class CharacterController;
}

namespace hs {

class Network3DAudioPlayer;
struct PlayerNetworkInput;
class ThirdPersonController;
class TransitionManager;

// The networked state of a player object, in its wire order.
struct PlayerSpawnerState {
    PlayerEnsemble NetworkedPlayerState = PlayerEnsemble::Hider;
    PlayerLifeState NetworkedLifeState = PlayerLifeState::Alive;
    std::uint32_t PreviousButtons = 0;
    net::NetworkBool NetworkCountsAsHunterForSpectating;
    net::NetworkBool NetworkIsPendingCaught;
    net::NetworkBool NetworkIsRevealFrozen;
    net::NetworkBool NetworkIsMapMoveTransitionLocked;
    net::TickTimer PendingCaughtTimer;
    GameplayMode PendingCaughtGameplayMode = GameplayMode::Basic;
    float PendingCaughtDuration = 0;
    net::NetworkString<64> OwnerUserKey;
    net::NetworkString<32> ResumeId;
    net::NetworkBool IsDisconnected;
    net::TickTimer ReconnectDeadline;
    std::int32_t ConnectionGeneration = 0;
    net::NetworkString<32> PlayerName;
    net::NetworkString<32> RequestedPlayerName;
    net::NetworkBool IsHostPlayer;
};
static_assert(net::WordCount<PlayerSpawnerState>() == 178);

// One gameplay player's networked object: role, life state, flags, the
// reconnect identity and the display name. The host writes all of it; the
// owner asks for its name by RPC.
class CameraManager;
class IPlayerPoseSync;
class PlayerNameScreenUI;

class PlayerSpawner final : public net::NetworkBehaviourWithState<PlayerSpawnerState>,
                            public IPlayerResumeState,
                            public IGameplayPlayerObject {
public:
    using PlayerEnsemble = hs::PlayerEnsemble;
    using PlayerLifeState = hs::PlayerLifeState;

    static constexpr const char* DefaultPlayerName = "Player";
    static constexpr const char* WhistleSoundId = "Whistle";
    static constexpr int MaxPlayerNameLength = 32;
    // Name requests the host takes from one owner: a few at once, then one
    // every few seconds. An owner asks once per spawn.
    static constexpr int NameRequestBurst = 3;
    static constexpr float NameRequestIntervalSeconds = 5;
    static constexpr float MaxAimRayOriginDistance = 25;
    static constexpr float CameraRecenterTeleportDistance = 2;
    static constexpr float CameraRecenterTeleportDistanceSqr = 4;

    // Template value: the role a new player starts with; afterwards the role
    // last shown.
    PlayerEnsemble playerEnsemble = PlayerEnsemble::Hider;
    // Template values: the two character sets, one shown at a time.
    engine::Ref<engine::GameObject> hunterEnsemble;
    engine::Ref<engine::GameObject> hiderEnsemble;
    // Template values: this player's camera rig; where its name plate hangs
    // for a hider and for a hunter; whether the local player sees its own.
    engine::Ref<CameraManager> cameraManager;
    // Template value: the flight its own screen shows during a map move.
    engine::Ref<TransitionManager> transitionManager;
    engine::Ref<engine::Transform> nameAnchor;
    engine::Ref<engine::Transform> hunterNameAnchor;
    bool showOwnName = true;
    // The role and the set now shown; the life state now shown.
    engine::SceneEvent<PlayerEnsemble, engine::GameObject*> onEnsembleChanged;
    engine::SceneEvent<PlayerLifeState> onLifeStateChanged;

    // Every live player object of this World, in registration order.
    static std::vector<engine::Ref<PlayerSpawner>>& ActiveSpawners();

    // --- Views (false on an invalid object).
    bool IsNetworkObjectValid() const;
    PlayerEnsemble NetworkedPlayerState() const;
    PlayerLifeState NetworkedLifeState() const;
    bool CountsAsHunterForSpectating() const;
    bool IsPendingCaught() const;
    bool IsRevealFrozen() const;
    bool IsMapMoveTransitionLocked() const;
    bool IsMovementLocked() const;
    bool IsHostPlayer() const override;
    std::string PlayerName() const;
    std::string RequestedPlayerName() const;
    PlayerEnsemble GetEnsemble() const { return renderedState; }
    TransitionManager* GetTransitionManager() const { return transitionManager.Get(); }
    // The set of the role last shown.
    engine::GameObject* GetEnsembleObject() const { return SetOf(renderedState); }
    // That role's controller, or null when its set has none.
    ThirdPersonController* GetController(PlayerEnsemble role) const;

    // Host: the role change; false off the host, for an invalid object, or
    // for a player who is not alive, is caught, frozen or disconnected.
    bool TrySetPlayerEnsemble(PlayerEnsemble next);

    // --- Names.
    // The owner's request, sent to the host (run at once on the host's own player).
    void SetMyName(const std::string& name);
    // Host: sets the requested name directly.
    void SetPlayerName(const std::string& name);
    std::string GetSpectatingDisplayName() const;
    static std::string NormalizeRequestedPlayerName(const std::string* name);
    static std::string NormalizeRequestedPlayerName(const std::string& name) { return NormalizeRequestedPlayerName(&name); }
    static std::string BuildNumberedPlayerName(const std::string& requestedName, int number);
    // Host: numbers players who asked for the same name, in player order.
    static void RecalculateDuplicatePlayerNames();

    net::Rpc<net::NetworkString<32>> RPC_SetPlayerName{
        *this,
        "RPC_SetPlayerName",
        net::RpcSources::InputAuthority,
        net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, const net::NetworkString<32>& name) { OnSetPlayerNameRequested(info, name); },
        net::RpcOptions{.InvokeLocal = true, .Reliable = true, .TickAligned = true}};

    // Passes the movement state of every character set of this player
    // (inactive ones included) to `action` while `owner` lives.
    void SubToVariantAttachementEvents(std::function<void(CharacterMovementStateHandler::State)> action,
                                       engine::Object* owner);

    // The owner's whistle, heard by every peer at its character.
    void RequestWhistle();

    // Forced presentation.
    void RefreshPresentation() { ApplyPresentation(true); }

    // --- Name plate and camera (PlayerSpawner.Camera.cpp).
    PlayerNameScreenUI* ScreenNameUI() const;
    void RefreshScreenNameVisibility();
    // Every player's plate, last to first.
    static void RefreshAllScreenNameVisibility();
    // This peer's own player object, or null.
    static PlayerSpawner* GetLocalPlayerSpawner();

    // --- Match: caught delay, reveal freeze, map-move lock, lobby reset,
    // teleport and the shot ray. Every Try... acts on the host only.
    engine::SceneEvent<PlayerSpawner*> OnTeleportStarted;
    engine::SceneEvent<PlayerSpawner*, bool> OnTeleportFinished;
    // Host: the player is being reset for a new lobby. Raised for an object
    // without a pose sync, whose paint clears on it (a pose sync clears both).
    engine::SceneEvent<PlayerSpawner*> OnResetForLobby;

    bool TryStartCaughtDelay(float durationSeconds, GameplayMode mode);
    bool TrySetSpectator() override;
    bool TrySetRevealFrozen(bool frozen);
    bool TrySetCountsAsHunterForSpectating(bool counts);
    bool TryBeginMapMoveTransitionLock();
    bool TryForceMapMoveIdleState();
    bool TryEndMapMoveTransitionLock();
    // The owner's end of its map-move presentation: ends the lock on the host.
    void RequestEndMapMoveTransitionLock();
    bool ForceResetForLobby(Vector3 position, Quaternion rotation) override;
    bool TeleportCurrentControllerTo(Vector3 position, Quaternion rotation);
    bool TryGetShotRay(float originHeight, const PlayerNetworkInput& input, Ray& ray) const;
    bool TryGetShotRay(float originHeight, Ray& ray) const;
    // The controller of the current networked role, or null.
    ThirdPersonController* CurrentController() const;
    // The object's networked pose, or null.
    IPlayerPoseSync* PoseSync() const;

    // --- Spectating queries.
    static bool IsValidSpectatingTarget(const PlayerSpawner* candidate, const PlayerSpawner* spectator);
    // Every valid target, in stable player order.
    static void GetAliveSpectatingTargets(const PlayerSpawner* spectator, std::vector<PlayerSpawner*>& targets);
    // By input-authority player; one without a networked object last.
    static void SortByStablePlayerOrder(std::vector<PlayerSpawner*>& players);
    engine::Transform* GetSpectatingTargetTransform() const;

    net::Rpc<> RPC_RequestEndMapMoveTransitionLock{
        *this,
        "RPC_RequestEndMapMoveTransitionLock",
        net::RpcSources::InputAuthority,
        net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo&) { TryEndMapMoveTransitionLock(); },
        net::RpcOptions{true, true, false}};

    // --- Resume side.
    std::string OwnerUserKeyValue() const override;
    std::string ResumeIdValue() const override;
    bool IsDisconnectedForReconnect() const override;
    std::int32_t ReconnectGeneration() const override;
    void InitializeReconnectIdentity(const std::string& ownerUserKey, const std::string& resumeId) override;
    void MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) override;
    void MarkReconnected() override;
    bool HasReconnectGraceExpired(net::NetworkRunner* runner) const override;

protected:
    void Awake() override;
    void Start() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void InputAuthorityGained() override;
    void OnDestroy() override;

private:
    void OnSetPlayerNameRequested(const net::RpcInfo& info, const net::NetworkString<32>& name);
    bool CanRunHostOperation() const;
    void ClearPendingCaught();
    void FinishCaughtDelay();
    void ForceMapMoveIdleState();
    void TickCaughtDelay();
    void ApplyPresentation(bool force);
    // A caught hider blinks through its delay, a frozen one until released.
    void ApplyBlinkFeedback();
    bool IsRoleToggleAllowedNow() const;
    void Unregister();
    void RegisterAsLocalPlayer();
    void ResetBothControllersMotion();
    void SuppressRootCapsule(bool disconnected);
    void ShowCharacterSets(bool visible);
    engine::GameObject* SetOf(PlayerEnsemble role) const;
    void StartCharacterSetsIfAlive();
    // Briefly shows the hider set, then the role's: the owner's start-up.
    engine::Coroutine AcyivateCharacters();

    PlayerEnsemble renderedState = PlayerEnsemble::Hider;
    PlayerLifeState renderedLifeState = PlayerLifeState::Alive;
    bool renderedPendingCaught = false;
    bool renderedRevealFrozen = false;
    bool renderedDisconnected = false;
    bool presentationInitialized = false;
    engine::Ref<ThirdPersonController> hunterController;
    engine::Ref<ThirdPersonController> hiderController;
    engine::Ref<physics::CharacterController> rootCharacterController;
    bool rootCharacterControllerSuppressed = false;
    bool rootCharacterControllerWasEnabled = false;
    void CreateScreenNameUI();
    void UpdateScreenNameUI();
    void OnNameChanged();
    void OnHostChanged();
    void DestroyScreenNameUI();
    engine::Transform* NameAnchorOf(PlayerEnsemble role);
    void ApplyLocalCameraRole();
    void CheckCameraRecentre();
    bool NameMayDifferFromShown();

    engine::CoroutineHandle startUpRoutine;
    engine::Ref<Network3DAudioPlayer> audioPlayer;
    engine::Ref<PlayerNameScreenUI> screenNameUI;
    std::string shownName;
    // The networked name the last check saw (the text is built only when it
    // changes: two allocations a player a frame otherwise).
    net::NetworkString<32> checkedName;
    bool nameChecked = false;
    bool checkedNameValid = false;
    bool shownHost = false;
    Vector3 lastLocalCameraTargetPosition;
    bool hasLastLocalCameraTargetPosition = false;
    TokenBucket nameRequests{NameRequestBurst, 1.0 / NameRequestIntervalSeconds};
    bool nameRequestsThrottled = false;
};

}  // namespace hs
