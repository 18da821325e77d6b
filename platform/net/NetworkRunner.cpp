/*
 * Takes a peer through its session: it opens the cloud link, starts or joins, handles what arrives
 * and tears everything down. The state moves from Idle to Starting to Running and ends in
 * Shutdown, which no method here leaves. In the network tick phase, transport events are queued in
 * incoming_, and HandleIncoming feeds them one at a time through HandleEvent to HandleCloud and,
 * for traffic between peers, to HandleRelayed. While a scene load is pending, both that queue and
 * the ticks stand still. JoinSessionLobby and StartGame hand out tasks that the cloud's reply
 * completes later, or ShutdownInternal if the runner ends first.
 */
#include "platform/net/NetworkRunner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkSceneManagerDefault.h"

namespace hs::net {
namespace {

// Lives in a World slot, so the runners of one World share the list of handlers. Ids count up from
// 1 and are not reused after a removal, so an old id cannot remove a newer handler.
struct CloudConnectionLostEvent {
    std::vector<std::pair<int, NetworkRunner::CloudConnectionLostHandler>> handlers;
    int nextId = 1;
};

// Well inside any cloud's time-out for a quiet peer.
constexpr double kKeepAliveSeconds = 0.5;

constexpr const char* kOverLimits =
    "A name, text, token or property list is longer than the cloud accepts.";

// The returned task is already complete, and nothing in the runner is changed by the refusal
// itself.
tasks::Task<StartGameResult> Refuse(ShutdownReason reason, std::string message) {
    return tasks::FromResult(StartGameResult{false, reason, std::move(message)});
}

}  // namespace

AppSettings& AppSettings::Global() { return engine::World::Current().Slot<AppSettings>(); }

NetworkRunner::NetworkRunner() = default;

// Only closes the link; the full teardown with its callbacks belongs to OnDestroy.
NetworkRunner::~NetworkRunner() {
    if (transport_) transport_->Close();
}

void NetworkRunner::Awake() {
    // The three hooks capture this, so OnDestroy has to remove them before the runner goes away.
    tickHook_ = world().AddPhaseHook(engine::FramePhase::NetworkTick, [this] { NetworkTickPhase(); });
    continuationsHook_ = world().AddPhaseHook(engine::FramePhase::Continuations, [this] { ContinuationsPhase(); });
    renderHook_ = world().AddPhaseHook(engine::FramePhase::NetworkRender, [this] { NetworkRenderPhase(); });
}

void NetworkRunner::OnDestroy() {
    // Receivers still hear OnShutdown, but the object is not destroyed again, since it is already
    // on its way out.
    if (state_ != State::Shutdown) ShutdownInternal(ShutdownReason::Ok, true, false);
    tickHook_.Remove();
    continuationsHook_.Remove();
    renderHook_.Remove();
}

// --- Callbacks.

void NetworkRunner::AddCallbacks(INetworkRunnerCallbacks* callbacks) {
    // Null and repeated receivers are ignored, so one receiver is called once per round. The list
    // holds bare pointers: a receiver must be removed before it is destroyed.
    if (callbacks && std::find(callbacks_.begin(), callbacks_.end(), callbacks) == callbacks_.end())
        callbacks_.push_back(callbacks);
}

void NetworkRunner::RemoveCallbacks(INetworkRunnerCallbacks* callbacks) { std::erase(callbacks_, callbacks); }

// Borrows a spare buffer for the round and returns it at the end, which saves an allocation per
// round. A round started from within a callback finds the spare moved out and simply fills a
// vector of its own.
void NetworkRunner::ForEachCallback(const std::function<void(INetworkRunnerCallbacks&)>& f) {
    // The receivers when the round begins: those added during it hear the next.
    std::vector<INetworkRunnerCallbacks*> round = std::move(callbackRoundSpare_);
    round.assign(callbacks_.begin(), callbacks_.end());
    for (INetworkRunnerCallbacks* c : round) {
        // A receiver removed by an earlier one in this round hears nothing more.
        if (std::find(callbacks_.begin(), callbacks_.end(), c) == callbacks_.end()) continue;
        // One receiver's exception is logged here so that the others still get their call.
        try {
            f(*c);
        } catch (...) {
            Log::Exception(std::current_exception(), "[NetworkRunner] callback");
        }
    }
    round.clear();
    callbackRoundSpare_ = std::move(round);
}

void NetworkRunner::Drop(DropReason reason, const std::string& warning) {
    drops_.Add(reason);
    Log::Warning(warning);
}

int NetworkRunner::AddCloudConnectionLost(CloudConnectionLostHandler handler) {
    auto& event = engine::World::Current().Slot<CloudConnectionLostEvent>();
    int id = event.nextId++;
    event.handlers.emplace_back(id, std::move(handler));
    return id;
}

void NetworkRunner::RemoveCloudConnectionLost(int id) {
    auto& event = engine::World::Current().Slot<CloudConnectionLostEvent>();
    std::erase_if(event.handlers, [id](const auto& entry) { return entry.first == id; });
}

// --- Cloud link.

bool NetworkRunner::EnsureTransport() {
    // A link opened for the lobby is kept and serves StartGame as well.
    if (transport_) return true;
    auto* connector = world().TryGetSlot<CloudConnector>();
    if (connector == nullptr || !connector->Connect) return false;
    transport_ = connector->Connect();
    return transport_ != nullptr;
}

void NetworkRunner::SendToCloud(const cloud::Message& message, Channel channel) {
    if (!transport_) return;
    transport_->Send(channel, cloud::Encode(message));
    // Whatever is sent counts as a sign of life, so keep-alives go out only after a quiet spell.
    lastCloudSend_ = world().clock().NowSeconds();
}

void NetworkRunner::KeepCloudLinkAlive() {
    if (!transport_ || !transport_->IsConnected() || linkLost_) return;
    // After a send at 10.0 nothing happens at 10.4, and both keep-alives leave at 10.5.
    if (world().clock().NowSeconds() - lastCloudSend_ < kKeepAliveSeconds) return;
    // On both channels: the reliable one may stall and the other may lose
    // it, and the cloud needs to hear only one.
    SendToCloud(cloud::KeepAlive{}, Channel::Unreliable);
    SendToCloud(cloud::KeepAlive{}, Channel::Reliable);
}

// The reliable flag picks the channel and also travels in the message, because the receiving peer
// reports it to the RPC handler.
void NetworkRunner::Relay(cloud::RelayTarget target, PlayerRef player, bool reliable, Bytes payload) {
    SendToCloud(cloud::Relay{target, player.RawEncoded, reliable, std::move(payload)},
                reliable ? Channel::Reliable : Channel::Unreliable);
}

int NetworkRunner::CloudPeerId() const { return transport_ ? transport_->LocalId() : 0; }

bool NetworkRunner::IsConnectedToServer() const {
    // A lost link makes this false although the session is still running; it turns true again once
    // the link is restored.
    return IsRunning() && transport_ && transport_->IsConnected() && !linkLost_;
}

ConnectionType NetworkRunner::CurrentConnectionType() const {
    return IsConnectedToServer() ? ConnectionType::Relayed : ConnectionType::None;
}

// --- Starting and stopping.

tasks::Task<StartGameResult> NetworkRunner::JoinSessionLobby(SessionLobby, std::optional<std::string>,
                                                             std::optional<net::AuthenticationValues> authentication,
                                                             std::optional<AppSettings>, bool, bool) {
    if (state_ == State::Shutdown) return Refuse(ShutdownReason::Error, "The runner has shut down.");
    if (state_ != State::Idle) return Refuse(ShutdownReason::AlreadyRunning, "The runner is already in a session.");
    // A second call while the first is pending gets the same task, and its own arguments are not
    // used.
    if (lobbyPending_) return lobbySource_->Task();
    cloud::JoinLobby m{authentication ? *authentication : auth_};
    // Measured before the link is opened or the credentials are stored, so a refused join leaves
    // both as they were.
    if (!cloud::Measure(m).Fits) return Refuse(ShutdownReason::InvalidArguments, kOverLimits);
    if (!EnsureTransport()) return Refuse(ShutdownReason::Error, "No cloud is attached to this World.");
    if (authentication) {
        auth_ = *authentication;
        hasAuth_ = true;
    }
    lobbyPending_ = true;
    lobbySource_.emplace();
    auto task = lobbySource_->Task();
    SendToCloud(m);
    return task;
}

// Everything that can be refused is checked before the runner's state changes, so after a refusal
// the runner is still Idle and StartGame can be called again.
tasks::Task<StartGameResult> NetworkRunner::StartGame(StartGameArgs args) {
    if (state_ == State::Shutdown) return Refuse(ShutdownReason::Error, "The runner has shut down.");
    if (state_ != State::Idle) return Refuse(ShutdownReason::AlreadyRunning, "The runner is already running.");
    if (args.GameMode != net::GameMode::Host && args.GameMode != net::GameMode::Client)
        return Refuse(ShutdownReason::InvalidArguments, "Only the host and client modes are supported.");
    if (args.TickRate < cloud::MinTickRate || args.TickRate > cloud::MaxTickRate)
        return Refuse(ShutdownReason::InvalidArguments, "The tick rate must be between " +
                                                            std::to_string(cloud::MinTickRate) + " and " +
                                                            std::to_string(cloud::MaxTickRate) + ".");

    cloud::StartSession m;
    m.AsHost = args.GameMode == net::GameMode::Host;
    m.SessionName = args.SessionName;
    m.MaxPlayers = args.PlayerCount.value_or(16);
    m.IsOpen = args.IsOpen;
    m.IsVisible = args.IsVisible;
    m.EnableClientSessionCreation = args.EnableClientSessionCreation;
    m.Properties = args.SessionProperties;
    // No scene is sent as -1; HandleStartReply loads a scene only for an index of 0 or more.
    m.SceneIndex = args.Scene ? args.Scene->BuildIndex : -1;
    m.TickRate = args.TickRate;
    m.Region = args.CustomAppSettings ? args.CustomAppSettings->FixedRegion : std::string();
    // Without credentials of its own, the start uses those kept from an earlier lobby join.
    m.Auth = args.AuthValues ? *args.AuthValues : auth_;
    m.ConnectionToken = args.ConnectionToken;
    // The cloud would drop such a start as malformed and it would never end.
    if (!cloud::Measure(m).Fits) return Refuse(ShutdownReason::InvalidArguments, kOverLimits);
    if (!EnsureTransport()) return Refuse(ShutdownReason::Error, "No cloud is attached to this World.");

    gameMode_ = args.GameMode;
    isServer_ = m.AsHost;
    if (args.AuthValues) {
        auth_ = *args.AuthValues;
        hasAuth_ = true;
    }
    // From here on args is moved from; the message and the members above had to take their values
    // first.
    startArgs_ = std::move(args);
    state_ = State::Starting;
    startSource_.emplace();
    auto task = startSource_->Task();
    SendToCloud(m);
    return task;
}

void NetworkRunner::HandleStartReply(const cloud::StartReply& reply) {
    // A reply that comes when no start is under way is ignored.
    if (state_ != State::Starting) return;
    if (!reply.Ok) {
        // A refused start ends the runner; the reason travels in the result,
        // not through OnShutdown.
        state_ = State::Shutdown;
        isServer_ = false;
        inLobby_ = false;
        if (transport_) transport_->Close();
        FinishPending(StartGameResult{false, static_cast<ShutdownReason>(reply.Reason), reply.Message});
        return;
    }
    state_ = State::Running;
    inLobby_ = false;
    localPlayer_ = PlayerRef{reply.LocalPlayer};
    tickRate_ = reply.TickRate;
    // Ticks count from 0 at the moment the reply is handled, with this peer's clock as the origin.
    tick_ = 0;
    tickOrigin_ = world().clock().NowSeconds();
    sceneIndex_ = reply.SceneIndex;
    // The cloud has the last word on the user id, whatever the credentials said.
    auth_.UserId = reply.UserId;
    session_ = net::SessionInfo::FromData(reply.Session, this);
    if (hasAuth_ && auth_.AuthType == CustomAuthenticationType::Custom) {
        std::map<std::string, std::string> response{{"UserId", reply.UserId}};
        ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnCustomAuthenticationResponse(*this, response); });
    }
    if (!isServer_) ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnConnectedToServer(*this); });
    // The game's success step for the start comes before the scene's load
    // callbacks; everything the cloud sent after the reply waits for the load.
    sceneLoadPending_ = state_ == State::Running && sceneIndex_ >= 0;
    // A callback above may have shut the runner down. FinishPending has then already ended the
    // start as failed, and this success finds no source left to complete.
    FinishPending(StartGameResult{true, ShutdownReason::Ok, {}});
}

void NetworkRunner::ContinuationsPhase() {
    if (!sceneLoadPending_) return;
    // This runs from its own hook and also at the start of the network tick. Clearing the flag
    // before loading keeps the same request from being loaded twice.
    sceneLoadPending_ = false;
    if (state_ == State::Running) LoadNetworkScene(sceneIndex_);
}

void NetworkRunner::FinishPending(StartGameResult result) {
    if (startSource_) {
        // The source leaves the member before it is completed, so code that reacts to the result
        // finds no start pending.
        auto source = std::move(*startSource_);
        startSource_.reset();
        source.TrySetResult(result);
    }
    // A lobby join that still awaits its reply keeps its source, because HandleCloud will need it.
    if (lobbySource_ && !lobbyPending_) lobbySource_.reset();
}

tasks::Task<void> NetworkRunner::Shutdown(bool destroyGameObject, net::ShutdownReason reason, bool) {
    if (state_ == State::Shutdown) {
        // A runner that has already ended can still be asked to destroy its object.
        if (destroyGameObject && gameObject()) world().Destroy(gameObject());
        return tasks::CompletedTask();
    }
    // The teardown is finished when this returns, hence the completed task.
    ShutdownInternal(reason, true, destroyGameObject);
    return tasks::CompletedTask();
}

void NetworkRunner::ShutdownInternal(net::ShutdownReason reason, bool notify, bool destroyObject) {
    if (state_ == State::Shutdown) return;
    // Set before anything else, so that a Shutdown call made from a callback below does not start
    // a second teardown.
    state_ = State::Shutdown;
    inLobby_ = false;
    sceneLoadPending_ = false;
    incoming_.clear();
    if (transport_) {
        transport_->Close();
        transport_.reset();
    }
    // A list of its own, so the loop does not walk a container that RemoveObject may change.
    std::vector<NetworkObject*> live = SpawnedObjects();
    for (NetworkObject* o : live) RemoveObject(*o, !o->IsSceneObject());
    players_.clear();
    clients_.clear();
    inputs_.clear();
    history_.clear();
    received_.clear();
    unplaced_.Clear();
    inputRedundancy_.Reset();
    heldRpcs_.clear();
    playerObjects_.clear();
    // A start or lobby join cut short by an ordinary shutdown reports OperationCanceled, since a
    // failed result with the reason Ok would contradict itself. Other reasons pass through
    // unchanged.
    StartGameResult ended{false, reason == ShutdownReason::Ok ? ShutdownReason::OperationCanceled : reason,
                          "The runner shut down."};
    if (lobbySource_) {
        lobbyPending_ = false;
        lobbySource_->TrySetResult(ended);
        lobbySource_.reset();
    }
    FinishPending(ended);
    // Comes after the clean-up, so a receiver sees a runner without players, link or pending
    // tasks. The object is destroyed only after this round.
    if (notify) ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnShutdown(*this, reason); });
    if (destroyObject && gameObject()) world().Destroy(gameObject());
}

// --- Session.

bool NetworkRunner::CanWriteSession() const { return IsServer() && session_.IsValid(); }

// Only the changes are sent; merged serves to count the properties the session would hold
// afterwards. The result is false when nothing was sent.
bool NetworkRunner::WriteSession(std::optional<bool> open, std::optional<bool> visible,
                                 const SessionProperties& changes, const SessionProperties& merged) {
    cloud::UpdateSession update{open, visible, changes};
    // Each refusal uses up one count, so a value of 2 turns down the next two writes and lets the
    // third go on to the limit check.
    if (refusedSessionWrites_ > 0) {
        --refusedSessionWrites_;
        Log::Warning("[NetworkRunner] Refused a session change (a test's fault).");
        return false;
    }
    if (merged.size() > cloud::MaxProperties || !cloud::Measure(update).Fits) {
        Log::Warning("[NetworkRunner] Refused a session change: a session holds at most " +
                     std::to_string(cloud::MaxProperties) + " properties, with names of at most " +
                     std::to_string(cloud::MaxNameBytes) + " bytes.");
        return false;
    }
    SendToCloud(update);
    return true;
}

// --- Players.

std::vector<PlayerRef> NetworkRunner::ActivePlayers() const {
    std::vector<PlayerRef> out;
    for (const auto& [player, data] : players_) out.push_back(player);
    return out;
}

// Needs the host: the commit message that sets the flag, token and user id is ignored on clients.
bool NetworkRunner::IsPlayerCommitted(PlayerRef player) const {
    auto it = players_.find(player);
    return isServer_ && it != players_.end() && it->second.committed;
}

std::optional<Bytes> NetworkRunner::GetPlayerConnectionToken(PlayerRef player) const {
    if (!IsPlayerCommitted(player)) return std::nullopt;
    // The lookup cannot throw, because a committed player has an entry in players_.
    return players_.at(player).token;
}

std::optional<std::string> NetworkRunner::GetPlayerUserId(PlayerRef player) const {
    if (!IsPlayerCommitted(player)) return std::nullopt;
    return players_.at(player).userId;
}

void NetworkRunner::Disconnect(PlayerRef player) {
    if (!IsServer()) {
        Log::Warning("[NetworkRunner] Refused to disconnect " + player.ToString() + ": only the host disconnects players.");
        return;
    }
    // The host cannot remove itself this way, and an unknown player is passed over in silence.
    if (player == localPlayer_ || !players_.count(player)) return;
    // This only asks the cloud. The player stays in players_ until the PlayerLeft message arrives.
    SendToCloud(cloud::DisconnectPlayer{player.RawEncoded});
}

void NetworkRunner::SetPlayerObject(PlayerRef player, NetworkObject* object) {
    // Null clears the entry instead of storing an empty reference.
    if (object == nullptr) playerObjects_.erase(player);
    else playerObjects_[player] = engine::Ref<NetworkObject>(object);
}

bool NetworkRunner::TryGetPlayerObject(PlayerRef player, NetworkObject*& out) const {
    out = GetPlayerObject(player);
    return out != nullptr;
}

NetworkObject* NetworkRunner::GetPlayerObject(PlayerRef player) const {
    auto it = playerObjects_.find(player);
    if (it == playerObjects_.end()) return nullptr;
    NetworkObject* o = it->second.Get();
    // An entry can outlive its object, so one that is gone or no longer valid is reported as null.
    return o && o->IsValid() ? o : nullptr;
}

void NetworkRunner::SetPlayerAlwaysInterested(PlayerRef, NetworkObject*, bool) {}

// --- Incoming traffic.

void NetworkRunner::NetworkTickPhase() {
    ContinuationsPhase();  // a load still waiting goes first
    ReadTransport();
    // Checked after reading, since an event just handled may have ended the session or asked for a
    // scene load.
    if (state_ == State::Running && !sceneLoadPending_) RunTicks();
    KeepCloudLinkAlive();
}

void NetworkRunner::ReadTransport() {
    // Events are collected even while a scene load holds up their handling, so they wait in order.
    if (transport_)
        for (auto& event : transport_->Receive()) incoming_.push_back(std::move(event));
    HandleIncoming();
}

void NetworkRunner::HandleIncoming() {
    // The load flag is tested again for each event: a start reply can set it, and the messages
    // behind that reply then stay queued until the load has begun.
    while (!incoming_.empty() && !sceneLoadPending_) {
        if (state_ == State::Shutdown) {
            incoming_.clear();
            return;
        }
        // Moved out before it is handled, because a shutdown during the handling clears incoming_.
        TransportEvent event = std::move(incoming_.front());
        incoming_.pop_front();
        HandleEvent(event);
    }
}

void NetworkRunner::HandleEvent(const TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::Message: {
            auto message = cloud::Decode(event.bytes);
            if (!message) {
                Drop(DropReason::Malformed, "[NetworkRunner] Dropped a malformed message of " +
                                                std::to_string(event.bytes.size()) + " bytes from the cloud.");
                return;
            }
            HandleCloud(*message);
            return;
        }
        case TransportEvent::Kind::ConnectionLost:
        case TransportEvent::Kind::Closed: {
            // The cloud closes a link it has not heard from for its time-out.
            bool closed = event.kind == TransportEvent::Kind::Closed;
            linkLost_ = true;
            // A copy, so a handler may add or remove handlers while the loop runs.
            auto handlers = world().Slot<CloudConnectionLostEvent>().handlers;
            ShutdownReason reason = ShutdownReason::ConnectionTimeout;
            for (auto& [id, handler] : handlers) {
                try {
                    // The last argument is true when the link is only lost and may come back, and
                    // false when it is closed for good.
                    handler(this, reason, !closed);
                } catch (...) {
                    Log::Exception(std::current_exception(), "[NetworkRunner] cloud connection lost handler");
                }
            }
            // A lost link leaves the session in place to wait for ConnectionRestored; only a
            // closed one ends the runner.
            if (closed) ShutdownInternal(reason, true, false);
            return;
        }
        case TransportEvent::Kind::ConnectionRestored:
            linkLost_ = false;
            ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnConnectedToServer(*this); });
            return;
    }
}

void NetworkRunner::HandleCloud(const cloud::Message& message) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, cloud::LobbyJoined>) {
                if (!lobbyPending_) return;
                lobbyPending_ = false;
                // Source and pending flag are both cleared before a result is given, so a new
                // lobby join can begin from the code that receives it.
                auto source = std::move(*lobbySource_);
                lobbySource_.reset();
                if (!m.Ok) {
                    source.TrySetResult(StartGameResult{false, static_cast<ShutdownReason>(m.Reason),
                                                        "The cloud refused the lobby join."});
                    return;
                }
                inLobby_ = true;
                auth_.UserId = m.UserId;
                if (hasAuth_ && auth_.AuthType == CustomAuthenticationType::Custom) {
                    std::map<std::string, std::string> response{{"UserId", m.UserId}};
                    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnCustomAuthenticationResponse(*this, response); });
                }
                // Completed last, when the user id is stored and the authentication callback has
                // run.
                source.TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
            } else if constexpr (std::is_same_v<T, cloud::SessionList>) {
                if (!inLobby_) return;
                std::vector<net::SessionInfo> list;
                for (const auto& data : m.Sessions) list.push_back(net::SessionInfo::FromData(data));
                ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnSessionListUpdated(*this, list); });
            } else if constexpr (std::is_same_v<T, cloud::StartReply>) {
                HandleStartReply(m);
            } else if constexpr (std::is_same_v<T, cloud::ConnectRequest>) {
                if (!IsServer()) return;
                NetworkConnectRequest request;
                ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnConnectRequest(*this, request, m.Token); });
                // The answer goes out once the receivers have had their say, and RequestId ties it
                // to the request.
                SendToCloud(cloud::ConnectReply{m.RequestId, !request.IsRefused()});
            } else if constexpr (std::is_same_v<T, cloud::PlayerJoined>) {
                if (!IsRunning()) return;
                PlayerRef player{m.Player};
                // Keeps the data of a player already listed, so a repeated join does not wipe a
                // commit. The entry exists before the callbacks run.
                players_.try_emplace(player);
                // Holds remote players only. HandleRelayed accepts input just from senders listed
                // here.
                if (isServer_ && player != localPlayer_) clients_.try_emplace(player);
                ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnPlayerJoined(*this, player); });
            } else if constexpr (std::is_same_v<T, cloud::PlayerLeft>) {
                if (!IsRunning()) return;
                PlayerRef player{m.Player};
                // The player is gone from these maps before OnPlayerLeft, so the token and user id
                // can no longer be read there. The entry in playerObjects_ stays, which lets a
                // receiver still look up the player's object.
                players_.erase(player);
                clients_.erase(player);
                inputs_.erase(player);
                ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnPlayerLeft(*this, player); });
            } else if constexpr (std::is_same_v<T, cloud::PlayerCommitted>) {
                if (!IsServer()) return;
                PlayerRef player{m.Player};
                // A commit for a player who is not listed is ignored rather than creating an
                // entry.
                if (auto it = players_.find(player); it != players_.end()) it->second = PlayerData{true, m.Token, m.UserId};
            } else if constexpr (std::is_same_v<T, cloud::SessionUpdated>) {
                if (IsRunning()) session_ = net::SessionInfo::FromData(m.Session, this);
            } else if constexpr (std::is_same_v<T, cloud::Relayed>) {
                if (IsRunning()) HandleRelayed(m);
            } else if constexpr (std::is_same_v<T, cloud::Removed>) {
                auto reason = static_cast<ShutdownReason>(m.Reason);
                // The cloud is done with this peer: the callbacks below see it
                // disconnected.
                if (transport_) {
                    transport_->Close();
                    transport_.reset();
                }
                // Only a client hears that it was disconnected; the host goes straight on to
                // OnShutdown.
                if (!isServer_) {
                    auto why = reason == ShutdownReason::DisconnectedByServerLogic ? NetDisconnectReason::ByRemote
                                                                                   : NetDisconnectReason::SessionClosed;
                    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnDisconnectedFromServer(*this, why); });
                }
                ShutdownInternal(reason, true, false);
            } else {
                Drop(DropReason::NotAllowed, "[NetworkRunner] Dropped a message meant for the cloud.");
            }
        },
        message);
}

void NetworkRunner::HandleRelayed(const cloud::Relayed& relayed) {
    PlayerRef sender{relayed.Sender};
    auto kind = peer::PeekKind(relayed.Payload);
    if (!kind) {
        Drop(DropReason::Malformed, "[NetworkRunner] Dropped a malformed message from " + sender.ToString() + ".");
        return;
    }
    switch (*kind) {
        case peer::Kind::Snapshot:
            // State flows one way, from the host to the clients, so the host takes no snapshot and
            // a client takes none from another client.
            if (isServer_ || sender != PlayerRef{cloud::HostPlayer}) {
                Drop(DropReason::NotAllowed,
                     "[NetworkRunner] Dropped state from " + sender.ToString() + ", which is not the host.");
                return;
            }
            ApplySnapshot(relayed.Payload);
            return;
        case peer::Kind::Input: {
            auto link = clients_.find(sender);
            if (!isServer_ || link == clients_.end()) {
                Drop(DropReason::NotAllowed, "[NetworkRunner] Dropped input from " + sender.ToString() +
                                                 ", which is not a client of this host.");
                return;
            }
            auto input = peer::DecodeInput(relayed.Payload);
            if (!input) {
                Drop(DropReason::Malformed,
                     "[NetworkRunner] Dropped a malformed input message from " + sender.ToString() + ".");
                return;
            }
            // An acknowledgement of a tick this host has not reached yet is left out.
            if (input->AckTick <= tick_) NoteAck(link->second, input->AckTick);
            // Keeps the newest send time, so a message that arrives out of order cannot turn it
            // back.
            link->second.lastSendTime = std::max(link->second.lastSendTime, input->SendTime);
            InputRecords& records = InputsOf(sender);
            for (const auto& [tick, record] : input->Records) {
                // Accepts about two seconds to either side of the current tick. With tick_ at 1000
                // and 60 ticks a second, records for 881 to 1120 pass.
                if (tick <= tick_ - 2 * tickRate_ || tick > tick_ + 2 * tickRate_) continue;
                // In the same example, a record for 1001 or later is filed under its own tick. One
                // for 1000 or earlier missed its turn and goes to AddLate along with 1001, the
                // next tick to run.
                if (tick > tick_) records.Add(tick, record);
                else records.AddLate(tick, tick_ + 1, record);
            }
            return;
        }
        case peer::Kind::Rpc: HandleRpc(sender, relayed.Reliable, relayed.Payload); return;
    }
}

}  // namespace hs::net
