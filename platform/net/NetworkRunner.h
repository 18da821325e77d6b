#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/net/AuthenticationValues.h"
#include "platform/net/CloudProtocol.h"
#include "platform/net/DropReason.h"
#include "platform/net/InputMessage.h"
#include "platform/net/InputLead.h"
#include "platform/net/InputRedundancy.h"
#include "platform/net/UnplacedObjects.h"
#include "platform/net/InputRecords.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunnerCallbacks.h"
#include "platform/net/RpcHeader.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/ShutdownReason.h"
#include "platform/net/Snapshot.h"
#include "platform/net/Transport.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::net {

class NetworkSceneManagerDefault;
class NetworkTemplateTable;

struct SceneRef {
    int BuildIndex = -1;
    static SceneRef FromIndex(int buildIndex) { return SceneRef{buildIndex}; }
    bool IsValid() const { return BuildIndex >= 0; }
};

struct AppSettings {
    std::string AppId = "hideseek-local";
    std::string FixedRegion;
    // Every connection is relayed by the cloud here; the switch is kept.
    bool UseDirectConnections = true;

    // The current World's settings; a start takes a copy (with its own
    // fixed region) through StartGameArgs::CustomAppSettings.
    static AppSettings& Global();
};

enum class SessionLobby : int { ClientServer = 0, Shared = 1, Custom = 2 };

struct StartGameArgs {
    net::GameMode GameMode = net::GameMode::Host;
    std::string SessionName;
    std::optional<int> PlayerCount;  // the host's limit; 16 without one
    bool IsOpen = true;
    bool IsVisible = true;
    bool EnableClientSessionCreation = false;
    std::optional<AuthenticationValues> AuthValues;
    Bytes ConnectionToken;
    net::SessionProperties SessionProperties;
    std::optional<SceneRef> Scene;
    NetworkSceneManagerDefault* SceneManager = nullptr;
    std::optional<AppSettings> CustomAppSettings;
    // No direct peer-to-peer attempts: everything goes through the relay.
    bool RelayOnly = false;
    // Network ticks per second (the host's; clients follow the session's).
    int TickRate = 60;
};

struct StartGameResult {
    bool Ok = false;
    net::ShutdownReason ShutdownReason = net::ShutdownReason::Ok;
    std::string ErrorMessage;
};

// One peer's end of the networking service: a component on an object the
// app keeps across scene loads. The host simulates and owns every networked
// object; a client sends input and RPCs and renders the host's state. Its
// work runs in the World's frame: messages and ticks in the NetworkTick
// phase, change callbacks and Render in the NetworkRender phase.
class NetworkRunner final : public engine::Behaviour, private SessionWriter {
public:
    NetworkRunner();
    ~NetworkRunner() override;

    // This peer sends per-tick input (OnInput is asked each tick).
    bool ProvideInput = false;

    tasks::Task<StartGameResult> StartGame(StartGameArgs args);
    tasks::Task<StartGameResult> JoinSessionLobby(SessionLobby lobby, std::optional<std::string> lobbyId = {},
                                                  std::optional<AuthenticationValues> authentication = {},
                                                  std::optional<AppSettings> customAppSettings = {},
                                                  bool useDefaultCloudPorts = false, bool useCachedRegions = true);
    // Leaves the cloud at once (the task is already complete): OnShutdown
    // with the reason to the receivers still added, networked objects
    // despawned, and the runner's object destroyed when asked.
    tasks::Task<void> Shutdown(bool destroyGameObject = true, net::ShutdownReason reason = net::ShutdownReason::Ok,
                               bool forceShutdownProcedure = false);

    // Take effect at once, also during a callback.
    void AddCallbacks(INetworkRunnerCallbacks* callbacks);
    void RemoveCallbacks(INetworkRunnerCallbacks* callbacks);

    // --- State.
    bool IsRunning() const { return state_ == State::Running; }
    bool IsShutdown() const { return state_ == State::Shutdown; }
    bool IsStarting() const { return state_ == State::Starting; }
    bool IsServer() const { return isServer_ && IsRunning(); }
    bool IsClient() const { return !isServer_ && IsRunning(); }
    bool IsPlayer() const { return IsRunning(); }
    bool IsInSession() const { return IsRunning() && session_.IsValid(); }
    bool IsInSessionLobby() const { return inLobby_; }
    bool IsConnectedToServer() const;
    bool IsResimulation() const { return false; }
    bool IsForward() const { return true; }
    net::GameMode GameMode() const { return gameMode_; }
    PlayerRef LocalPlayer() const { return localPlayer_; }
    const net::SessionInfo& SessionInfo() const { return session_; }
    net::SessionInfo& SessionInfo() { return session_; }
    // A test's fault: the next `count` session changes are refused as one
    // past the cloud's limits is, and change nothing.
    void RefuseNextSessionWrites(int count) { refusedSessionWrites_ = count; }
    const net::AuthenticationValues& AuthenticationValues() const { return auth_; }
    bool HasAuthenticationValues() const { return hasAuth_; }
    ConnectionType CurrentConnectionType() const;
    // The cloud's id of this runner's link (fault injection); 0 without one.
    int CloudPeerId() const;

    // --- Time. The tick counts from 1; a client's is its estimate of the host's.
    int Tick() const { return tick_; }
    int TickRate() const { return tickRate_; }
    float DeltaTime() const { return 1.0f / static_cast<float>(tickRate_); }
    float SimulationTime() const { return static_cast<float>(tick_) / static_cast<float>(tickRate_); }

    // --- Players.
    std::vector<PlayerRef> ActivePlayers() const;
    bool IsPlayerCommitted(PlayerRef player) const;
    // Host: the token the player joined with and the id the cloud verified
    // (its own included); empty until committed, and on clients.
    std::optional<Bytes> GetPlayerConnectionToken(PlayerRef player) const;
    std::optional<std::string> GetPlayerUserId(PlayerRef player) const;
    // Host only: the cloud removes the player.
    void Disconnect(PlayerRef player);
    void SetPlayerObject(PlayerRef player, NetworkObject* object);
    bool TryGetPlayerObject(PlayerRef player, NetworkObject*& out) const;
    NetworkObject* GetPlayerObject(PlayerRef player) const;
    // Every object goes to every peer; accepted for the game's calls.
    void SetPlayerAlwaysInterested(PlayerRef player, NetworkObject* object, bool alwaysInterested);

    // --- Objects (host).
    using OnBeforeSpawned = std::function<void(NetworkRunner&, NetworkObject&)>;
    // The template's object with its state, spawned at once on the host
    // (Spawned runs before this returns) and on clients with the next
    // snapshot. nullptr on a client or for an unknown template (logged);
    // an exception of the initialiser propagates and nothing is spawned.
    NetworkObject* Spawn(NetworkPrefabRef prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                         std::optional<PlayerRef> inputAuthority = {}, OnBeforeSpawned onBeforeSpawned = {});
    void Despawn(NetworkObject* object);
    NetworkObject* FindObject(NetworkId id) const;
    std::vector<NetworkObject*> SpawnedObjects() const;

    // Host, in a tick: that tick's input record of the player.
    template <typename T>
    bool GetInput(PlayerRef player, T& out) const {
        return NetworkInput::TryRead(FindInputRecord(player, tick_), out);
    }
    // The record itself, without a copy; null when there is none.
    const Bytes* FindInputRecord(PlayerRef player, int tick) const;

    // --- What this runner received and dropped (logged as it happened), by reason.
    std::uint64_t DroppedMessages(DropReason reason) const { return drops_.Of(reason); }
    std::uint64_t DroppedMessages() const { return drops_.Total(); }
    // Client: the records each input message carries now.
    int InputCopies() const { return inputRedundancy_.Copies(); }

    // --- The World's cloud-connection-lost notification: for any runner of
    // the World, with the reason and whether the link may come back.
    using CloudConnectionLostHandler = std::function<void(NetworkRunner*, net::ShutdownReason, bool reconnecting)>;
    static int AddCloudConnectionLost(CloudConnectionLostHandler handler);
    static void RemoveCloudConnectionLost(int id);

    // Internal (RpcSlot): sends or runs an RPC by its rules.
    void SendRpc(RpcSlot& rpc, const Bytes& args, PlayerRef targetPlayer,
                 const std::function<void(const RpcInfo&)>& runLocal);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class State { Idle, Starting, Running, Shutdown };
    struct PlayerData {
        bool committed = false;
        Bytes token;
        std::string userId;
    };
    struct ClientLink {
        int ackTick = 0;        // the newest tick the client acknowledged
        std::uint64_t acked = 0;  // bit k: ackTick - k was acknowledged too
        int baselineFloor = 0;  // the newest baseline sent to it, which it keeps
        double lastSendTime = 0;
    };

    // SessionWriter
    bool CanWriteSession() const override;
    bool WriteSession(std::optional<bool> open, std::optional<bool> visible, const SessionProperties& changes,
                      const SessionProperties& merged) override;

    bool EnsureTransport();
    void SendToCloud(const cloud::Message& message, Channel channel = Channel::Reliable);
    void KeepCloudLinkAlive();
    void Relay(cloud::RelayTarget target, PlayerRef player, bool reliable, Bytes payload);
    void ForEachCallback(const std::function<void(INetworkRunnerCallbacks&)>& f);
    void Drop(DropReason reason, const std::string& warning);

    // Frame work.
    void NetworkTickPhase();
    void ContinuationsPhase();
    void NetworkRenderPhase();
    void ReadTransport();
    void HandleIncoming();
    void HandleEvent(const TransportEvent& event);
    void HandleCloud(const cloud::Message& message);
    void HandleStartReply(const cloud::StartReply& reply);
    void HandleRelayed(const cloud::Relayed& relayed);
    void HandleRpc(PlayerRef sender, bool reliable, std::span<const std::uint8_t> payload);
    bool IsNamedTarget(const WireReader& args) const;
    void RunTicks();
    void HostTick();
    void ClientTick();
    void SendSnapshots();
    static void NoteAck(ClientLink& link, int tick);
    static std::uint64_t HeldTicks(const ClientLink& link, int oldest);
    // Clients sent the same encoding: its baseline tick (0: the whole state).
    struct BaselineGroup {
        int tick = 0;
        std::vector<std::pair<PlayerRef, ClientLink*>> clients;
    };
    // In ascending tick order; valid until the next call.
    std::span<BaselineGroup> ChooseBaselines();
    std::vector<std::pair<PlayerRef, ClientLink*>>& BaselineGroupOf(int tick);
    void ApplySnapshot(const Bytes& payload);
    void ApplyObjects(const peer::Snapshot* applied, const peer::Snapshot& snapshot);
    void RemoveObjectsNotIn(const peer::Snapshot* applied, const peer::Snapshot& snapshot);
    NetworkObject* PlaceObject(NetworkId id, const peer::ObjectState& state, const NetworkTemplateTable& templates);
    void ShutdownInternal(net::ShutdownReason reason, bool notify, bool destroyObject);
    void FinishPending(StartGameResult result);

    // Objects.
    void LoadNetworkScene(int buildIndex);
    void BindSceneObjects();
    NetworkObject* Adopt(NetworkObject& object, NetworkId id, NetworkPrefabRef prefab, PlayerRef inputAuthority);
    void CallSpawned(NetworkObject& object);
    void RemoveObject(NetworkObject& object, bool destroy);
    peer::Snapshot CaptureSnapshot(peer::Snapshot storage);
    struct BehaviourWalk {
        explicit BehaviourWalk(NetworkRunner& runner);
        ~BehaviourWalk();
        BehaviourWalk(const BehaviourWalk&) = delete;
        BehaviourWalk& operator=(const BehaviourWalk&) = delete;
        NetworkRunner& runner_;
        std::vector<NetworkBehaviour*> items;
    };
    std::vector<NetworkBehaviour*> walkSpare_;
    const std::vector<NetworkBehaviour*>& WalkedBehaviours();
    std::vector<NetworkBehaviour*> walk_;
    bool walkBuilt_ = false;
    std::uint64_t walkObjectsEpoch_ = 0;
    std::uint64_t walkBehaviourEpoch_ = 0;
    // Grows whenever an object is adopted, spawned or removed.
    std::uint64_t objectsEpoch_ = 0;
    // objects_ resolved, in id order, without the destroyed ones.
    using LiveObject = std::pair<NetworkId, NetworkObject*>;
    const std::vector<LiveObject>& LiveObjects();
    std::vector<LiveObject> liveObjects_;
    bool liveObjectsBuilt_ = false;
    std::uint64_t liveObjectsEpoch_ = 0;
    std::uint64_t liveObjectsWatched_ = 0;

    State state_ = State::Idle;
    DropCounts drops_;
    bool isServer_ = false;
    net::GameMode gameMode_ = net::GameMode::Host;
    PlayerRef localPlayer_;
    net::SessionInfo session_;
    net::AuthenticationValues auth_;
    bool hasAuth_ = false;
    bool inLobby_ = false;
    bool lobbyPending_ = false;
    bool linkLost_ = false;
    std::unique_ptr<Transport> transport_;
    int refusedSessionWrites_ = 0;
    double lastCloudSend_ = 0;  // clock seconds
    std::optional<tasks::TaskCompletionSource<StartGameResult>> startSource_;
    std::optional<tasks::TaskCompletionSource<StartGameResult>> lobbySource_;
    StartGameArgs startArgs_;
    std::vector<INetworkRunnerCallbacks*> callbacks_;
    // ForEachCallback's copy of callbacks_, kept for the next round (a
    // round inside a round makes one of its own).
    std::vector<INetworkRunnerCallbacks*> callbackRoundSpare_;
    engine::PhaseHookHandle tickHook_;
    engine::PhaseHookHandle continuationsHook_;
    engine::PhaseHookHandle renderHook_;
    // Events read from the cloud, handled in order; held while the scene load
    // of a just completed start waits.
    std::deque<TransportEvent> incoming_;
    // A successful start completes its task first; the session's scene loads
    // once the frame's continuations (the awaiting chain) have run.
    bool sceneLoadPending_ = false;

    int tickRate_ = 60;
    int tick_ = 0;
    bool inTick_ = false;  // FixedUpdateNetwork is running
    double tickOrigin_ = 0;  // clock seconds at tick 0
    int sceneIndex_ = -1;

    std::map<PlayerRef, PlayerData> players_;
    std::map<PlayerRef, engine::Ref<NetworkObject>> playerObjects_;
    std::map<NetworkId, engine::Ref<NetworkObject>> objects_;
    std::map<NetworkId, engine::Ref<NetworkObject>> sceneObjects_;  // client: placed, not yet spawned
    NetworkId nextObjectId_ = 1;

    // Host.
    std::map<PlayerRef, ClientLink> clients_;
    PlayerInputs inputs_;
    InputRecords& InputsOf(PlayerRef player);
    std::deque<peer::Snapshot> history_;
    // ChooseBaselines' storage, reused: counts, clients still to place, and
    // groups, of which the first baselineGroupsUsed_ are this tick's.
    std::vector<int> baselineSharing_;
    std::vector<std::pair<PlayerRef, ClientLink*>> baselineOpen_;
    std::vector<BaselineGroup> baselineGroups_;
    std::size_t baselineGroupsUsed_ = 0;
    // The state message's fan-out, its buffers kept from tick to tick.
    cloud::Message snapshotFanOut_{cloud::FanOut{}};
    NetworkObject::SpareWords spareWords_;  // capture buffers no snapshot holds
    std::uint64_t captureSerial_ = 0;  // captures so far
    int lastCaptureFrame_ = 0;  // the World frame of the last one

    // Client.
    std::map<int, peer::Snapshot> received_;
    peer::WordsPool receivedWords_;  // the words of received_
    int latestSnapshotTick_ = 0;
    InputLead inputLead_;
    InputRedundancy inputRedundancy_;
    UnplacedObjects unplaced_;
    peer::InputMessage sentInput_;
    // Client: RPCs that overtook the state they follow, run once it is here;
    // one queue per sender, so that one sender's RPCs keep their order and
    // hold up no one else's.
    struct HeldRpc {
        peer::RpcHeader header;
        bool reliable;
        Bytes args;
        double arrivedAt;
    };
    std::map<PlayerRef, std::deque<HeldRpc>> heldRpcs_;
    bool WaitsForState(PlayerRef sender, const peer::RpcHeader& header) const;
    void RunRpc(PlayerRef sender, bool reliable, const peer::RpcHeader& header, WireReader& args);
    void ReplayHeldRpcs();
};

}  // namespace hs::net
