#include "player/PlayerSpawner.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "player/IHunterShotResolver.h"
#include "player/PlayerNetworkInput.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSessionDirectory.h"

namespace hs {

namespace {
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
bool PlayerSpawner::IsMovementLocked() const {
    return IsPendingCaught() || IsRevealFrozen() || IsMapMoveTransitionLocked() || IsDisconnectedForReconnect();
}
bool PlayerSpawner::IsHostPlayer() const { return IsNetworkObjectValid() && Net().IsHostPlayer; }
std::string PlayerSpawner::PlayerName() const { return IsNetworkObjectValid() ? Net().PlayerName.Value() : ""; }
std::string PlayerSpawner::RequestedPlayerName() const {
    return IsNetworkObjectValid() ? Net().RequestedPlayerName.Value() : "";
}

// --- Life cycle.

void PlayerSpawner::Awake() {
    OnChanged(&PlayerSpawnerState::IsDisconnected, [this] { ApplyPresentation(true); });
}

void PlayerSpawner::Spawned() {
    auto& active = ActiveSpawners();
    if (std::none_of(active.begin(), active.end(), [this](const auto& r) { return r.Get() == this; }))
        active.emplace_back(this);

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
        s.IsHostPlayer = runner != nullptr && runner->IsServer() && InputAuthority() == runner->LocalPlayer();
    }
    // The name plate, made here before the name is asked for, comes with the plates.
    SetMyName(world().playerPrefs().GetString("UserName"));
    ApplyPresentation(true);
    // The owner's copy is spawned with its authority, which no change reports.
    if (HasInputAuthority()) RegisterAsLocalPlayer();
}

void PlayerSpawner::InputAuthorityGained() { RegisterAsLocalPlayer(); }

void PlayerSpawner::RegisterAsLocalPlayer() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->RegisterLocalPlayer(Object());
}

void PlayerSpawner::OnDestroy() { Unregister(); }

void PlayerSpawner::Unregister() {
    auto& active = ActiveSpawners();
    const auto before = active.size();
    std::erase_if(active, [this](const auto& r) { return r.Get() == this || r.Get() == nullptr; });
    if (active.size() != before) RecalculateDuplicatePlayerNames();
}

// --- Role.

bool PlayerSpawner::TrySetPlayerEnsemble(PlayerEnsemble next) {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return false;
    const auto& s = Net();
    if (s.NetworkedLifeState != PlayerLifeState::Alive || s.NetworkIsPendingCaught || s.NetworkIsRevealFrozen ||
        s.IsDisconnected)
        return false;
    if (s.NetworkedPlayerState == next) return true;
    // Moving the new role's character to where the old one stands comes
    // with the characters.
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
    TickCaughtDelay();
    PlayerNetworkInput input;
    if (!GetInput(input)) return;
    if (NetworkedLifeState() == PlayerLifeState::Alive && !IsMovementLocked()) {
        const std::uint32_t previous = Net().PreviousButtons;
        if (input.WasPressed(PlayerInputButton::ToggleRole, previous) && IsRoleToggleAllowedNow())
            TrySetPlayerEnsemble(NetworkedPlayerState() == PlayerEnsemble::Hider ? PlayerEnsemble::Hunter
                                                                                : PlayerEnsemble::Hider);
        if (input.WasPressed(PlayerInputButton::Shoot, previous))
            if (IHunterShotResolver* resolver = IHunterShotResolver::Find()) resolver->ResolveHunterShot(this, input);
    }
    if (IsNetworkObjectValid()) NetWrite().PreviousButtons = input.Buttons;
}

// --- Presentation: the values last shown. The character sets, camera and
// name plate that show them are driven from here as they are added.

void PlayerSpawner::Render() { ApplyPresentation(false); }

void PlayerSpawner::ApplyPresentation(bool force) {
    if (!IsNetworkObjectValid()) return;
    const auto& s = Net();
    if (!force && presentationInitialized && renderedState == s.NetworkedPlayerState &&
        renderedLifeState == s.NetworkedLifeState && renderedPendingCaught == bool(s.NetworkIsPendingCaught) &&
        renderedRevealFrozen == bool(s.NetworkIsRevealFrozen) && renderedDisconnected == bool(s.IsDisconnected))
        return;
    renderedState = s.NetworkedPlayerState;
    renderedLifeState = s.NetworkedLifeState;
    renderedPendingCaught = s.NetworkIsPendingCaught;
    renderedRevealFrozen = s.NetworkIsRevealFrozen;
    renderedDisconnected = s.IsDisconnected;
    playerEnsemble = renderedState;
    presentationInitialized = true;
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
    auto& s = NetWrite();
    s.OwnerUserKey = ownerUserKey;  // cut to 64 and 32 characters by the fields
    s.ResumeId = resumeId;
    s.IsDisconnected = false;
    s.ReconnectDeadline = net::TickTimer::None();
    if (s.ConnectionGeneration < 2) s.ConnectionGeneration = 1;
}

// The characters' networked motion is reset here once the characters move.
void PlayerSpawner::MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) {
    if (!IsNetworkObjectValid() || !HasStateAuthority() || runner == nullptr) return;
    auto& s = NetWrite();
    s.IsDisconnected = true;
    s.ReconnectDeadline = net::TickTimer::CreateFromSeconds(*runner, std::max(0.0f, graceSeconds));
    s.PreviousButtons = 0;
}

void PlayerSpawner::MarkReconnected() {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    auto& s = NetWrite();
    s.IsDisconnected = false;
    s.ReconnectDeadline = net::TickTimer::None();
    s.ConnectionGeneration += 1;
    s.PreviousButtons = 0;
}

bool PlayerSpawner::HasReconnectGraceExpired(net::NetworkRunner* runner) const {
    return IsDisconnectedForReconnect() && runner != nullptr && Net().ReconnectDeadline.Expired(*runner);
}

}  // namespace hs
