/*
 * Plays the cloud within one process: peers get transports from Connect, and what they send waits
 * in inFlight_ until a call to Pump finds it due by the clock. Pump passes upward packets through
 * Process to the Handle for their type, which changes sessions and queues replies the same way;
 * downward packets land in the inbox that Receive empties. Peers and sessions refer to each other
 * by id and name, and every session member must be in peers_, so a peer leaves its session before
 * it is erased. The fault methods hold, delay or discard packets along this path.
 */
#include "platform/net/LocalCloud.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/TokenBucket.h"
#include "platform/mobile/IdentityToken.h"

namespace hs::net {

// Shared by a transport and its peer, since either can go first. The cloud pointer is nulled when
// the cloud is destroyed, and closed keeps a transport whose peer was removed from calling into
// it. Events left in the inbox can still be read after that.
struct LocalCloud::Link {
    LocalCloud* cloud = nullptr;
    int peerId = 0;
    std::vector<TransportEvent> inbox;
    bool connected = true;
    bool closed = false;
};

struct LocalCloud::Peer {
    int id = 0;
    std::shared_ptr<Link> link;
    bool dropped = false;
    bool vanished = false;
    std::int64_t lastHeardUs = 0;
    // Reliable packets in either direction are not due before this time; unreliable ones ignore
    // it.
    std::int64_t stalledUntilUs = 0;
    TokenBucket relayBudget{0, 0};
    std::vector<Packet> heldUp;
    std::vector<Packet> heldDown;
    // Due time of the last reliable packet, at index 0 for those going up to the cloud and 1 for
    // those coming down. Later ones may not be due earlier.
    std::int64_t lastReliableDue[2] = {0, 0};
    bool inLobby = false;
    // Tells an empty list that was sent from no list sent yet; lastList is empty in both cases.
    bool listSent = false;
    std::vector<SessionInfo::Data> lastList;
    // At most one of session and joining is set: StartSession refuses a peer that has either, and
    // the host's reply clears joining before session is filled.
    std::string session;
    std::string joining;  // the session whose host has yet to answer its join
    std::int32_t player = 0;
    std::string userId;
    Bytes token;
    std::uint64_t bytesTo = 0;
    std::uint64_t bytesFrom = 0;
};

struct LocalCloud::Session {
    SessionInfo::Data data;
    int hostPeer = 0;
    std::map<std::int32_t, int> members;  // player -> peer
    // Only rises, so the number of a player who left is not given to another in the same session.
    std::int32_t nextPlayer = 1;
    std::int32_t sceneIndex = -1;
    std::int32_t tickRate = 60;
    std::uint32_t nextRequest = 1;
    std::map<std::uint32_t, int> pending;  // request -> peer
    // Players whose PlayerCommitted waits for ReleaseIdentityCommit.
    std::set<std::int32_t> heldCommits;
};

namespace {

// What a client reads when its host is gone (left, dropped, timed out or
// vanished): the room no longer exists.
constexpr ShutdownReason kHostGone = ShutdownReason::GameNotFound;

// Rounds instead of truncating, so a product that floating point leaves a hair below a whole
// microsecond does not lose one.
std::int64_t Microseconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e6)); }

class LocalTransport final : public Transport {
public:
    explicit LocalTransport(std::shared_ptr<LocalCloud::Link> link) : link_(std::move(link)) {}
    ~LocalTransport() override { Close(); }

    void Send(Channel channel, Bytes bytes) override;
    std::vector<TransportEvent> Receive() override {
        std::vector<TransportEvent> out;
        // The swap hands over all that has arrived and leaves the inbox empty, so each event is
        // read once.
        out.swap(link_->inbox);
        return out;
    }
    bool IsConnected() const override { return link_->cloud != nullptr && link_->connected && !link_->closed; }
    int LocalId() const override { return link_->peerId; }
    void Close() override;

private:
    std::shared_ptr<LocalCloud::Link> link_;
};

}  // namespace

void LocalTransport::Send(Channel channel, Bytes bytes) {
    if (link_->cloud == nullptr || link_->closed) return;
    link_->cloud->SendFromPeer(link_->peerId, channel, std::move(bytes));
}

void LocalTransport::Close() {
    // Also true once the cloud has removed the peer, so the destructor's Close then does nothing.
    if (link_->closed) return;
    link_->closed = true;
    link_->connected = false;
    // This removes the peer at once unless it has vanished. Pump skips packets whose peer is gone,
    // so what was sent just before Close and is still in flight is never processed.
    if (link_->cloud != nullptr) link_->cloud->ClosePeer(link_->peerId);
}

LocalCloud::LocalCloud(const Clock& clock, LocalCloudSettings settings)
    : clock_(clock), settings_(std::move(settings)), rng_(settings_.Seed) {}

// Transports may outlive the cloud and must not call into it then. Peers removed earlier are no
// longer in peers_, but their links are already closed, which Send and Close check as well.
LocalCloud::~LocalCloud() {
    for (auto& [id, peer] : peers_) {
        peer->link->cloud = nullptr;
        peer->link->connected = false;
    }
}

std::unique_ptr<Transport> LocalCloud::Connect() {
    auto peer = std::make_unique<Peer>();
    peer->id = nextPeer_++;
    peer->link = std::make_shared<Link>();
    peer->link->cloud = this;
    peer->link->peerId = peer->id;
    peer->lastHeardUs = clock_.NowMicroseconds();
    peer->relayBudget = TokenBucket(settings_.RelayBytesPerSecond, settings_.RelayBytesPerSecond);
    auto transport = std::make_unique<LocalTransport>(peer->link);
    peers_[peer->id] = std::move(peer);
    return transport;
}

void LocalCloud::SetIdentityVerifier(std::shared_ptr<const mobile::IdentityTokenSigner> signer) {
    verifier_ = std::move(signer);
}

// Restarts the sequence behind loss, duplication, jitter and generated session names; packets
// already in flight keep the due times they drew.
void LocalCloud::Reseed(std::uint64_t seed) { rng_.seed(seed); }

void LocalCloud::Drop(DropReason reason, const std::string& warning) {
    drops_.Add(reason);
    Log::Warning(warning);
}

// Of a 64-bit draw the top 53 bits are kept, as many as a double holds exactly, and scaled by
// 2^-53. The result can be 0 but never 1, so a Loss of 1 drops every unreliable packet.
double LocalCloud::Uniform() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

void LocalCloud::SendFromPeer(int peerId, Channel channel, Bytes bytes) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    if (peer.vanished) return;
    // While the connection is down, reliable packets wait for RestoreConnection and unreliable
    // ones are lost.
    if (peer.dropped) {
        if (channel == Channel::Reliable) peer.heldUp.push_back(Packet{peerId, true, channel, std::move(bytes)});
        return;
    }
    Enqueue(peer, true, channel, std::move(bytes));
}

void LocalCloud::Enqueue(Peer& peer, bool up, Channel channel, Bytes bytes) {
    std::int64_t now = clock_.NowMicroseconds();
    auto own = peerFaults_.find(peer.id);
    // A peer's own faults replace the shared ones as a whole; the two are not combined.
    const LinkFaults& faults = own != peerFaults_.end() ? own->second : Faults;
    auto dueAfter = [&](double delay) { return now + Microseconds(delay); };
    if (peer.vanished) return;
    if (channel == Channel::Reliable) {
        std::int64_t& last = peer.lastReliableDue[up ? 0 : 1];
        // Taking the largest keeps reliable packets in order when the latency falls. One sent at 0
        // ms with 200 ms of latency is due at 200; one sent at 50 ms with 10 ms would be due at
        // 60, but is moved to 200 and follows by its higher sequence number.
        std::int64_t due = std::max({dueAfter(faults.LatencySeconds + faults.ReliableDelaySeconds), last,
                                     peer.stalledUntilUs});
        last = due;
        inFlight_.emplace(std::make_pair(due, nextSeq_++), Packet{peer.id, up, channel, std::move(bytes)});
        return;
    }
    // The draws come in a fixed order (loss, duplication, jitter), and the first two are skipped
    // when their chance is zero. Changing the faults or this order therefore changes what a given
    // seed produces from here on.
    if (faults.Loss > 0 && Uniform() < faults.Loss) return;
    bool duplicate = faults.Duplication > 0 && Uniform() < faults.Duplication;
    std::int64_t due = dueAfter(faults.LatencySeconds + Uniform() * faults.JitterSeconds);
    if (duplicate) {
        // The copy draws its own jitter, so either one may arrive first. With 50 ms of latency and
        // 20 ms of jitter, each lands between 50 and 70 ms from now.
        std::int64_t again = dueAfter(faults.LatencySeconds + Uniform() * faults.JitterSeconds);
        inFlight_.emplace(std::make_pair(again, nextSeq_++), Packet{peer.id, up, channel, bytes});
    }
    inFlight_.emplace(std::make_pair(due, nextSeq_++), Packet{peer.id, up, channel, std::move(bytes)});
}

// An id that is no longer known is ignored, so callers need not check that the peer is still
// there. A dropped peer is still sent to: Pump sorts out what is kept for it.
void LocalCloud::SendTo(int peerId, const cloud::Message& message, Channel channel) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    Enqueue(*it->second, false, channel, cloud::Encode(message));
}

void LocalCloud::Pump() {
    // A Pump called from within Pump returns at once; the outer loop goes on with whatever is due.
    if (pumping_) return;
    pumping_ = true;
    std::int64_t now = clock_.NowMicroseconds();
    // The first entry is looked up afresh each time because Process may queue more. With no
    // latency and a clock that stands still, a reply is due at once and is delivered in this same
    // Pump. Entries due at the same time come out in the order they were queued.
    while (!inFlight_.empty() && inFlight_.begin()->first.first <= now) {
        auto node = inFlight_.extract(inFlight_.begin());
        Packet packet = std::move(node.mapped());
        auto it = peers_.find(packet.peer);
        if (it == peers_.end()) continue;
        Peer& peer = *it->second;
        if (peer.vanished) continue;
        if (peer.dropped) {
            // The packet was on its way when the connection dropped, or was queued for the peer
            // since. Reliable ones are kept by direction, others are lost.
            if (packet.channel == Channel::Reliable) (packet.up ? peer.heldUp : peer.heldDown).push_back(std::move(packet));
            continue;
        }
        if (packet.up) {
            // Bytes count on delivery, so a lost packet adds nothing and a duplicated one counts
            // twice.
            peer.bytesFrom += packet.bytes.size();
            peer.lastHeardUs = now;
            Process(peer, packet.bytes);
        } else {
            peer.bytesTo += packet.bytes.size();
            peer.link->inbox.push_back(TransportEvent{TransportEvent::Kind::Message, packet.channel, std::move(packet.bytes)});
        }
    }
    // Comes after the deliveries, so a packet due by now still counts as a sign of life.
    TimeOutQuietPeers(now);
    pumping_ = false;
}

void LocalCloud::TimeOutQuietPeers(std::int64_t now) {
    // The ids are gathered first because RemovePeer erases from peers_, which would break the loop
    // over it. Dropped and vanished peers time out too, since none of their packets refresh
    // lastHeardUs: with a time-out of 10 s and a last packet at 5 s, the first Pump at 15 s or
    // later removes the peer.
    std::vector<int> quiet;
    for (auto& [id, peer] : peers_)
        if (now - peer->lastHeardUs >= Microseconds(settings_.PeerTimeoutSeconds)) quiet.push_back(id);
    for (int id : quiet) {
        Peer& peer = *peers_.at(id);
        Log::Warning(Format("[LocalCloud] Dropped peer {0}: nothing heard from it for {1:F1} s.", id,
                            settings_.PeerTimeoutSeconds));
        // Goes straight to the inbox, since a packet in flight would be skipped once the peer is
        // removed. A transport that has closed itself needs no such event.
        if (!peer.link->closed) peer.link->inbox.push_back(TransportEvent{TransportEvent::Kind::Closed, Channel::Reliable, {}});
        RemovePeer(id);
    }
}

void LocalCloud::Process(Peer& peer, const Bytes& bytes) {
    auto message = cloud::Decode(bytes);
    if (!message) {
        Drop(DropReason::Malformed, "[LocalCloud] Dropped a malformed message of " + std::to_string(bytes.size()) +
                                        " bytes from peer " + std::to_string(peer.id) + ".");
        return;
    }
    std::visit([&](const auto& m) { Handle(peer, m); }, *message);
}

// Overload resolution prefers a plain function to a template on an equal match, so this takes only
// the message types without a Handle of their own. A new message meant for the cloud ends up here
// until it gets one.
template <typename T>
void LocalCloud::Handle(Peer& peer, const T&) {
    Drop(DropReason::NotAllowed,
         "[LocalCloud] Dropped a cloud-to-peer message sent by peer " + std::to_string(peer.id) + ".");
}

LocalCloud::Outcome LocalCloud::Authenticate(const AuthenticationValues& auth) const {
    Outcome outcome;
    // Without a verifier the client's own UserId is taken as given. With one, the id comes from
    // the verified token and the UserId field is not used.
    if (!verifier_) {
        outcome.userId = auth.UserId;
        return outcome;
    }
    auto token = auth.AuthPostData.find("firebaseIdToken");
    if (auth.AuthType != CustomAuthenticationType::Custom || token == auth.AuthPostData.end() || token->second.empty()) {
        return Outcome{false, ShutdownReason::InvalidAuthentication, {}};
    }
    auto check = verifier_->Verify(token->second, clock_.UtcUnixSeconds());
    switch (check.Status) {
        case mobile::IdentityTokenStatus::Valid: outcome.userId = check.UserId; return outcome;
        case mobile::IdentityTokenStatus::Expired: return Outcome{false, ShutdownReason::AuthenticationTicketExpired, {}};
        default: return Outcome{false, ShutdownReason::CustomAuthenticationFailed, {}};
    }
}

// Counts the other peers that are in the lobby or in a session. The asking peer is left out, so
// moving from the lobby into a session does not count it twice. A limit of zero or less means no
// limit.
bool LocalCloud::OverUserLimit(const Peer& peer) const {
    if (settings_.MaxConcurrentUsers <= 0) return false;
    int users = 0;
    for (const auto& [id, other] : peers_)
        if (other.get() != &peer && (other->inLobby || !other->session.empty())) ++users;
    return users >= settings_.MaxConcurrentUsers;
}

void LocalCloud::Handle(Peer& peer, const cloud::JoinLobby& m) {
    auto refuse = [&](ShutdownReason reason) {
        SendTo(peer.id, cloud::LobbyJoined{false, static_cast<std::int32_t>(reason), {}});
    };
    // Serves one join only: the reason is copied out before the reset, and the next join is judged
    // normally.
    if (refuseNextLobbyJoin_) {
        auto reason = *refuseNextLobbyJoin_;
        refuseNextLobbyJoin_.reset();
        return refuse(reason);
    }
    Outcome auth = Authenticate(m.Auth);
    if (!auth.ok) return refuse(auth.reason);
    if (OverUserLimit(peer)) return refuse(ShutdownReason::MaxUserLimitReached);
    peer.userId = auth.userId;
    peer.inLobby = true;
    // Makes RefreshLobby send the list even when it equals the one this peer got during an earlier
    // stay in the lobby.
    peer.listSent = false;
    SendTo(peer.id, cloud::LobbyJoined{true, 0, auth.userId});
    RefreshLobby();
}

void LocalCloud::RefuseStart(Peer& peer, ShutdownReason reason, const std::string& message) {
    cloud::StartReply reply;
    reply.Reason = static_cast<std::int32_t>(reason);
    reply.Message = message;
    SendTo(peer.id, reply);
}

// A host is answered at once by StartHost. A client is only noted as pending here, and its
// StartReply waits until the host sends a ConnectReply or the session ends. Each refusal leaves
// the peer free to try again.
void LocalCloud::Handle(Peer& peer, const cloud::StartSession& m) {
    // One session at a time: a second membership would outlive the peer's leave.
    if (!peer.session.empty() || !peer.joining.empty())
        return RefuseStart(peer, ShutdownReason::AlreadyRunning, "The peer is already in a session.");
    if (refuseNextStart_) {
        auto reason = *refuseNextStart_;
        refuseNextStart_.reset();
        return RefuseStart(peer, reason, "The cloud refused the start.");
    }
    Outcome auth = Authenticate(m.Auth);
    if (!auth.ok) return RefuseStart(peer, auth.reason, "The authentication was refused.");
    if (OverUserLimit(peer)) return RefuseStart(peer, ShutdownReason::MaxUserLimitReached, "Too many users.");
    // An empty region passes, and StartHost then fills in the default one.
    if (!m.Region.empty() &&
        std::find(settings_.Regions.begin(), settings_.Regions.end(), m.Region) == settings_.Regions.end())
        return RefuseStart(peer, ShutdownReason::InvalidRegion, "Unknown region '" + m.Region + "'.");
    if (m.AsHost) {
        if (m.MaxPlayers < 1 || m.MaxPlayers > settings_.MaxPlayersPerSession)
            return RefuseStart(peer, ShutdownReason::InvalidArguments,
                               "The player count must be between 1 and " +
                                   std::to_string(settings_.MaxPlayersPerSession) + ".");
        if (m.TickRate < cloud::MinTickRate || m.TickRate > cloud::MaxTickRate)
            return RefuseStart(peer, ShutdownReason::InvalidArguments, "The tick rate is out of range.");
        if (!m.SessionName.empty() && sessions_.count(m.SessionName))
            return RefuseStart(peer, ShutdownReason::GameIdAlreadyExists, "A session with this name already exists.");
        return StartHost(peer, m, auth.userId);
    }
    auto it = sessions_.find(m.SessionName);
    if (it == sessions_.end()) return RefuseStart(peer, ShutdownReason::GameNotFound, "The session was not found.");
    Session& s = *it->second;
    if (!s.data.IsOpen) return RefuseStart(peer, ShutdownReason::GameClosed, "The session is closed.");
    // Pending joins hold a place, so more clients cannot be let through than fit. With MaxPlayers
    // 4, three members and one pending join, the next client is refused although only three are
    // in.
    if (static_cast<int>(s.members.size() + s.pending.size()) >= s.data.MaxPlayers)
        return RefuseStart(peer, ShutdownReason::GameIsFull, "The session is full.");
    peer.userId = auth.userId;
    peer.token = m.ConnectionToken;
    // The number lets the host's reply find this client again; it is unique within the session
    // only.
    std::uint32_t request = s.nextRequest++;
    s.pending[request] = peer.id;
    peer.joining = s.data.Name;
    SendTo(s.hostPeer, cloud::ConnectRequest{request, m.ConnectionToken});
}

void LocalCloud::StartHost(Peer& peer, const cloud::StartSession& m, const std::string& userId) {
    // A requested name was already checked for duplicates, so the loop serves hosts that gave
    // none: it draws until the name is free. The draw shares rng_ with the link faults and so
    // shifts their sequence.
    std::string name = m.SessionName;
    while (name.empty() || sessions_.count(name)) name = "session-" + std::to_string(rng_() % 1000000000ULL);
    auto s = std::make_unique<Session>();
    s->data = SessionInfo::Data{name, m.Region.empty() ? settings_.Region : m.Region, 1, m.MaxPlayers,
                                m.IsOpen, m.IsVisible, m.Properties};
    s->hostPeer = peer.id;
    s->members[cloud::HostPlayer] = peer.id;
    s->nextPlayer = cloud::HostPlayer + 1;
    s->sceneIndex = m.SceneIndex;
    s->tickRate = m.TickRate;
    peer.session = name;
    peer.player = cloud::HostPlayer;
    peer.userId = userId;
    peer.token = m.ConnectionToken;
    peer.inLobby = false;
    // Taken before the pointer is moved into sessions_; the session itself stays where it is, so
    // the reference holds.
    Session& session = *s;
    sessions_[name] = std::move(s);
    // The host gets the same sequence as a joining client: the start reply, its own PlayerJoined,
    // then the commit of its identity.
    SendTo(peer.id, cloud::StartReply{true, 0, {}, cloud::HostPlayer, userId, session.data, session.sceneIndex,
                                      session.tickRate});
    SendTo(peer.id, cloud::PlayerJoined{cloud::HostPlayer});
    SendCommit(session, cloud::HostPlayer, peer.id);
    RefreshLobby();
}

// Tells the host which user and token stand behind a player. For a held user the player is only
// noted, and ReleaseIdentityCommit calls this again later, so the player is in the session before
// the host learns who it is.
void LocalCloud::SendCommit(Session& session, std::int32_t player, int peerId) {
    const Peer& peer = *peers_.at(peerId);
    if (heldCommitUsers_.count(peer.userId)) {
        session.heldCommits.insert(player);
        return;
    }
    SendTo(session.hostPeer, cloud::PlayerCommitted{player, peer.userId, peer.token});
}

void LocalCloud::Handle(Peer& host, const cloud::ConnectReply& m) {
    auto it = sessions_.find(host.session);
    // Only the host of the session may answer joins; a reply from anyone else is ignored.
    if (it == sessions_.end() || it->second->hostPeer != host.id) return;
    Session& s = *it->second;
    auto pending = s.pending.find(m.RequestId);
    if (pending == s.pending.end()) return;
    int clientId = pending->second;
    // Erased before anything else is decided, so a second reply to the same request finds nothing
    // and cannot add the client twice.
    s.pending.erase(pending);
    auto found = peers_.find(clientId);
    if (found == peers_.end()) return;
    Peer& client = *found->second;
    client.joining.clear();
    if (!m.Accept) return RefuseStart(client, ShutdownReason::ConnectionRefused, "The host refused the connection.");
    if (static_cast<int>(s.members.size()) >= s.data.MaxPlayers)
        return RefuseStart(client, ShutdownReason::GameIsFull, "The session is full.");
    std::int32_t player = s.nextPlayer++;
    // Added before the reply and the loop below, so PlayerCount and the list of members sent to
    // the client already include it.
    s.members[player] = client.id;
    s.data.PlayerCount = static_cast<int>(s.members.size());
    client.session = s.data.Name;
    client.player = player;
    client.inLobby = false;
    SendTo(client.id, cloud::StartReply{true, 0, {}, player, client.userId, s.data, s.sceneIndex, s.tickRate});
    // The newcomer hears of every member, itself included, while each of the others hears only of
    // the newcomer. With players 1 and 2 inside and 3 joining, the client gets 1, 2 and 3, and the
    // other two get 3 each.
    for (const auto& [member, peerId] : s.members) {
        SendTo(client.id, cloud::PlayerJoined{member});
        if (member != player) SendTo(peerId, cloud::PlayerJoined{player});
    }
    SendCommit(s, player, client.id);
    BroadcastSession(s);
    RefreshLobby();
}

void LocalCloud::Handle(Peer& peer, const cloud::UpdateSession& m) {
    auto it = sessions_.find(peer.session);
    if (it == sessions_.end() || it->second->hostPeer != peer.id) {
        Drop(DropReason::NotAllowed, "[LocalCloud] Dropped a session update from a peer that is not the host.");
        return;
    }
    Session& s = *it->second;
    // A longer list would no longer decode for the lobby.
    SessionProperties merged = s.data.Properties;
    // Named keys are added or overwritten and the rest stay. Work is done on a copy, so an update
    // over the limit changes nothing, its IsOpen and IsVisible included. Overwriting keys does not
    // raise the count and so passes even at the limit.
    for (const auto& [key, value] : m.Properties) merged[key] = value;
    if (merged.size() > cloud::MaxProperties) {
        Drop(DropReason::OverBudget,
             "[LocalCloud] Dropped a session update that would give the session too many properties.");
        return;
    }
    s.data.Properties = std::move(merged);
    if (m.IsOpen) s.data.IsOpen = *m.IsOpen;
    if (m.IsVisible) s.data.IsVisible = *m.IsVisible;
    BroadcastSession(s);
    RefreshLobby();
}

void LocalCloud::Handle(Peer& peer, const cloud::Relay& m) {
    auto it = sessions_.find(peer.session);
    if (it == sessions_.end()) return;
    Session& s = *it->second;
    std::vector<int> recipients;
    switch (m.Target) {
        case cloud::RelayTarget::Host: recipients.push_back(s.hostPeer); break;
        case cloud::RelayTarget::Player:
            if (auto member = s.members.find(m.Player); member != s.members.end()) recipients.push_back(member->second);
            break;
        case cloud::RelayTarget::AllOthers:
            for (const auto& [player, peerId] : s.members) recipients.push_back(peerId);
            break;
    }
    // The sender never gets its own relay: AllOthers gathered it with the rest, and a host may
    // have named Host or itself.
    std::erase(recipients, peer.id);
    if (recipients.empty()) return;
    // The sender pays for each copy: 100 bytes to three players take 300 from its budget. A relay
    // over the budget reaches none of them.
    if (!ChargeRelay(peer, m.Payload.size() * recipients.size())) return;
    Channel channel = m.Reliable ? Channel::Reliable : Channel::Unreliable;
    // The sender's number comes from the cloud's own record, not from the message, so a peer
    // cannot speak as another player.
    Bytes bytes = cloud::Encode(cloud::Relayed{peer.player, m.Reliable, m.Payload});
    for (int peerId : recipients) Enqueue(*peers_.at(peerId), false, channel, bytes);
}

bool LocalCloud::ChargeRelay(Peer& peer, std::size_t delivered) {
    if (peer.relayBudget.TryTake(clock_.NowSeconds(), static_cast<double>(delivered))) return true;
    Drop(DropReason::OverBudget, "[LocalCloud] Dropped a relay of " + std::to_string(delivered) +
                                     " bytes from peer " + std::to_string(peer.id) + ": over its budget of " +
                                     std::to_string(static_cast<std::uint64_t>(settings_.RelayBytesPerSecond)) +
                                     " bytes per second.");
    return false;
}

// Each member named once gets the payload with its own suffix; the sender
// and players not in the session get nothing. The budget counts what is
// delivered, as for a relay to the same players.
void LocalCloud::Handle(Peer& peer, const cloud::FanOut& m) {
    auto it = sessions_.find(peer.session);
    if (it == sessions_.end()) return;
    Session& s = *it->second;
    // The suffixes are only pointed to; they belong to the message, which lasts through this call.
    std::vector<std::pair<int, const Bytes*>> recipients;  // peer, suffix
    std::set<std::int32_t> named;
    std::size_t delivered = 0;
    for (const auto& recipient : m.Recipients) {
        auto member = s.members.find(recipient.Player);
        // The insert comes last, so it runs only for a member that is not the sender, and fails
        // for a player named before; the first suffix given for a player is the one used.
        if (member == s.members.end() || member->second == peer.id || !named.insert(recipient.Player).second) continue;
        recipients.emplace_back(member->second, &recipient.Suffix);
        // A payload of 100 bytes with suffixes of 4, 4 and 6 adds up to 104 + 104 + 106 = 314.
        delivered += m.Payload.size() + recipient.Suffix.size();
    }
    if (recipients.empty()) return;
    if (!ChargeRelay(peer, delivered)) return;
    Channel channel = m.Reliable ? Channel::Reliable : Channel::Unreliable;
    // A Relayed ends with its payload, and this one's with the suffix: one
    // encoding serves every recipient whose suffix has its length, each copy
    // with its own suffix written over the tail.
    Bytes encoded;
    std::size_t encodedSuffix = 0;
    for (const auto& [peerId, suffix] : recipients) {
        // Only the latest encoding is kept, so suffix lengths of 4, 4 and 6 encode twice, but 4, 6
        // and 4 three times. A new length needs a new encoding because the length of the whole
        // payload changes.
        if (encoded.empty() || suffix->size() != encodedSuffix) {
            cloud::Relayed relayed{peer.player, m.Reliable, m.Payload};
            relayed.Payload.insert(relayed.Payload.end(), suffix->begin(), suffix->end());
            encoded = cloud::Encode(relayed);
            encodedSuffix = suffix->size();
        }
        Bytes bytes = encoded;
        std::copy(suffix->begin(), suffix->end(), bytes.end() - static_cast<std::ptrdiff_t>(encodedSuffix));
        Enqueue(*peers_.at(peerId), false, channel, std::move(bytes));
    }
}

void LocalCloud::Handle(Peer& peer, const cloud::DisconnectPlayer& m) {
    auto it = sessions_.find(peer.session);
    if (it == sessions_.end() || it->second->hostPeer != peer.id) {
        Drop(DropReason::NotAllowed, "[LocalCloud] Dropped a disconnect from a peer that is not the host.");
        return;
    }
    // The host cannot remove itself this way: RemoveMember would leave a session without its host.
    // A player who is already gone is ignored.
    if (m.Player == peer.player || !it->second->members.count(m.Player)) return;
    RemoveMember(*it->second, m.Player, ShutdownReason::DisconnectedByServerLogic);
}

void LocalCloud::Handle(Peer& peer, const cloud::Leave&) {
    peer.inLobby = false;
    LeaveSession(peer);
    RefreshLobby();
}

// Takes out a member who did not ask to leave, so unlike LeaveSession it tells that member why.
// The peer stays connected and may start or join another session. Not for the host, whose going
// has to end the session.
void LocalCloud::RemoveMember(Session& s, std::int32_t player, ShutdownReason reason) {
    int peerId = s.members.at(player);
    s.members.erase(player);
    s.heldCommits.erase(player);
    s.data.PlayerCount = static_cast<int>(s.members.size());
    Peer& peer = *peers_.at(peerId);
    peer.session.clear();
    peer.player = 0;
    SendTo(peerId, cloud::Removed{static_cast<std::int32_t>(reason)});
    for (const auto& [other, otherPeer] : s.members) SendTo(otherPeer, cloud::PlayerLeft{player});
    BroadcastSession(s);
    RefreshLobby();
}

// Does nothing for a peer without a session. When a plain member leaves, the lobby is not
// refreshed here, so callers do that themselves; when the host leaves, EndSession does it.
void LocalCloud::LeaveSession(Peer& peer) {
    auto it = sessions_.find(peer.session);
    if (it == sessions_.end()) return;
    Session& s = *it->second;
    std::int32_t player = peer.player;
    peer.session.clear();
    peer.player = 0;
    // Erased before the messages go out, so they reach only those who remain. For a host this also
    // means EndSession sends it no Removed.
    s.members.erase(player);
    s.heldCommits.erase(player);
    if (s.hostPeer == peer.id) {
        for (const auto& [other, otherPeer] : s.members) SendTo(otherPeer, cloud::PlayerLeft{player});
        EndSession(s.data.Name, kHostGone);
        return;
    }
    s.data.PlayerCount = static_cast<int>(s.members.size());
    for (const auto& [other, otherPeer] : s.members) SendTo(otherPeer, cloud::PlayerLeft{player});
    BroadcastSession(s);
}

void LocalCloud::EndSession(const std::string& name, ShutdownReason reason) {
    auto it = sessions_.find(name);
    if (it == sessions_.end()) return;
    // Moved out so that the members, the pending joins and the name, which may be a reference into
    // this very session, last until the function ends, while lookups by name already find nothing.
    std::unique_ptr<Session> s = std::move(it->second);
    sessions_.erase(it);
    // After CloseSession the host is still among the members and is told as well.
    for (const auto& [player, peerId] : s->members) {
        Peer& peer = *peers_.at(peerId);
        peer.session.clear();
        peer.player = 0;
        SendTo(peerId, cloud::Removed{static_cast<std::int32_t>(reason)});
    }
    // These clients still wait for the host's answer, which can no longer come, so they get their
    // StartReply here. Clearing joining lets them start or join again.
    for (const auto& [request, peerId] : s->pending)
        if (auto p = peers_.find(peerId); p != peers_.end()) {
            p->second->joining.clear();
            RefuseStart(*p->second, reason, "The session ended.");
        }
    RefreshLobby();
}

void LocalCloud::CloseSession(const std::string& name, ShutdownReason reason) { EndSession(name, reason); }

void LocalCloud::BroadcastSession(Session& s) {
    for (const auto& [player, peerId] : s.members) SendTo(peerId, cloud::SessionUpdated{s.data});
}

// Called after each change to the sessions or to who is in the lobby. A peer is sent the whole
// list, and only if it differs from the last one or none was sent yet, so calls that change
// nothing visible cost no traffic.
void LocalCloud::RefreshLobby() {
    std::vector<SessionInfo::Data> list;
    // Hidden sessions are left out, closed ones are still listed, and the list stops at
    // MaxSessions.
    for (const auto& [name, s] : sessions_)
        if (s->data.IsVisible && list.size() < cloud::MaxSessions) list.push_back(s->data);
    for (auto& [id, peer] : peers_) {
        if (!peer->inLobby || (peer->listSent && peer->lastList == list)) continue;
        peer->listSent = true;
        peer->lastList = list;
        SendTo(id, cloud::SessionList{list});
    }
}

void LocalCloud::ClosePeer(int peerId) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    // The cloud never hears that a vanished peer went: its time-out tells.
    if (it->second->vanished) return;
    RemovePeer(peerId);
}

void LocalCloud::RemovePeer(int peerId) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    // Cleared first, because ending a hosted session refreshes the lobby while this peer is still
    // in peers_.
    peer.inLobby = false;
    LeaveSession(peer);
    // A join still waiting for its host would otherwise go on taking up a place, since
    // StartSession counts pending joins against MaxPlayers.
    for (auto& [name, s] : sessions_)
        std::erase_if(s->pending, [&](const auto& entry) { return entry.second == peerId; });
    peer.link->closed = true;
    peer.link->connected = false;
    peers_.erase(it);
    RefreshLobby();
}

// Cuts the line but keeps the peer, its session and its player number, so RestoreConnection can
// carry on where it stopped. The time-out keeps running: a drop that lasts too long ends in
// removal.
void LocalCloud::DropConnection(int peerId) {
    auto it = peers_.find(peerId);
    if (it == peers_.end() || it->second->dropped || it->second->vanished) return;
    Peer& peer = *it->second;
    peer.dropped = true;
    peer.link->connected = false;
    // Put in the inbox directly, as the client notices the loss by itself; a packet in flight
    // would be held back by the very drop it reports.
    peer.link->inbox.push_back(TransportEvent{TransportEvent::Kind::ConnectionLost, Channel::Reliable, {}});
}

// The peer falls silent without anyone being told. Its link gets no event, packets in both
// directions are discarded from now on, and the others see it leave only when the time-out removes
// it.
void LocalCloud::Vanish(int peerId) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    peer.vanished = true;
    peer.heldUp.clear();
    peer.heldDown.clear();
}

void LocalCloud::StallReliable(int peerId, double seconds) {
    auto it = peers_.find(peerId);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    // A shorter stall does not cut a longer one: stalled until 10 s, a call at 7 s for 1 s leaves
    // it at 10.
    peer.stalledUntilUs = std::max(peer.stalledUntilUs, clock_.NowMicroseconds() + Microseconds(seconds));
    // What is already on its way waits too, keeping its order.
    std::vector<decltype(inFlight_)::node_type> stalled;
    for (auto p = inFlight_.begin(); p != inFlight_.end();) {
        // Fetched before the extract, which invalidates the iterator to the node it takes out.
        auto next = std::next(p);
        if (p->second.peer == peerId && p->second.channel == Channel::Reliable && p->first.first < peer.stalledUntilUs)
            stalled.push_back(inFlight_.extract(p));
        p = next;
    }
    for (auto& node : stalled) {
        // Only the time in the key changes. The sequence number stays and orders packets that now
        // share one due time; the nodes go back after the loop so that it does not meet them
        // again.
        node.key().first = peer.stalledUntilUs;
        inFlight_.insert(std::move(node));
    }
    // Reliable packets sent later, in either direction, must not be due before the ones just
    // moved.
    for (auto& last : peer.lastReliableDue) last = std::max(last, peer.stalledUntilUs);
}

void LocalCloud::RestoreConnection(int peerId) {
    auto it = peers_.find(peerId);
    if (it == peers_.end() || !it->second->dropped) return;
    Peer& peer = *it->second;
    peer.dropped = false;
    peer.link->connected = true;
    peer.link->inbox.push_back(TransportEvent{TransportEvent::Kind::ConnectionRestored, Channel::Reliable, {}});
    // Both lists are taken over and emptied before sending again. Each held packet goes through
    // Enqueue as if sent now, so it pays the latency anew and obeys the current faults.
    auto up = std::move(peer.heldUp);
    auto down = std::move(peer.heldDown);
    peer.heldUp.clear();
    peer.heldDown.clear();
    for (auto& packet : up) Enqueue(peer, true, packet.channel, std::move(packet.bytes));
    for (auto& packet : down) Enqueue(peer, false, packet.channel, std::move(packet.bytes));
}

// Affects commits made from now on; one already queued for the host still arrives.
void LocalCloud::HoldIdentityCommit(const std::string& userId) { heldCommitUsers_.insert(userId); }

void LocalCloud::ReleaseIdentityCommit(const std::string& userId) {
    // Must come before the loop: SendCommit would otherwise find the user still held and send
    // nothing, and the erase after it would lose the commit.
    heldCommitUsers_.erase(userId);
    for (auto& [name, s] : sessions_) {
        for (auto held = s->heldCommits.begin(); held != s->heldCommits.end();) {
            auto member = s->members.find(*held);
            // A session may hold players of several users, so only those of this user are released
            // and the rest stay held.
            if (member != s->members.end() && peers_.at(member->second)->userId == userId) {
                SendCommit(*s, *held, member->second);
                held = s->heldCommits.erase(held);
            } else {
                ++held;
            }
        }
    }
}

// Copies of every session, hidden and closed ones included, unlike the list the lobby gets.
std::vector<SessionInfo::Data> LocalCloud::Sessions() const {
    std::vector<SessionInfo::Data> out;
    for (const auto& [name, s] : sessions_) out.push_back(s->data);
    return out;
}

std::optional<SessionInfo::Data> LocalCloud::FindSession(const std::string& name) const {
    auto it = sessions_.find(name);
    if (it == sessions_.end()) return std::nullopt;
    return it->second->data;
}

// The count lives in the peer, so it reads 0 again once the peer is removed.
std::uint64_t LocalCloud::BytesSentTo(int peerId) const {
    auto it = peers_.find(peerId);
    return it == peers_.end() ? 0 : it->second->bytesTo;
}

std::uint64_t LocalCloud::BytesSentFrom(int peerId) const {
    auto it = peers_.find(peerId);
    return it == peers_.end() ? 0 : it->second->bytesFrom;
}

}  // namespace hs::net
