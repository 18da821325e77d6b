/*
 * Declares the networked hub of a hunters-and-hiders match, with its sending and receiving halves
 * side by side. The For, ToRole and ToAll calls are the host's sending half; the lambda of the
 * matching Rpc member is the receiving half, which unwraps the values and passes them to a private
 * handler on the recipient. Match phase and counts sit in a replicated state block, while one-off
 * effects such as toasts, music and loading screens travel only as messages. The tick's counting
 * and join announcements work from one shared player list. A map move is a start and a later end,
 * tied together by a sequence number kept on each peer.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/AudioManager.h"
#include "foundation/GameText.h"
#include "foundation/GameTypes.h"
#include "platform/core/Ray.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "platform/render/Volume.h"
#include "platform/ui/CanvasGroup.h"
#include "player/GameplayButtonsUI.h"
#include "player/IHunterShotCooldown.h"
#include "player/IHunterShotResolver.h"
#include "player/PlayerNetworkInput.h"

namespace hs {

// Forward declarations are enough for the Ref fields and pointers below; a source that calls into
// one of these types needs that type's own header.
class GameResultManager;
class GameSettingsHandler;
class RoomGuardHandler;
class HuntersSelectorHandler;
class MapPlayerMover;
class MapsManager;
class PlayerSpawner;
class TimerManager;
class TransitionManager;
class WhiteBoardNetwork;

// The replicated block, reached through Net(). Before the object is spawned CurrentGameState()
// does not touch it and answers Lobby, the same value a fresh block starts with.
struct GameplayManagerState {
    GameState CurrentGameState = GameState::Lobby;
    std::int32_t NetworkPlayersCount = 0;
    net::NetworkBool AreGameplayRoleCountsVisible;
    net::NetworkBool AreLiveGameplayRoleCountsEnabled;
    std::int32_t NetworkHuntersCount = 0;
    std::int32_t NetworkHidersCount = 0;
};
// Six fields at one word apiece. Adding another int32 would make seven and stop the build here, a
// reminder that the replicated layout has changed for all peers.
static_assert(net::WordCount<GameplayManagerState>() == 6);

// The room's match state, owned by the host: lobby, round in progress,
// round ended. Only the host moves it, keeping the listed session's
// "GameState" in step; it also counts players and roles, announces joins
// and leaves, runs the local leave, resolves hunters' shots and, on the
// return to the lobby, resets every peer's presentation.
class GameplayManager final : public net::NetworkBehaviourWithState<GameplayManagerState>,
                              public IHunterShotResolver,
                              public IHunterShotCooldown {
public:
    static constexpr float ReturnToMainMenuDelay = 0.25f;
    static constexpr float CaughtDelay = 3;
    // This limit and the two below mirror the NetworkString<64> and NetworkString<32> parameters
    // of the messages. Nothing links the numbers in code, so a limit and the string width that
    // carries it have to be changed together.
    static constexpr int GameplayMessageMaxLength = 64;
    static constexpr int GameplayLocalizationKeyMaxLength = 32;
    static constexpr int GameplayToastNameMaxLength = 32;
    static constexpr const char* FallbackPlayerName = "Player";

    // --- Scene fields.
    std::vector<engine::Ref<engine::GameObject>> hunterUi;
    std::vector<engine::Ref<engine::GameObject>> hiderUi;
    std::vector<engine::Ref<engine::GameObject>> playersHidersCountIndicators;
    std::vector<engine::Ref<engine::GameObject>> playersHuntersCountIndicators;
    engine::Ref<engine::GameObject> spectateModeButton;
    engine::Ref<engine::GameObject> gameplayUiSafePanel;
    engine::Ref<engine::GameObject> lobbyUi;
    std::vector<engine::Ref<engine::GameObject>> UiThatShouldBeHiddenInLobby;
    std::vector<engine::Ref<engine::GameObject>> UiThatShouldBeVisibleInLobby;
    engine::SceneEvent<> OnReturnToLobby;
    engine::Ref<WhiteBoardNetwork> whiteBoardNetwork;
    engine::Ref<GameResultManager> gameResultManager;
    engine::Ref<TimerManager> timerManager;
    engine::Ref<MapPlayerMover> mapPlayerMover;
    engine::Ref<HuntersSelectorHandler> huntersSelectorHandler;
    engine::Ref<GameSettingsHandler> gameSettingsHandler;
    engine::Ref<RoomGuardHandler> roomGuardHandler;
    engine::Ref<GameplayButtonsUI> gameplayButtonsUI;

    // Shot settings.
    float hunterShotRange = 100;
    // All 32 bits are set, so by default the mask excludes no layer.
    std::uint32_t hunterShotMask = 0xFFFFFFFFu;
    float hunterShotRadius = 0.12f;
    float hunterShotOriginHeight = 0.9f;
    // In seconds, whereas lastHunterShotTimes stores ticks, so comparing the two needs the tick
    // rate. At 60 ticks a second, for instance, 0.5 is 30 ticks.
    float hunterShotCooldown = 0.5f;
    // The game interface and the name plates, hidden during a map move.
    engine::Ref<ui::CanvasGroup> GameCanvaGroup;
    engine::Ref<ui::CanvasGroup> UsernamesCanvaGroup;
    // The post-processing volume and its two looks: the flight's and the game's.
    engine::Ref<render::Volume> volume;
    // Both profiles are held by shared_ptr, so the one not on show stays alive while the volume
    // displays the other.
    std::shared_ptr<render::VolumeProfile> transitionVolumeProfile;
    std::shared_ptr<render::VolumeProfile> gameVolumeProfile;
    // Map-move presentation delays (read as 0 when negative).
    float mapMoveTransitionPreTeleportDelay = 0.5f;
    float mapMoveTransitionEndDelay = 0.75f;

    // --- State.
    GameState CurrentGameState() const { return IsSpawned() ? Net().CurrentGameState : GameState::Lobby; }
    int CurrentPlayersCount() const;
    GameplayMode CurrentGameplayMode();
    float HunterShotCooldown() const { return hunterShotCooldown; }
    // The same value as HunterShotCooldown(), offered through IHunterShotCooldown so that code
    // holding only the interface can read it.
    float HunterShotCooldownSeconds() const override { return hunterShotCooldown; }
    // The clamp is in this accessor and the next, not in the fields: a field set to -0.5 keeps
    // that value and reads as 0 only from here. Code that uses the field directly would see the
    // negative delay.
    float MapMoveTransitionPreTeleportDelay() const { return mapMoveTransitionPreTeleportDelay < 0 ? 0 : mapMoveTransitionPreTeleportDelay; }
    float MapMoveTransitionEndDelay() const { return mapMoveTransitionEndDelay < 0 ? 0 : mapMoveTransitionEndDelay; }

    // --- Host transitions.
    bool TrySetGameInProgress();
    bool TrySetGameEnded();
    bool TryResetRoomToLobby();

    // --- Counts (host).
    void ShowSelectedGameplayRoleCounts(int hunters, int hiders);
    void StartLiveGameplayRoleCounts();

    // --- Other operations.
    void LeaveRoomAndLoadMainMenu();
    PlayerSpawner* GetMyPlayer() const;
    void MakeHunterUiVisibleFor(net::NetworkObject* player, bool show);
    void MakeHiderUiVisibleFor(net::NetworkObject* player, bool show);
    void StartMapMoveTransitionFor(net::NetworkObject* player);
    void EndMapMoveTransitionFor(net::NetworkObject* player, float delaySeconds);
    void SetGameCanvasVisible(bool visible);

    // --- Messages, music and sounds for one player or every alive player
    // of a role (host; elsewhere nothing is sent). Keys are localised by
    // the recipient, in its own language.
    void ShowMessageFor(net::NetworkObject* player, const std::string& message);
    void ShowLocalizedMessageFor(net::NetworkObject* player, const std::string& key);
    void ShowMessageToRole(PlayerEnsemble role, const std::string& message);
    void ShowLocalizedMessageToRole(PlayerEnsemble role, const std::string& key);
    void ShowShowGameplayToastToRole(PlayerEnsemble role, const std::string& message);
    void ShowPlayerFoundToastToRole(PlayerEnsemble role, const std::string& hunterName, const std::string& hiderName);
    void PlayMusicFor(net::NetworkObject* player, AudioManager::Musics music, bool play);
    void PlayMusicToRole(PlayerEnsemble role, AudioManager::Musics music, bool play);
    void PlaySoundToRole(PlayerEnsemble role, AudioManager::UISounds sound);
    void ShowMapMoveLoadingFor(net::NetworkObject* player);
    void ShowLocalizedMapMoveLoadingFor(net::NetworkObject* player, const std::string& key);
    void ShowMapMoveLoadingFor(net::NetworkObject* player, const std::string& message);
    void HideMapMoveLoadingFor(net::NetworkObject* player, float delaySeconds);
    void ShowMessageToAll(const std::string& message);
    void ShowLocalizedMessageToAll(const std::string& key);
    void ShowGameplayToastToAll(const std::string& message);
    void ShowPlayerFoundToastToAll(const std::string& hunterName, const std::string& hiderName);
    void ShowMessageToHiders(const std::string& message) { ShowMessageToRole(PlayerEnsemble::Hider, message); }
    void ShowMessageToHunters(const std::string& message) { ShowMessageToRole(PlayerEnsemble::Hunter, message); }
    // This and PlayLoseMusic pass play as true, so they can only start a track. A stop goes
    // through PlayMusicToRole or PlayMusicFor with play set to false.
    void PlayWinMusic(PlayerEnsemble role) { PlayMusicToRole(role, AudioManager::Musics::WinMusic, true); }
    void PlayLoseMusic(PlayerEnsemble role) { PlayMusicToRole(role, AudioManager::Musics::LoseMusic, true); }

    // The content rules: nullopt means "not sent".
    static std::optional<std::string> NormalizeMessage(const std::string& message);
    static std::optional<std::string> NormalizeKey(const std::string& key);
    // Returns a plain string, not an optional, so unlike the two rules above it has no way to say
    // "not sent": a caller always gets some name to put in the toast.
    static std::string NormalizeToastName(const std::string& name);

    // --- The hunter's shot (host).
    void ResolveHunterShot(PlayerSpawner* shooter, const PlayerNetworkInput& input) override;
    // Shorthand for a shot without player input: it forwards a default-constructed
    // PlayerNetworkInput to the override, so both forms share one path.
    void ResolveHunterShot(PlayerSpawner* shooter) { ResolveHunterShot(shooter, PlayerNetworkInput{}); }
    void CatchHider(PlayerSpawner* hider);
    // Each resolved shot's outcome, in order (host): for the shooter's view.
    struct ShotRecord {
        net::PlayerRef shooter;
        Ray ray;
        net::PlayerRef hit;  // none on a miss
        // Separate from hit, so a record can name a struck player while this is still false. Read
        // this field, not hit, to learn whether a catch began.
        bool caughtStarted = false;
    };
    engine::SceneEvent<ShotRecord> OnHunterShotResolved;

    // Whether a lobby reset is the local one of a player peer (not a spectator session).
    static bool IsLocalSpectatorSession();

    // --- Messages, in their wire order.
    net::Rpc<net::NetworkString<32>, GameplayMode, int> RPC_TrackMatchStarted{
        *this, "RPC_TrackMatchStarted", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, const net::NetworkString<32>& map, GameplayMode mode, int count) {
            OnTrackMatchStarted(map.Value(), mode, count);
        },
        kHostMessage};
    // C++ builds members in declaration order, which ties the wire order to this listing: a
    // message inserted in the middle moves those after it. The leading PlayerRef of a
    // Player-targeted message is its address, so the handlers leave it unnamed. Handlers that
    // capture this hold the manager's address and are valid only while it stays there.
    net::Rpc<net::PlayerRef> RPC_StartMapMoveTransition{
        *this, "RPC_StartMapMoveTransition", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef) { StartLocalMapMoveTransition(); }, kHostMessage};
    // The delay travels as a number and is handled by the recipient, so the wait is measured on
    // that peer, from the message's arrival.
    net::Rpc<net::PlayerRef, float> RPC_EndMapMoveTransition{
        *this, "RPC_EndMapMoveTransition", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, float delay) { EndLocalMapMoveTransition(delay); },
        kHostMessage};
    net::Rpc<net::PlayerRef, net::NetworkString<64>> RPC_ShowMapMoveLoading{
        *this, "RPC_ShowMapMoveLoading", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<64>& m) { ShowLoadingLocal(m.Value()); },
        kHostMessage};
    // The key travels in a 64-wide string here, while RPC_ShowLocalizedMessage uses 32, the width
    // of GameplayLocalizationKeyMaxLength.
    net::Rpc<net::PlayerRef, net::NetworkString<64>> RPC_ShowLocalizedMapMoveLoading{
        *this, "RPC_ShowLocalizedMapMoveLoading", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<64>& key) {
            ShowLoadingLocal(GameText::Get(key.Value()));
        },
        kHostMessage};
    net::Rpc<net::PlayerRef, float> RPC_HideMapMoveLoading{
        *this, "RPC_HideMapMoveLoading", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, float delay) { HideLoadingLocal(delay); }, kHostMessage};
    // The hunter side is a plain toggle of the hunterUi objects. The hider side below goes through
    // OnMakeHiderUiVisible instead, so a change made to one is not picked up by the other.
    net::Rpc<net::PlayerRef, bool> RPC_MakeHunterUiVisible{
        *this, "RPC_MakeHunterUiVisible", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, bool show) { SetAll(hunterUi, show); }, kHostMessage};
    net::Rpc<net::PlayerRef, bool> RPC_MakeHiderUiVisiable{
        *this, "RPC_MakeHiderUiVisiable", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, bool show) { OnMakeHiderUiVisible(show); }, kHostMessage};
    // The leaver is the message's sender; the parameters are not trusted.
    net::Rpc<net::PlayerRef, net::NetworkString<32>> RPC_RequestLeaveRoom{
        *this, "RPC_RequestLeaveRoom", net::RpcSources::All, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, net::PlayerRef, const net::NetworkString<32>&) {
            OnRequestLeaveRoom(info);
        },
        net::RpcOptions{false, true, false}};
    // Sent to All, so here the PlayerRef is data, not an address: it tells each peer who left, and
    // the handler reads it.
    net::Rpc<net::PlayerRef, net::NetworkString<32>> RPC_PlayerLeftRoom{
        *this, "RPC_PlayerLeftRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, net::PlayerRef player, const net::NetworkString<32>& name) {
            OnPlayerLeftRoom(player, name.Value());
        },
        kHostMessage};
    // Carries a name and no ref, so a handler cannot tell two players of the same name apart, nor
    // recognise by ref that the news is about its own player.
    net::Rpc<net::NetworkString<32>> RPC_PlayerJoinedRoom{
        *this, "RPC_PlayerJoinedRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, const net::NetworkString<32>& name) { OnPlayerJoinedRoom(name.Value()); },
        kHostMessage};
    // Has no parameters because each peer resets its own local objects, which it already holds.
    net::Rpc<> RPC_ApplyLobbyResetPresentation{
        *this, "RPC_ApplyLobbyResetPresentation", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&) { ApplyLobbyResetPresentation(); }, kHostMessage};
    // Its options differ from kHostMessage in the first flag, and match those of
    // RPC_RequestLeaveRoom.
    net::Rpc<> RPC_HostLeftRoom{*this, "RPC_HostLeftRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
                                [this](const net::RpcInfo&) { OnHostLeftRoom(); },
                                net::RpcOptions{false, true, false}};
    net::Rpc<net::PlayerRef, net::NetworkString<64>> RPC_ShowMessage{
        *this, "RPC_ShowMessage", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<64>& m) { ShowMessageLocal(m.Value()); },
        kHostMessage};
    net::Rpc<net::PlayerRef, net::NetworkString<32>> RPC_ShowLocalizedMessage{
        *this, "RPC_ShowLocalizedMessage", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<32>& key) {
            ShowMessageLocal(GameText::Get(key.Value()));
        },
        kHostMessage};
    // Same payload, targeting and handler as RPC_ShowMessage. It is still a message of its own
    // with its own place in the wire order, so folding the two together would move those declared
    // after it.
    net::Rpc<net::PlayerRef, net::NetworkString<64>> RPC_ShowRoleMessage{
        *this, "RPC_ShowRoleMessage", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<64>& m) { ShowMessageLocal(m.Value()); },
        kHostMessage};
    net::Rpc<net::PlayerRef, net::NetworkString<64>> RPC_ShowGamePlayMessage{
        *this, "RPC_ShowGamePlayMessage", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<64>& m) { ShowGameplayToastLocal(m.Value()); },
        kHostMessage};
    // The names travel separately, so the recipient puts the toast together itself. Both have the
    // same type, so swapping hunter and hider would compile without complaint; the hunter comes
    // first throughout.
    net::Rpc<net::PlayerRef, net::NetworkString<32>, net::NetworkString<32>> RPC_ShowPlayerFoundToast{
        *this, "RPC_ShowPlayerFoundToast", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, const net::NetworkString<32>& hunter,
           const net::NetworkString<32>& hider) { ShowPlayerFoundToastLocal(hunter.Value(), hider.Value()); },
        kHostMessage};
    // The track crosses the network as the integer value of AudioManager::Musics, so the enum's
    // numbering is part of what peers must agree on. Reordering it makes peers with a different
    // numbering play another track. RPC_PlaySoundFor depends on UISounds in the same way.
    net::Rpc<net::PlayerRef, int, net::NetworkBool> RPC_PlayMusicFor{
        *this, "RPC_PlayMusicFor", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, int music, net::NetworkBool play) { PlayMusicLocal(music, play); },
        kHostMessage};
    net::Rpc<net::PlayerRef, int> RPC_PlaySoundFor{
        *this, "RPC_PlaySoundFor", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [](const net::RpcInfo&, net::PlayerRef, int sound) { PlaySoundLocal(sound); }, kHostMessage};

    // Local reads for the views and tests.
    int MapMoveTransitionSequence() const { return mapMoveTransitionSequence; }
    bool IsMapMoveTransitionActive() const { return mapMoveTransitionActive; }
    bool IsLeavingRoom() const { return isLeavingRoom; }
    std::size_t ShotCooldownEntries() const { return lastHunterShotTimes.size(); }

protected:
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;

private:
    // Static constexpr, so the Rpc initialisers above can use it although it is declared after
    // them. An ordinary member in this place would still be uninitialised when they run.
    static constexpr net::RpcOptions kHostMessage{true, true, false};

    // IsSpawned() comes first and short-circuits, so authority is not queried before the spawn.
    // Until then the answer is false on every peer, including the one that will be host.
    bool IsHost() const { return IsSpawned() && HasStateAuthority(); }
    // Takes the field by non-const reference and is itself non-const, so const methods such as
    // GetMyPlayer() cannot call it. The template has no body here, so its definition must be
    // visible in the source that uses it.
    template <class T>
    T* Find(engine::Ref<T>& field);
    void SetLobbyState();
    // The tick's steps share one list of the room's gameplay players.
    using PlayerObjects = std::vector<net::NetworkObject*>;
    // The list holds raw pointers, good for the step at hand and not for keeping across ticks,
    // since a player's object may be gone by then. The overloads that take the list let counts and
    // announcements within a tick describe the same set of players.
    void RecountPlayers();
    void RecountPlayers(const PlayerObjects& players);
    void RecountRoles();
    void RecountRoles(const PlayerObjects& players);
    void SetRoleCounts(int hunters, int hiders);
    void AnnounceJoinedPlayers(const PlayerObjects& players);
    void RefreshIndicators();
    static void ShowCount(const std::vector<engine::Ref<engine::GameObject>>& list, int n);
    static void SetAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool active);
    std::string LocalNameForMessages() const;
    static std::string NameOf(PlayerSpawner* spawner);

    void OnTrackMatchStarted(const std::string& map, GameplayMode mode, int count);
    void OnMakeHiderUiVisible(bool show);
    void OnRequestLeaveRoom(const net::RpcInfo& info);
    void OnPlayerLeftRoom(net::PlayerRef player, const std::string& name);
    void OnPlayerJoinedRoom(const std::string& name);
    void ApplyLobbyResetPresentation();
    void OnHostLeftRoom();
    // Role messages: the recipients, and each recipient's own effect.
    std::vector<net::PlayerRef> TargetsOfRole(PlayerEnsemble role) const;
    // The return value says whether target was filled in; on false the caller has no one to send
    // to and must not use it.
    bool TryGetTarget(net::NetworkObject* player, net::PlayerRef& target) const;
    static void ShowMessageLocal(const std::string& message);
    static void ShowGameplayToastLocal(const std::string& message);
    static void ShowPlayerFoundToastLocal(const std::string& hunterName, const std::string& hiderName);
    static void PlayMusicLocal(int music, bool play);
    static void PlaySoundLocal(int sound);
    static void ShowLoadingLocal(const std::string& message);
    static void HideLoadingLocal(float delaySeconds);

    TransitionManager* MyTransitionManager() const;
    void SetVolumeProfile(const std::shared_ptr<render::VolumeProfile>& profile);
    void StartLocalMapMoveTransition();
    void EndLocalMapMoveTransition(float delaySeconds);
    // The sequence is passed by value and so survives the wait unchanged. If move 4 is waiting to
    // end when move 5 starts, the coroutine still holds 4 while mapMoveTransitionSequence has gone
    // on to 5, which is how a stale end can be told from the current one.
    engine::Coroutine EndMapMoveTransitionAfter(float delaySeconds, int sequence);
    void FinishLocalMapMoveTransition(int sequence);
    void ShowGameAfterMapMoveTransition();
    // Takes neither a delay nor a sequence: a lobby reset applies to whichever move is under way,
    // not to a particular one.
    void EndLocalMapMoveTransitionForLobby();

    // The shot's cast: every hit along the ray, nearest first, as the
    // players (or scenery) they belong to.
    struct ShotHit {
        float distance = 0;
        engine::Ref<PlayerSpawner> player;  // null for scenery
    };
    // Scenery stays in the list so that cover can be judged by order: a wall at distance 4 comes
    // before a player at 7, who is therefore behind it. The method is given only the ray, not the
    // shooter, so it cannot itself leave the shooter out of the hits.
    std::vector<ShotHit> CastShot(const Ray& ray) const;

    // Kept outside the replicated block, so each peer's copy is its own. As a set it ignores a ref
    // inserted twice, and a membership test is enough to tell whether a player has been announced.
    std::set<net::PlayerRef> announcedJoinedPlayers;
    std::vector<net::PlayerRef> presentPlayerRefs;  // AnnounceJoinedPlayers' scratch
    // The players, by sorted ref, at the last look, and whether each was announced then.
    std::vector<net::PlayerRef> announcedPresence;
    // Starts false, so an empty first look does not count as already settled.
    bool allPresentAnnounced = false;
    bool isLeavingRoom = false;
    // Not mutable, so the const GetMyPlayer() can read this cache but not refill it; that has to
    // happen in a non-const method.
    engine::Ref<PlayerSpawner> cachedLocalPlayer;
    // A missing entry means no shot is on record, so look players up with find. Operator[] would
    // insert a 0, which reads as a shot at tick 0 and also raises ShotCooldownEntries().
    std::map<net::PlayerRef, int> lastHunterShotTimes;  // ticks
    int mapMoveTransitionSequence = 0;
    bool mapMoveTransitionActive = false;  // from a start until its landing, or a lobby reset
    // Refers to the pending delayed end, so that it can be reached after EndLocalMapMoveTransition
    // has returned.
    engine::CoroutineHandle mapMoveTransitionEndCoroutine;
};

}  // namespace hs
