/*
 * Runs a player object from spawn to destruction and brings its networked state to the screen. The
 * state authority writes that state, from the first values in Spawned to the button handling in
 * FixedUpdateNetwork. Render compares it with the rendered copies, and ApplyPresentation switches
 * the character sets, blinking, name plate and camera when they differ. Spawned enters the object
 * in the world's list of active spawners, which name numbering, plate visibility and spectating
 * all walk, and Unregister takes it out. The state views give plain defaults while the network
 * object is not valid.
 */
#include "player/PlayerSpawner.h"

#include <algorithm>
#include <optional>

#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "player/IHunterShotResolver.h"
#include "platform/physics/CharacterController.h"
#include "player/CharacterBlink.h"
#include "player/InputManager.h"
#include "player/Network3DAudioPlayer.h"
#include "player/PlayerNetworkInput.h"
#include "player/ThirdPersonController.h"
#include "player/camera/CameraManager.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSessionDirectory.h"
#include "rooms/ResumeStateFields.h"

namespace hs {

namespace {
// The list is kept in a slot of the current world and not in a static variable, so it belongs to
// that world. Entries are references that can turn up empty, which is why the code that walks the
// list drops null ones.
struct PlayerSpawnerStatics {
    std::vector<engine::Ref<PlayerSpawner>> activeSpawners;
};
}  // namespace

std::vector<engine::Ref<PlayerSpawner>>& PlayerSpawner::ActiveSpawners() {
    return engine::World::Current().Slot<PlayerSpawnerStatics>().activeSpawners;
}

// --- Views.

bool PlayerSpawner::IsNetworkObjectValid() const { return Object() != nullptr && Object()->IsValid(); }

PlayerEnsemble PlayerSpawner::NetworkedPlayerState() const {
    return IsNetworkObjectValid() ? Net().NetworkedPlayerState : PlayerEnsemble::Hider;
}
// A player not yet networked also answers Alive, so a caller who must tell the two apart has to
// test IsNetworkObjectValid as well.
PlayerLifeState PlayerSpawner::NetworkedLifeState() const {
    return IsNetworkObjectValid() ? Net().NetworkedLifeState : PlayerLifeState::Alive;
}
bool PlayerSpawner::CountsAsHunterForSpectating() const {
    return IsNetworkObjectValid() && Net().NetworkCountsAsHunterForSpectating;
}
bool PlayerSpawner::IsPendingCaught() const { return IsNetworkObjectValid() && Net().NetworkIsPendingCaught; }
bool PlayerSpawner::IsRevealFrozen() const { return IsNetworkObjectValid() && Net().NetworkIsRevealFrozen; }
bool PlayerSpawner::IsMapMoveTransitionLocked() const {
    return IsNetworkObjectValid() && Net().NetworkIsMapMoveTransitionLocked;
}
// The four reasons are independent: a player whose reveal freeze ends stays locked while a catch
// is pending or the map-move lock is held.
bool PlayerSpawner::IsMovementLocked() const {
    if (!IsNetworkObjectValid()) return false;
    const PlayerSpawnerState& s = Net();
    return s.NetworkIsPendingCaught || s.NetworkIsRevealFrozen || s.NetworkIsMapMoveTransitionLocked || s.IsDisconnected;
}
bool PlayerSpawner::IsHostPlayer() const { return IsNetworkObjectValid() && Net().IsHostPlayer; }
std::string PlayerSpawner::PlayerName() const { return IsNetworkObjectValid() ? Net().PlayerName.Value() : ""; }
std::string PlayerSpawner::RequestedPlayerName() const {
    return IsNetworkObjectValid() ? Net().RequestedPlayerName.Value() : "";
}

// --- Life cycle.

void PlayerSpawner::Awake() {
    // The two blink callbacks below update their rendered copy first, because ApplyBlinkFeedback
    // reads the copies and would otherwise repeat the old state.
    OnChanged(&PlayerSpawnerState::IsDisconnected, [this] { ApplyPresentation(true); });
    OnChanged(&PlayerSpawnerState::NetworkIsPendingCaught, [this] {
        renderedPendingCaught = Net().NetworkIsPendingCaught;
        ApplyBlinkFeedback();
    });
    OnChanged(&PlayerSpawnerState::NetworkIsRevealFrozen, [this] {
        renderedRevealFrozen = Net().NetworkIsRevealFrozen;
        ApplyBlinkFeedback();
    });
    // The controllers are looked up once here and GetController answers from these references; it
    // gives null for a set that is not assigned or has no controller.
    if (engine::GameObject* set = hunterEnsemble.Get())
        hunterController = set->GetComponentInChildren<ThirdPersonController>(true);
    if (engine::GameObject* set = hiderEnsemble.Get())
        hiderController = set->GetComponentInChildren<ThirdPersonController>(true);
    rootCharacterController = GetComponent<physics::CharacterController>();
}

void PlayerSpawner::Start() {
    if (HasInputAuthority()) StartCharacterSetsIfAlive();
}

engine::GameObject* PlayerSpawner::SetOf(PlayerEnsemble role) const {
    return role == PlayerEnsemble::Hunter ? hunterEnsemble.Get() : hiderEnsemble.Get();
}

ThirdPersonController* PlayerSpawner::GetController(PlayerEnsemble role) const {
    return role == PlayerEnsemble::Hunter ? hunterController.Get() : hiderController.Get();
}

void PlayerSpawner::Spawned() {
    auto& active = ActiveSpawners();
    // A second entry for the same object would put the player twice into its name group and number
    // it as if it had a namesake.
    if (std::none_of(active.begin(), active.end(), [this](const auto& r) { return r.Get() == this; }))
        active.emplace_back(this);

    // Only the state authority fills in the starting values. The role comes from the
    // playerEnsemble field, and the flags and timers are cleared so that the player starts free to
    // move.
    if (HasStateAuthority()) {
        net::NetworkRunner* runner = Runner();
        auto& s = NetWrite();
        s.NetworkedPlayerState = playerEnsemble;
        s.NetworkedLifeState = PlayerLifeState::Alive;
        s.NetworkCountsAsHunterForSpectating = false;
        s.NetworkIsPendingCaught = false;
        s.NetworkIsRevealFrozen = false;
        s.NetworkIsMapMoveTransitionLocked = false;
        s.PendingCaughtTimer = net::TickTimer::None();
        s.PendingCaughtDuration = 0;
        s.IsDisconnected = false;
        s.ReconnectDeadline = net::TickTimer::None();
        // True for the one object owned by the server's own local player; without a runner the
        // answer is false.
        s.IsHostPlayer = runner != nullptr && runner->IsServer() && InputAuthority() == runner->LocalPlayer();
    }
    // The plate comes first so that the calls below can fill it in. They are needed without a
    // plate too: OnNameChanged and OnHostChanged record the values that Render later compares.
    CreateScreenNameUI();
    SetMyName(world().playerPrefs().GetString("UserName"));
    ApplyPresentation(true);
    OnNameChanged();
    OnHostChanged();
    RefreshAllScreenNameVisibility();
    // The owner's copy is spawned with its authority, which no change reports.
    if (HasInputAuthority()) RegisterAsLocalPlayer();
}

// Covers authority that arrives after the spawn, when Spawned and Start have already run without
// it.
void PlayerSpawner::InputAuthorityGained() {
    RegisterAsLocalPlayer();
    StartCharacterSetsIfAlive();
}

void PlayerSpawner::StartCharacterSetsIfAlive() {
    if (!IsNetworkObjectValid() || NetworkedLifeState() != PlayerLifeState::Alive) return;
    // Both Start and InputAuthorityGained can lead here. The running routine is stopped first, or
    // two of them would switch the same sets on and off in turn.
    if (startUpRoutine.IsRunning()) StopCoroutine(startUpRoutine);
    startUpRoutine = StartCoroutine(AcyivateCharacters());
}

// The sets' components wake on their first activation; the owner shows the
// hider set a moment so that both have, then the role's set.
engine::Coroutine PlayerSpawner::AcyivateCharacters() {
    if (!IsNetworkObjectValid()) co_return;
    const PlayerEnsemble role = NetworkedPlayerState();
    // The rendered role is set here because ApplyLocalCameraRole, at the end of the routine,
    // chooses the camera mode and controller by it.
    renderedState = role;
    playerEnsemble = role;
    engine::GameObject* hider = hiderEnsemble.Get();
    engine::GameObject* hunter = hunterEnsemble.Get();
    if (hider == nullptr || hunter == nullptr) co_return;
    hider->SetActive(false);
    hunter->SetActive(false);
    hider->SetActive(true);
    co_await engine::WaitForSeconds(0.1);
    // The references are tested again after each wait, since a set may have been destroyed in the
    // meantime.
    if (!hiderEnsemble) co_return;
    hiderEnsemble->SetActive(false);
    co_await engine::WaitForSeconds(0.1);
    if (!hiderEnsemble || !hunterEnsemble) co_return;
    // The player may have been caught or disconnected during the two waits, about 0.2 seconds in
    // all; then both sets stay hidden and the camera is left alone.
    if (NetworkedLifeState() != PlayerLifeState::Alive || IsDisconnectedForReconnect()) {
        hiderEnsemble->SetActive(false);
        hunterEnsemble->SetActive(false);
        co_return;
    }
    SetOf(role)->SetActive(true);
    ApplyLocalCameraRole();
}

void PlayerSpawner::RegisterAsLocalPlayer() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->RegisterLocalPlayer(Object());
}

void PlayerSpawner::OnDestroy() {
    // The object leaves the list before the refresh below, which then visits only the players that
    // remain.
    Unregister();
    DestroyScreenNameUI();
    RefreshAllScreenNameVisibility();
}

void PlayerSpawner::Unregister() {
    auto& active = ActiveSpawners();
    const auto before = active.size();
    std::erase_if(active, [this](const auto& r) { return r.Get() == this || r.Get() == nullptr; });
    // Names are worked out again only if the list became shorter, so a repeated call costs little.
    // The last player left with a shared name loses the number here.
    if (active.size() != before) RecalculateDuplicatePlayerNames();
}

void PlayerSpawner::SubToVariantAttachementEvents(std::function<void(CharacterMovementStateHandler::State)> action,
                                                 engine::Object* owner) {
    // The listeners stay attached to the handlers, so each one checks that the owner still exists
    // before it runs the action. With a null owner the action does not run at all. Handlers added
    // after this call are not covered.
    engine::Ref<engine::Object> alive(owner);
    for (CharacterMovementStateHandler* handler : GetComponentsInChildren<CharacterMovementStateHandler>(true))
        handler->onStateChanged.AddListener([action, alive](CharacterMovementStateHandler::State state) {
            if (alive) action(state);
        });
}

void PlayerSpawner::RequestWhistle() {
    // Only the owner may whistle once the object is valid. The ownership test is left out for an
    // object that is not.
    if (IsNetworkObjectValid() && !HasInputAuthority()) return;
    if (!audioPlayer) audioPlayer = GetComponent<Network3DAudioPlayer>();
    if (!audioPlayer) {
        Log::Warning("PlayerSpawner on " + name() + " could not find a Network3DAudioPlayer.");
        return;
    }
    const ThirdPersonController* controller = GetController(NetworkedPlayerState());
    // The sound starts at the moving character; the root's position serves only when the role has
    // no controller.
    const Vector3 position = controller ? controller->MovementTransform()->position() : transform()->position();
    // The state authority starts the sound as host, while other peers go through Play3DAudio.
    if (HasStateAuthority()) audioPlayer->HostPlay3DAudio(WhistleSoundId, position, 1);
    else audioPlayer->Play3DAudio(WhistleSoundId, position);
}

// --- Role.

bool PlayerSpawner::TrySetPlayerEnsemble(PlayerEnsemble next) {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return false;
    const auto& s = Net();
    // A pending catch blocks the change, so FinishCaughtDelay clears it before it asks for the
    // hunter role.
    if (s.NetworkedLifeState != PlayerLifeState::Alive || s.NetworkIsPendingCaught || s.NetworkIsRevealFrozen ||
        s.IsDisconnected)
        return false;
    // Asking for the role the player already has counts as success, without a teleport or a write.
    if (s.NetworkedPlayerState == next) return true;
    ThirdPersonController* from = GetController(s.NetworkedPlayerState);
    ThirdPersonController* to = GetController(next);
    // The new role's controller is moved to the old one's place before the role is written, so the
    // character does not appear where that controller last stood. If either is missing, the role
    // changes without the move.
    if (from != nullptr && to != nullptr) {
        const engine::Transform* pose = from->MovementTransform();
        to->TeleportTo(pose->position(), pose->rotation());
    }
    NetWrite().NetworkedPlayerState = next;
    return true;
}

// Sides are picked in the lobby; a toggle in a match would bypass the
// hunter selection. Development builds keep it for testing.
bool PlayerSpawner::IsRoleToggleAllowedNow() const {
#if defined(HS_DEVELOPMENT_BUILD)
    return true;
#else
    net::NetworkRunner* runner = Runner();
    return runner != nullptr && FusionSessionDirectory::GetGameState(&runner->SessionInfo()) == GameState::Lobby;
#endif
}

void PlayerSpawner::FixedUpdateNetwork() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    // Comes before the buttons are read, because the return below would otherwise hold up the end
    // of a catch delay on ticks without input.
    TickCaughtDelay();
    // Most ticks press nothing new: the whole record is read for a shot only.
    PlayerNetworkInput input;
    if (!InputManager::GetSimulationButtons(*this, input.Buttons)) return;
    if (NetworkedLifeState() == PlayerLifeState::Alive && !IsMovementLocked()) {
        // Both actions fire on the press and not while the button is held: Shoot down during ticks
        // 10 to 12 gives one shot, at tick 10. The toggle is handled first, so a shot in the same
        // tick is resolved after the role change.
        const std::uint32_t previous = Net().PreviousButtons;
        if (input.WasPressed(PlayerInputButton::ToggleRole, previous) && IsRoleToggleAllowedNow())
            TrySetPlayerEnsemble(NetworkedPlayerState() == PlayerEnsemble::Hider ? PlayerEnsemble::Hunter
                                                                                : PlayerEnsemble::Hider);
        if (input.WasPressed(PlayerInputButton::Shoot, previous) && InputManager::GetSimulationInput(*this, input))
            if (IHunterShotResolver* resolver = IHunterShotResolver::Find()) resolver->ResolveHunterShot(this, input);
    }
    // Validity is asked again because the calls above may have changed it. The buttons are stored
    // while the player is locked or spectating too, so one held right through a reveal freeze does
    // not count as a new press when the freeze ends.
    if (IsNetworkObjectValid()) NetSet(&PlayerSpawnerState::PreviousButtons, input.Buttons);
}

// --- Presentation: the values last shown, and the character set that shows
// them.

void PlayerSpawner::Render() {
    ApplyPresentation(false);
    // The cheap test goes first, so the name is turned into a string and compared only after the
    // networked value or the object's validity has changed.
    if (NameMayDifferFromShown() && PlayerName() != shownName) OnNameChanged();
    if (IsHostPlayer() != shownHost) OnHostChanged();
    CheckCameraRecentre();
}

// After a check the shown name is the networked one's text, so while the
// networked name stays as it was there is nothing to compare.
bool PlayerSpawner::NameMayDifferFromShown() {
    const bool valid = IsNetworkObjectValid();
    // A true result means that a comparison is due, not that the names differ. The first call
    // gives true because nothing has been checked yet.
    if (nameChecked && valid == checkedNameValid && (!valid || Net().PlayerName == checkedName)) return false;
    nameChecked = true;
    checkedNameValid = valid;
    if (valid) checkedName = Net().PlayerName;
    return true;
}

void PlayerSpawner::ApplyPresentation(bool force) {
    if (!IsNetworkObjectValid()) return;
    const auto& s = Net();
    // Without force, the work below is done only when one of the five shown values has changed or
    // nothing has been shown yet.
    if (!force && presentationInitialized && renderedState == s.NetworkedPlayerState &&
        renderedLifeState == s.NetworkedLifeState && renderedPendingCaught == bool(s.NetworkIsPendingCaught) &&
        renderedRevealFrozen == bool(s.NetworkIsRevealFrozen) && renderedDisconnected == bool(s.IsDisconnected))
        return;
    // The copies are taken before the calls below, because the character sets, the blinking, the
    // name plate and the camera all read these and not the networked state.
    renderedState = s.NetworkedPlayerState;
    renderedLifeState = s.NetworkedLifeState;
    renderedPendingCaught = s.NetworkIsPendingCaught;
    renderedRevealFrozen = s.NetworkIsRevealFrozen;
    renderedDisconnected = s.IsDisconnected;
    playerEnsemble = renderedState;

    SuppressRootCapsule(renderedDisconnected);
    const bool visible = renderedLifeState == PlayerLifeState::Alive && !renderedDisconnected;
    ShowCharacterSets(visible);
    ApplyBlinkFeedback();
    UpdateScreenNameUI();
    onLifeStateChanged.Invoke(renderedLifeState);
    if (visible) {
        if (HasInputAuthority()) {
            ApplyLocalCameraRole();
            // Input is pointed at the movement handler of the role now shown, or at null when that
            // role has no controller, so it does not keep driving the previous one.
            ThirdPersonController* controller = GetController(renderedState);
            if (InputManager* input = InputManager::Instance())
                input->SetLocalMovementStateHandler(controller ? controller->MovementStateHandler() : nullptr);
        }
        // Raised after ShowCharacterSets, so listeners receive a set that has already been
        // switched on.
        onEnsembleChanged.Invoke(renderedState, SetOf(renderedState));
    } else if (HasInputAuthority()) {
        // Forgetting the camera position keeps the way from here to the next place of play from
        // counting as a jump.
        hasLastLocalCameraTargetPosition = false;
        if (InputManager* input = InputManager::Instance()) input->OnPlayerLifeStateChanged(renderedLifeState);
    }
    presentationInitialized = true;
    // Refreshes the plates of all players and not just this one, because a change of the local
    // player's role decides which of the others may be seen.
    RefreshAllScreenNameVisibility();
}

void PlayerSpawner::ApplyBlinkFeedback() {
    CharacterBlink* blink = GetComponent<CharacterBlink>();
    if (blink == nullptr || !IsNetworkObjectValid()) return;
    // A pending catch takes precedence over a reveal freeze. When the catch is cleared and the
    // freeze still holds, the next call switches to the open-ended blink.
    if (renderedPendingCaught) {
        // A peer that joined during the delay blinks only for what is left of it.
        std::optional<float> remaining;
        if (const net::NetworkRunner* runner = Runner()) remaining = Net().PendingCaughtTimer.RemainingTime(*runner);
        // With a delay of 3 seconds, a peer that joins after 2 blinks for 1. The full duration is
        // used when there is no runner or the timer reports nothing left.
        blink->PlayBlink(remaining && *remaining > 0 ? *remaining : Net().PendingCaughtDuration);
    } else if (renderedRevealFrozen) {
        blink->PlayBlinkUntilStopped();
    } else {
        blink->StopBlink();
    }
}

// Each set is switched by its own role test, so at most one of the two is active, and neither when
// visible is false.
void PlayerSpawner::ShowCharacterSets(bool visible) {
    if (engine::GameObject* set = hiderEnsemble.Get())
        set->SetActive(visible && renderedState == PlayerEnsemble::Hider);
    if (engine::GameObject* set = hunterEnsemble.Get())
        set->SetActive(visible && renderedState == PlayerEnsemble::Hunter);
}

// A player who is away takes no room: others walk through the place it
// keeps. Back, the capsule returns only if it was there before.
void PlayerSpawner::SuppressRootCapsule(bool disconnected) {
    physics::CharacterController* capsule = rootCharacterController.Get();
    if (disconnected) {
        // ApplyPresentation comes here on each pass, also while the player is still away. A second
        // pass must not read the capsule again: it is disabled by now, and the memory that it was
        // enabled would be lost.
        if (rootCharacterControllerSuppressed) return;
        rootCharacterControllerSuppressed = true;
        rootCharacterControllerWasEnabled = capsule != nullptr && capsule->enabled();
        if (capsule) capsule->SetEnabled(false);
        return;
    }
    if (!rootCharacterControllerSuppressed) return;
    if (capsule && rootCharacterControllerWasEnabled) capsule->SetEnabled(true);
    rootCharacterControllerSuppressed = false;
    rootCharacterControllerWasEnabled = false;
}

// The controller of the role not in use is reset too, so that it cannot bring old motion along at
// a later role change.
void PlayerSpawner::ResetBothControllersMotion() {
    if (ThirdPersonController* c = hiderController.Get()) c->ResetNetworkMotion();
    if (ThirdPersonController* c = hunterController.Get()) c->ResetNetworkMotion();
}

// --- Resume side.

std::string PlayerSpawner::OwnerUserKeyValue() const { return IsNetworkObjectValid() ? Net().OwnerUserKey.Value() : ""; }
std::string PlayerSpawner::ResumeIdValue() const { return IsNetworkObjectValid() ? Net().ResumeId.Value() : ""; }
bool PlayerSpawner::IsDisconnectedForReconnect() const { return IsNetworkObjectValid() && Net().IsDisconnected; }
std::int32_t PlayerSpawner::ReconnectGeneration() const {
    return IsNetworkObjectValid() ? Net().ConnectionGeneration : 0;
}

void PlayerSpawner::InitializeReconnectIdentity(const std::string& ownerUserKey, const std::string& resumeId) {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    ResumeStateFields::Initialize(NetWrite(), ownerUserKey, resumeId);
}

void PlayerSpawner::MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) {
    if (!IsNetworkObjectValid() || !HasStateAuthority() || runner == nullptr) return;
    auto& s = NetWrite();
    ResumeStateFields::MarkDisconnected(s, *runner, graceSeconds);
    // With no buttons remembered as held, the first input after the break is compared with zero,
    // and the controllers start without leftover motion.
    s.PreviousButtons = 0;
    ResetBothControllersMotion();
}

void PlayerSpawner::MarkReconnected() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    auto& s = NetWrite();
    ResumeStateFields::MarkReconnected(s);
    s.PreviousButtons = 0;
    ResetBothControllersMotion();
}

bool PlayerSpawner::HasReconnectGraceExpired(net::NetworkRunner* runner) const {
    // A connected player is not expired, whatever the deadline field holds, and a missing runner
    // gives false because the timer cannot be read without one.
    return IsDisconnectedForReconnect() && runner != nullptr && Net().ReconnectDeadline.Expired(*runner);
}

}  // namespace hs
