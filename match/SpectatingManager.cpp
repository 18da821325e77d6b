/*
 * Keeps the spectating panel, camera and see-through effect in step with who is watching. Update
 * and the life state event run RefreshStateFromLocalPlayer, which decides whether to enter or
 * exit. Entering rebuilds the target list and picks a target, and SelectTarget passes that choice
 * to camera, see-through and panel. While spectating, Update repeats the rebuild at intervals and
 * keeps the watched player if still listed. The steps share the two mode flags, the current target
 * and its index, so the flags are set before the calls that read them. A late joiner takes its own
 * branch, with its controller handling the camera.
 */
#include "match/SpectatingManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/GameText.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/net/NetworkObject.h"
#include "platform/ui/FindChild.h"
#include "match/LateJoinSpectatorController.h"
#include "player/PlayerSpawner.h"
#include "player/SeeThroughManager.h"
#include "player/camera/CameraManager.h"
#include "player/camera/SpectatingCameraController.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

constexpr const char* MissingCameraWarning =
    "SpectatingManager has no SpectatingCameraController assigned. Duplicate TPSVCamera as SpectatingVCamera and "
    "assign its controller here.";
constexpr std::array<std::string_view, 4> SpectatingCameraNames = {"Spectating VCamera", "SpectatingVCamera",
                                                                   "Spectating Camera", "SpectatingCamera"};

// Tests one bit of the set: All (3) & Hunters (2) gives 2, so true; Hiders (1) & Hunters (2) gives
// 0, so false.
bool HasRole(SpectatingManager::SpectatablePlayerRoles set, SpectatingManager::SpectatablePlayerRoles role) {
    return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(role)) != 0;
}

// Under the panel first, then anywhere in the loaded scenes.
template <typename T>
T* FindByNames(engine::GameObject* panel, std::initializer_list<std::string_view> names) {
    // The order of names outranks the place: a match for the first name anywhere in the scenes
    // wins over a match for the second name under the panel.
    for (std::string_view name : names) {
        if (panel != nullptr)
            if (T* found = ui::FindChildComponent<T>(*panel->transform(), name)) return found;
        for (engine::GameObject* object : engine::World::Current().FindGameObjectsByName(name))
            if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

bool IsUnderLateJoinSpectator(const engine::Component* c) {
    return c->gameObject()->GetComponentInParent<LateJoinSpectatorController>(true) != nullptr;
}

}  // namespace

SpectatingManager* SpectatingManager::Find() { return engine::FindObjectOfType<SpectatingManager>(true); }

// The flag outranks the role. A Hider that counts as a hunter is kept under Hunters and refused
// under Hiders; a player who is neither Hunter, Hider nor flagged is refused even under All.
bool SpectatingManager::IsAllowedAliveHiderTarget(SpectatablePlayerRoles allowed, PlayerEnsemble role,
                                                  bool countsAsHunterForSpectating) {
    const bool hunter = role == PlayerEnsemble::Hunter || countsAsHunterForSpectating;
    if (hunter) return HasRole(allowed, SpectatablePlayerRoles::Hunters);
    return role == PlayerEnsemble::Hider && HasRole(allowed, SpectatablePlayerRoles::Hiders);
}

bool SpectatingManager::IsLateJoinSpectating() const {
    const LateJoinSpectatorController* spectator = lateJoinSpectator.Get();
    return spectator != nullptr && spectator->IsLocalSpectator();
}

// --- Life cycle.

void SpectatingManager::Awake() {
    ResolveReferences();
    SetPanelShown(false);
    UpdateSelectionUi();
}

// References are resolved before the buttons are hooked, because HookButtons works with the
// buttons known at that moment. The player is bound directly as well, since the join event covers
// later joins alone.
void SpectatingManager::OnEnable() {
    ResolveReferences();
    HookButtons(true);
    FollowLanguageChanges(true);
    SubscribeRoomFlow();
    BindRoomFlowPlayer();
    RefreshStateFromLocalPlayer();
}

// Repeats the binding for a room flow or player that appeared after OnEnable; when both are
// already bound, the calls change nothing.
void SpectatingManager::Start() {
    SubscribeRoomFlow();
    BindRoomFlowPlayer();
    RefreshStateFromLocalPlayer();
}

void SpectatingManager::Update() {
    SubscribeRoomFlow();
    // A late joiner has no player of its own to bind. For the others, a player object that went
    // invalid is dropped and the flow's current one is tried each frame until it binds.
    if (!IsLateJoinSpectating() && !IsLocalPlayerValid()) {
        UnbindLocalPlayer();
        BindRoomFlowPlayer();
    }
    RefreshStateFromLocalPlayer();
    // Unscaled time keeps the list fresh even when game time is slowed or paused.
    if (isSpectating && engine::Time::unscaledTime() >= nextRefreshTime) {
        RefreshTargetsKeepingCurrent();
        nextRefreshTime = engine::Time::unscaledTime() + refreshInterval;
    }
}

// Runs on disable and again on destroy, so it must tolerate repetition. Spectating ends before the
// player is unbound because restoring the see-through effect may look for its manager under that
// player.
void SpectatingManager::Shutdown() {
    isManualAliveSpectating = false;
    ExitSpectating();
    FollowLanguageChanges(false);
    HookButtons(false);
    UnbindLocalPlayer();
    UnsubscribeRoomFlow();
}

// --- References.

void SpectatingManager::ResolveReferences() {
    if (!spectatePanel)
        for (engine::GameObject* object : world().FindGameObjectsByName("Spectate_Panel")) {
            spectatePanel = object;
            break;
        }
    engine::GameObject* panel = spectatePanel.Get();
    if (!currentPlayerNameText) currentPlayerNameText = FindByNames<ui::Label>(panel, {"_Username"});
    if (!nextPlayerButton) nextPlayerButton = FindByNames<ui::Button>(panel, {"NextPlayer Button", "Btn_Next"});
    if (!previousPlayerButton)
        previousPlayerButton =
            FindByNames<ui::Button>(panel, {"PreviousPlayer Button", "Btn_Pervious", "Btn_Previous"});
    if (!closeSpectatingButton)
        closeSpectatingButton =
            FindByNames<ui::Button>(panel, {"Btn_CloseSpectating", "CloseSpectating Button", "CloseSpectating"});
    ResolveSpectatingCamera();
}

// A camera with one of the known names wins; otherwise the first one found serves. Cameras below a
// late joiner's controller are passed over, since that controller drives its own.
void SpectatingManager::ResolveSpectatingCamera() {
    if (!spectatingCamera) {
        SpectatingCameraController* any = nullptr;
        for (SpectatingCameraController* c : world().FindObjectsOfType<SpectatingCameraController>(true)) {
            if (IsUnderLateJoinSpectator(c)) continue;
            if (any == nullptr) any = c;
            const std::string& name = c->gameObject()->name();
            if (std::any_of(SpectatingCameraNames.begin(), SpectatingCameraNames.end(),
                            [&](std::string_view n) { return Text::EqualsIgnoreCase(name, n); })) {
                any = c;
                break;
            }
        }
        spectatingCamera = any;
    }
    if (spectatingCamera) {
        // Finding a camera re-arms the warning, so it appears once per loss and not on each
        // attempt.
        warnedMissingSpectatingCamera = false;
    } else if (!warnedMissingSpectatingCamera && !IsLateJoinSpectating()) {
        warnedMissingSpectatingCamera = true;
        Log::Warning(MissingCameraWarning);
    }
}

void SpectatingManager::HookButtons(bool hook) {
    // Makes repeated calls harmless: a second hook would otherwise make one click advance two
    // targets.
    if (hook == buttonsHooked) return;
    buttonsHooked = hook;
    if (hook) {
        if (ui::Button* b = nextPlayerButton.Get()) nextListener = b->onClick.AddListener([this] { NextSpectatingPlayer(); });
        if (ui::Button* b = previousPlayerButton.Get())
            previousListener = b->onClick.AddListener([this] { PreviousSpectatingPlayer(); });
        // A close button that already has listeners wired in the scene gets none here, so one
        // click is not handled twice.
        if (ui::Button* b = closeSpectatingButton.Get(); b && b->onClick.GetPersistentEventCount() == 0)
            closeListener = b->onClick.AddListener([this] { StopSpectating(); });
        return;
    }
    if (ui::Button* b = nextPlayerButton.Get()) b->onClick.RemoveListener(nextListener);
    if (ui::Button* b = previousPlayerButton.Get()) b->onClick.RemoveListener(previousListener);
    if (ui::Button* b = closeSpectatingButton.Get()) b->onClick.RemoveListener(closeListener);
    nextListener = previousListener = closeListener = {};
}

// Drops the old listener first in both directions, so following twice leaves a single one. The
// life token is checked before the raw pointer is used, because the settings may be gone by then.
void SpectatingManager::FollowLanguageChanges(bool follow) {
    if (localeSettings != nullptr && !localeSettingsLife.expired())
        localeSettings->SelectedLocaleChanged.RemoveListener(localeListener);
    localeSettings = nullptr;
    localeListener = {};
    if (!follow) return;
    locale::LocalizationSettings& settings = locale::LocalizationSettings::Of(world());
    localeSettings = &settings;
    localeSettingsLife = settings.LifeToken();
    // The "no players alive" text comes from GameText, so the label is written again when the
    // language changes.
    localeListener = settings.SelectedLocaleChanged.AddListener([this](const locale::LocalePtr&) { UpdateSelectionUi(); });
}

// --- The room flow and the local player.

void SpectatingManager::SubscribeRoomFlow() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == subscribedRoomFlow.Get() && (flow == nullptr || roomFlowListener)) return;
    UnsubscribeRoomFlow();
    if (flow == nullptr) return;
    subscribedRoomFlow = flow;
    roomFlowListener = flow->onMyPlayerJoined.AddListener([this](net::NetworkObject* object) { BindLocalPlayer(object); });
}

void SpectatingManager::UnsubscribeRoomFlow() {
    if (FusionRoomFlow* flow = subscribedRoomFlow.Get()) flow->onMyPlayerJoined.RemoveListener(roomFlowListener);
    subscribedRoomFlow.Reset();
    roomFlowListener = {};
}

void SpectatingManager::BindRoomFlowPlayer() {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) BindLocalPlayer(flow->MyPlayer());
}

// Ignores objects this peer has no input authority over and the player already bound, so repeated
// calls add no second life state listener. A different player replaces the old one, and its
// present state is applied at once instead of at its next change.
void SpectatingManager::BindLocalPlayer(net::NetworkObject* object) {
    if (object == nullptr || !object->HasInputAuthority()) return;
    auto* spawner = object->GetComponent<PlayerSpawner>();
    if (spawner == nullptr || spawner == localPlayer.Get()) return;
    UnbindLocalPlayer();
    localPlayer = spawner;
    lifeStateListener = spawner->onLifeStateChanged.AddListener([this](PlayerLifeState) { RefreshStateFromLocalPlayer(); });
    RefreshStateFromLocalPlayer();
}

void SpectatingManager::UnbindLocalPlayer() {
    // Update comes here each frame while no valid player exists, so the exit and restore work is
    // limited to a player that was really bound. The listener id still tells this after the player
    // reference has gone empty.
    if (localPlayer || lifeStateListener) {
        if (isManualAliveSpectating) ExitManualAliveSpectating();
        RestoreSeeThrough();
    }
    if (PlayerSpawner* p = localPlayer.Get()) p->onLifeStateChanged.RemoveListener(lifeStateListener);
    lifeStateListener = {};
    localPlayer.Reset();
    // The cached manager may belong to the player being dropped, so the next one has to look it up
    // afresh.
    localSeeThroughManager.Reset();
}

bool SpectatingManager::IsLocalPlayerValid() const {
    const PlayerSpawner* p = localPlayer.Get();
    return p != nullptr && p->IsNetworkObjectValid();
}

// Voluntary watching lasts while the local player is an alive Hider with no catch pending. The
// validity test comes first and protects the later reads from a null player.
bool SpectatingManager::CanContinueManualAliveSpectating() const {
    const PlayerSpawner* p = localPlayer.Get();
    return IsLocalPlayerValid() && p->HasInputAuthority() && p->NetworkedLifeState() == PlayerLifeState::Alive &&
           p->NetworkedPlayerState() == PlayerEnsemble::Hider && !p->IsPendingCaught();
}

// Looser than CanContinueManualAliveSpectating: a pending catch does not lift the target filter,
// so the list stays restricted until the manual mode is really ended.
bool SpectatingManager::AliveHiderRulesApply() const {
    const PlayerSpawner* p = localPlayer.Get();
    return isManualAliveSpectating && IsLocalPlayerValid() && p->NetworkedLifeState() == PlayerLifeState::Alive &&
           p->NetworkedPlayerState() == PlayerEnsemble::Hider;
}

// The single place that matches isSpectating to the facts, in order of rank: late joiner, no valid
// player, life state Spectator, manual watching. Entering and exiting happen on a change alone, so
// calling it each frame is cheap.
void SpectatingManager::RefreshStateFromLocalPlayer() {
    if (IsLateJoinSpectating()) {
        if (!isSpectating) EnterSpectating();
        return;
    }
    if (!IsLocalPlayerValid()) {
        if (isManualAliveSpectating) ExitManualAliveSpectating();
        if (isSpectating) ExitSpectating();
        return;
    }
    // Checked before the life state: a hider caught while watching leaves the manual mode first,
    // then enters again as a Spectator with the unfiltered list.
    if (isManualAliveSpectating && !CanContinueManualAliveSpectating()) ExitManualAliveSpectating();
    if (localPlayer->NetworkedLifeState() == PlayerLifeState::Spectator) {
        if (!isSpectating) EnterSpectating();
        return;
    }
    if (isManualAliveSpectating) {
        if (!isSpectating) EnterSpectating();
    } else if (isSpectating) {
        ExitSpectating();
    }
}

// --- Operations.

void SpectatingManager::StartSpectating() {
    ResolveReferences();
    BindRoomFlowPlayer();
    if (!CanContinueManualAliveSpectating()) return;
    // Set before entering, because RefreshTargetList reads the flag to decide whether the alive
    // hider's filter applies.
    isManualAliveSpectating = true;
    EnterSpectating();
    OnSpectatingStarted.Invoke();
}

// For a late joiner closing means leaving the room. A caught player is not in manual mode, so the
// call does nothing for them.
void SpectatingManager::StopSpectating() {
    if (IsLateJoinSpectating()) {
        lateJoinSpectator->LeaveRoom();
        return;
    }
    if (!isManualAliveSpectating) return;
    isManualAliveSpectating = false;
    ExitSpectating();
    // Puts the player back into spectating if their life state calls for it.
    RefreshStateFromLocalPlayer();
    OnSpectatingStopped.Invoke();
}

void SpectatingManager::ExitManualAliveSpectating() {
    isManualAliveSpectating = false;
    ExitSpectating();
}

// A repeated call for the same spectator is ignored while spectating, so the started event is not
// raised again.
void SpectatingManager::BeginLateJoinSpectating(LateJoinSpectatorController* spectator) {
    if (spectator == nullptr || !spectator->IsLocalSpectator()) return;
    if (spectator == lateJoinSpectator.Get() && isSpectating) return;
    // Stored before the references are resolved, so that IsLateJoinSpectating is already true and
    // a missing scene camera causes no warning.
    lateJoinSpectator = spectator;
    ResolveReferences();
    // EnterSpectating activates the camera just when a target exists; this call covers a room with
    // nobody to watch.
    spectator->ActivateSpectatingCamera();
    EnterSpectating();
    OnSpectatingStarted.Invoke();
}

void SpectatingManager::EndLateJoinSpectating(LateJoinSpectatorController* spectator) {
    if (spectator == nullptr || spectator != lateJoinSpectator.Get()) return;
    // From here IsLateJoinSpectating is false, so the code below acts for the ordinary local
    // player.
    lateJoinSpectator.Reset();
    const bool caught = IsLocalPlayerValid() && localPlayer->NetworkedLifeState() == PlayerLifeState::Spectator;
    // If the local player is caught or watching by choice, their own spectating must survive; then
    // the departing spectator merely loses its target.
    if (!isSpectating || caught || isManualAliveSpectating) spectator->SetSpectatingTarget(nullptr);
    else ExitSpectating();
    spectator->DeactivateSpectatingCamera();
    OnSpectatingStopped.Invoke();
}

// --- Targets.

void SpectatingManager::RefreshTargetList() {
    std::vector<PlayerSpawner*> list;
    // A late joiner has no player object: every alive player is a target.
    PlayerSpawner* self = IsLateJoinSpectating() ? nullptr : localPlayer.Get();
    PlayerSpawner::GetAliveSpectatingTargets(self, list);
    if (AliveHiderRulesApply()) {
        WhiteBoardNetwork* board = WhiteBoardNetwork::Find();
        const GameplayMode mode = board ? board->BoardGameplayMode() : GameplayMode::Basic;
        const SpectatablePlayerRoles allowed =
            mode == GameplayMode::Infection ? infectionModeAliveHiderTargets : basicModeAliveHiderTargets;
        // Walks from the back so that erasing an entry does not shift those still to be checked;
        // the order of the rest is kept.
        for (std::size_t i = list.size(); i-- > 0;)
            if (!IsAllowedAliveHiderTarget(allowed, list[i]->NetworkedPlayerState(),
                                           list[i]->CountsAsHunterForSpectating()))
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    spectatingTargets.assign(list.begin(), list.end());
}

int SpectatingManager::IndexOf(const PlayerSpawner* player) const {
    if (player == nullptr) return -1;
    for (std::size_t i = 0; i < spectatingTargets.size(); ++i)
        if (spectatingTargets[i].Get() == player) return static_cast<int>(i);
    return -1;
}

void SpectatingManager::SetCurrentTarget(PlayerSpawner* target) {
    const bool changed = target != currentTarget.Get();
    currentTarget = target;
    if (changed) OnTargetChanged.Invoke(target);
}

void SpectatingManager::SelectTarget(int index) {
    const int count = static_cast<int>(spectatingTargets.size());
    if (count == 0) {
        ClearSelection();
        return;
    }
    // Wraps in both directions. C++ keeps the sign of the remainder, hence the added count: with 4
    // targets, -1 % 4 is -1, plus 4 gives 3, the last one.
    index = ((index % count) + count) % count;
    PlayerSpawner* target = spectatingTargets[static_cast<std::size_t>(index)].Get();
    engine::Transform* point = target ? target->GetSpectatingTargetTransform() : nullptr;
    // A target without a point to look at cannot be watched, so the selection is emptied instead
    // of leaving the camera on the former one.
    if (point == nullptr) {
        ClearSelection();
        return;
    }
    // Stored before SetCurrentTarget raises its event, so listeners read an index that matches the
    // new target.
    currentTargetIndex = index;
    SetCurrentTarget(target);
    if (IsLateJoinSpectating()) lateJoinSpectator->SetSpectatingTarget(target);
    else if (SpectatingCameraController* camera = spectatingCamera.Get()) camera->SetTarget(point);
    PointSeeThroughAtTarget();
    EnsureSpectatingCameraActive();
    UpdateSelectionUi();
}

// Ends the watching of a player but not the spectating: isSpectating and the panel stay, and a
// later refresh can pick a target again.
void SpectatingManager::ClearSelection() {
    currentTargetIndex = -1;
    SetCurrentTarget(nullptr);
    if (IsLateJoinSpectating()) {
        lateJoinSpectator->SetSpectatingTarget(nullptr);
    } else if (SpectatingCameraController* camera = spectatingCamera.Get()) {
        camera->SetTarget(nullptr);
        if (camera->IsActive()) camera->Exit();
    }
    RestoreSeeThrough();
    UpdateSelectionUi();
}

void SpectatingManager::RefreshTargetsKeepingCurrent() {
    PlayerSpawner* remembered = currentTarget.Get();
    RefreshTargetList();
    if (spectatingTargets.empty()) {
        ClearSelection();
        return;
    }
    const int kept = IndexOf(remembered);
    // The same player is selected again even if their index moved, for example from 2 to 1 when
    // someone earlier in the list dropped out.
    if (kept >= 0) SelectTarget(kept);
    else SelectTarget(std::clamp(currentTargetIndex, 0, static_cast<int>(spectatingTargets.size()) - 1));
}

void SpectatingManager::CycleSpectatingTarget(int direction) {
    const bool caught = IsLocalPlayerValid() && localPlayer->NetworkedLifeState() == PlayerLifeState::Spectator;
    // Stepping is allowed to late joiners, caught players and manual watchers; for others a click
    // must not start spectating.
    if (!IsLateJoinSpectating() && !caught && !isManualAliveSpectating) return;
    if (!isSpectating) EnterSpectating();
    PlayerSpawner* remembered = currentTarget.Get();
    RefreshTargetList();
    const int count = static_cast<int>(spectatingTargets.size());
    if (count == 0) {
        ClearSelection();
        return;
    }
    // Based on the player, not the old index, as the rebuilt list may have shifted. If that player
    // dropped out the base is -1, and next begins at the first target, previous at the last.
    const int base = remembered ? IndexOf(remembered) : currentTargetIndex;
    if (base < 0) SelectTarget(direction > 0 ? 0 : count - 1);
    else SelectTarget(((base + direction) % count + count) % count);
}

void SpectatingManager::EnsureSpectatingCameraActive() {
    if (!isSpectating || !currentTarget) return;
    if (IsLateJoinSpectating()) {
        lateJoinSpectator->ActivateSpectatingCamera();
        lateJoinSpectator->SetSpectatingTarget(currentTarget.Get());
        PointSeeThroughAtTarget();
        return;
    }
    SpectatingCameraController* camera = spectatingCamera.Get();
    // Entering needs the local player's camera manager, so it waits for a valid player, and an
    // already active camera is not entered again.
    if (camera && !camera->IsActive() && IsLocalPlayerValid()) camera->Enter(localPlayer->cameraManager.Get());
}

// --- See-through.

SeeThroughManager* SpectatingManager::LocalSeeThroughManager() {
    if (IsLateJoinSpectating()) return lateJoinSpectator->GetSeeThroughManager();
    if (localSeeThroughManager) return localSeeThroughManager.Get();
    if (PlayerSpawner* p = localPlayer.Get())
        localSeeThroughManager = p->gameObject()->GetComponentInChildren<SeeThroughManager>(true);
    if (!localSeeThroughManager) localSeeThroughManager = world().FindObjectOfType<SeeThroughManager>(true);
    return localSeeThroughManager.Get();
}

void SpectatingManager::PointSeeThroughAtTarget() {
    SeeThroughManager* manager = LocalSeeThroughManager();
    if (manager == nullptr) return;
    if (PlayerSpawner* target = currentTarget.Get()) manager->SetFollowTarget(target->transform());
    else manager->RestoreFollowTarget();
}

void SpectatingManager::RestoreSeeThrough() {
    if (SeeThroughManager* manager = LocalSeeThroughManager()) manager->RestoreFollowTarget();
}

// --- Entering and exiting.

void SpectatingManager::EnterSpectating() {
    // Zero lies in the past, so the next Update refreshes the targets without waiting out the
    // interval.
    nextRefreshTime = 0;
    // Must precede the refresh: the camera activation and the panel's buttons both test this flag.
    isSpectating = true;
    ResolveReferences();
    SetPanelShown(true);
    RefreshTargetsKeepingCurrent();
    EnsureSpectatingCameraActive();
}

void SpectatingManager::ExitSpectating() {
    isSpectating = false;
    currentTargetIndex = -1;
    spectatingTargets.clear();
    SetCurrentTarget(nullptr);
    if (IsLateJoinSpectating()) {
        lateJoinSpectator->SetSpectatingTarget(nullptr);
    } else if (SpectatingCameraController* camera = spectatingCamera.Get()) {
        camera->SetTarget(nullptr);
        camera->Exit();
    }
    RestoreSeeThrough();
    SetPanelShown(false);
    UpdateSelectionUi();
}

// --- The panel.

void SpectatingManager::SetPanelShown(bool shown) {
    engine::GameObject* panel = spectatePanel.Get();
    if (panel != nullptr && panel->activeSelf() != shown) panel->SetActive(shown);
}

void SpectatingManager::UpdateSelectionUi() {
    if (ui::Label* label = currentPlayerNameText.Get()) {
        PlayerSpawner* target = currentTarget.Get();
        label->SetText(target ? target->GetSpectatingDisplayName() : GameText::Get(NoPlayersAliveTextKey));
    }
    // With a single target, next and previous would lead back to the same player, so both arrows
    // are disabled.
    const bool arrows = isSpectating && spectatingTargets.size() > 1;
    if (ui::Button* b = nextPlayerButton.Get()) b->SetInteractable(arrows);
    if (ui::Button* b = previousPlayerButton.Get()) b->SetInteractable(arrows);
    if (ui::Button* b = closeSpectatingButton.Get()) {
        // A caught player gets no close button, because their life state would bring the
        // spectating straight back.
        const bool close = isSpectating && (IsLateJoinSpectating() || isManualAliveSpectating);
        if (b->gameObject()->activeSelf() != close) b->gameObject()->SetActive(close);
        b->SetInteractable(close);
    }
}

}  // namespace hs
