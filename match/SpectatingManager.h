/*
 * Declares the component that decides who is being watched and shows it. Callers start and stop
 * manual watching or register a late joiner, then read the outcome through the getters and scene
 * events. Internally a bound local player, an optional late-join spectator and two flags give the
 * mode, and the target list with its current entry gives the view. The listener ids stored here
 * pair with what they subscribed to, so Shutdown can detach them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace hs {

class FusionRoomFlow;
class LateJoinSpectatorController;
class PlayerSpawner;
class SeeThroughManager;
class SpectatingCameraController;

namespace net {
class NetworkObject;
}
namespace locale {
class LocalizationSettings;
}

// The room's spectating: a caught player (life state Spectator), an alive
// hider who chose to watch, or a late joiner with its own spectator object
// watches the alive players in stable player order through a spectating
// camera, with next, previous and close buttons and the target's name.
class SpectatingManager final : public engine::Behaviour {
public:
    // Values are bits of a set: All (3) is Hiders (1) together with Hunters (2).
    enum class SpectatablePlayerRoles : std::int32_t { None = 0, Hiders = 1, Hunters = 2, All = 3 };
    static constexpr const char* NoPlayersAliveTextKey = "Spectating_NoPlayersAlive";

    // Scene values; each missing reference is found by name.
    engine::Ref<engine::GameObject> spectatePanel;
    engine::Ref<ui::Label> currentPlayerNameText;
    engine::Ref<ui::Button> nextPlayerButton;
    engine::Ref<ui::Button> previousPlayerButton;
    engine::Ref<ui::Button> closeSpectatingButton;
    engine::Ref<SpectatingCameraController> spectatingCamera;
    // Seconds of unscaled time between rebuilds of the target list; the mode itself is checked
    // each frame regardless.
    float refreshInterval = 0.25f;
    // This set and the next filter what an alive hider may watch; caught players and late joiners
    // see the unfiltered list.
    SpectatablePlayerRoles basicModeAliveHiderTargets = SpectatablePlayerRoles::All;
    SpectatablePlayerRoles infectionModeAliveHiderTargets = SpectatablePlayerRoles::Hunters;
    // Raised for manual and late-join spectating, not when a caught player enters through the life
    // state. The stopped event is likewise tied to StopSpectating and EndLateJoinSpectating.
    engine::SceneEvent<> OnSpectatingStarted;
    engine::SceneEvent<> OnSpectatingStopped;
    // The watched player changed (null when none is watched).
    engine::SceneEvent<PlayerSpawner*> OnTargetChanged;

    void StartSpectating();
    void StopSpectating();
    void NextSpectatingPlayer() { CycleSpectatingTarget(+1); }
    void PreviousSpectatingPlayer() { CycleSpectatingTarget(-1); }
    void BeginLateJoinSpectating(LateJoinSpectatorController* spectator);
    void EndLateJoinSpectating(LateJoinSpectatorController* spectator);
    PlayerSpawner* GetCurrentSpectatingTarget() const { return currentTarget.Get(); }
    // Ends manual watching at once but, unlike StopSpectating, raises no stopped event.
    void ExitManualAliveSpectating();
    // Clears the flag and nothing else; panel and camera follow at the next state refresh, unless
    // another reason to spectate holds.
    void ClearManualAliveSpectatingState() { isManualAliveSpectating = false; }
    bool CanContinueManualAliveSpectating() const;

    bool IsSpectating() const { return isSpectating; }
    bool IsManualAliveSpectating() const { return isManualAliveSpectating; }
    bool IsLateJoinSpectating() const;
    // -1 while no target is selected.
    int CurrentTargetIndex() const { return currentTargetIndex; }
    // Rebuilt at each refresh, so an index into it should not be kept.
    const std::vector<engine::Ref<PlayerSpawner>>& Targets() const { return spectatingTargets; }
    PlayerSpawner* LocalPlayer() const { return localPlayer.Get(); }

    // Whether a target of that role and flag is kept for an alive hider
    // watching under `allowed`.
    static bool IsAllowedAliveHiderTarget(SpectatablePlayerRoles allowed, PlayerEnsemble role,
                                          bool countsAsHunterForSpectating);

    // The World's first manager, or null.
    static SpectatingManager* Find();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override { Shutdown(); }
    void OnDestroy() override { Shutdown(); }

private:
    void Shutdown();
    void ResolveReferences();
    void ResolveSpectatingCamera();
    void HookButtons(bool hook);
    void FollowLanguageChanges(bool follow);
    void SubscribeRoomFlow();
    void UnsubscribeRoomFlow();
    void BindRoomFlowPlayer();
    void BindLocalPlayer(net::NetworkObject* object);
    void UnbindLocalPlayer();
    void RefreshStateFromLocalPlayer();
    bool IsLocalPlayerValid() const;
    bool AliveHiderRulesApply() const;

    void RefreshTargetList();
    void SelectTarget(int index);
    void ClearSelection();
    void RefreshTargetsKeepingCurrent();
    void CycleSpectatingTarget(int direction);
    int IndexOf(const PlayerSpawner* player) const;
    void EnsureSpectatingCameraActive();
    SeeThroughManager* LocalSeeThroughManager();
    void PointSeeThroughAtTarget();
    void RestoreSeeThrough();
    void EnterSpectating();
    void ExitSpectating();
    void UpdateSelectionUi();
    void SetPanelShown(bool shown);
    void SetCurrentTarget(PlayerSpawner* target);

    std::vector<engine::Ref<PlayerSpawner>> spectatingTargets;
    // Remembered as a player besides the index, so the choice survives when the list shifts.
    engine::Ref<PlayerSpawner> currentTarget;
    int currentTargetIndex = -1;
    bool isSpectating = false;
    // True from StartSpectating until the alive hider stops or no longer qualifies; it also
    // switches on the target filter.
    bool isManualAliveSpectating = false;
    double nextRefreshTime = 0;
    engine::Ref<PlayerSpawner> localPlayer;
    engine::ListenerId lifeStateListener;
    // Set by BeginLateJoinSpectating and emptied by EndLateJoinSpectating; it steers most camera
    // and see-through calls to the spectator's own controller.
    engine::Ref<LateJoinSpectatorController> lateJoinSpectator;
    engine::Ref<FusionRoomFlow> subscribedRoomFlow;
    engine::ListenerId roomFlowListener;
    engine::Ref<SeeThroughManager> localSeeThroughManager;
    bool warnedMissingSpectatingCamera = false;
    bool buttonsHooked = false;
    engine::ListenerId nextListener, previousListener, closeListener;
    locale::LocalizationSettings* localeSettings = nullptr;
    // Expires with the settings and so tells whether the raw pointer above may still be used.
    std::weak_ptr<const bool> localeSettingsLife;
    engine::ListenerId localeListener;
};

}  // namespace hs
