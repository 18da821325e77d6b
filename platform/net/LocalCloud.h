#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/net/CloudProtocol.h"
#include "platform/net/DropReason.h"
#include "platform/net/ShutdownReason.h"
#include "platform/net/Transport.h"

namespace hs::mobile {
class IdentityTokenSigner;
}

namespace hs::net {

// Faults applied to every hop (peer to cloud, cloud to peer).
struct LinkFaults {
    double LatencySeconds = 0;        // each hop, both channels
    double JitterSeconds = 0;         // extra uniform 0..jitter, unreliable channel
    double Loss = 0;                  // 0..1, unreliable channel
    double Duplication = 0;           // 0..1, unreliable channel
    double ReliableDelaySeconds = 0;  // extra on the reliable channel (order is kept)
};

struct LocalCloudSettings {
    std::string Region = "eu";
    std::vector<std::string> Regions{"eu", "us", "asia"};
    int MaxConcurrentUsers = 0;  // 0: no limit
    // A peer the cloud has heard nothing from for this long is dropped (its
    // link closes and its session is told). Runners send keep-alives when
    // they have nothing else to say, so only a lost, dropped or paused peer
    // goes this quiet.
    double PeerTimeoutSeconds = 10;
    // The largest session a host may ask for: the game's rooms hold 2 to 16
    // players plus 4 spectator places.
    int MaxPlayersPerSession = 20;
    // What one peer may have relayed per second: the bytes its relays
    // deliver, summed over their recipients, with a burst of one second's
    // worth. The rest is dropped.
    double RelayBytesPerSecond = 4 << 20;
    std::uint64_t Seed = 1;
};

// The in-process cloud: every peer in one process, one thread, driven by one
// clock. It holds the sessions and the session lobby, checks identities and
// relays every message between peers as bytes, with seeded faults. Pump()
// moves the traffic that is due; the Sim calls it between World frames.
class LocalCloud {
public:
    explicit LocalCloud(const Clock& clock, LocalCloudSettings settings = {});
    ~LocalCloud();
    LocalCloud(const LocalCloud&) = delete;
    LocalCloud& operator=(const LocalCloud&) = delete;

    // A new peer link. Destroying or closing the transport leaves the cloud.
    std::unique_ptr<Transport> Connect();
    void Pump();

    // With a signer, custom authentication values must carry a valid
    // "firebaseIdToken"; without one, any values are accepted.
    void SetIdentityVerifier(std::shared_ptr<const mobile::IdentityTokenSigner> signer);

    // Faults (seeded: the same seed and calls replay the same run).
    LinkFaults Faults;
    // Faults of one peer's hops (both directions) instead of `Faults`.
    void SetPeerFaults(int peerId, LinkFaults faults) { peerFaults_[peerId] = faults; }
    void ClearPeerFaults(int peerId) { peerFaults_.erase(peerId); }
    void Reseed(std::uint64_t seed);
    // The peer's link goes down: it is told, its reliable traffic waits, and
    // it is dropped unless restored within the peer time-out.
    void DropConnection(int peerId);
    void RestoreConnection(int peerId);
    // The peer is gone without a word (a phone switched off): the cloud
    // hears nothing more from it, sends it nothing, and drops it only at its
    // time-out, even when its transport closes meanwhile.
    void Vanish(int peerId);
    // The peer's reliable traffic, both ways, moves no further for this long
    // and then arrives in order; the unreliable channel goes on.
    void StallReliable(int peerId, double seconds);
    // Every member leaves with the reason; the session is gone.
    void CloseSession(const std::string& name, ShutdownReason reason = ShutdownReason::GameClosed);
    void RefuseNextStart(ShutdownReason reason) { refuseNextStart_ = reason; }
    void RefuseNextLobbyJoin(ShutdownReason reason) { refuseNextLobbyJoin_ = reason; }
    // The host learns a committed identity of this user only after release.
    void HoldIdentityCommit(const std::string& userId);
    void ReleaseIdentityCommit(const std::string& userId);

    // Queries for tests and benchmarks.
    std::vector<SessionInfo::Data> Sessions() const;
    std::optional<SessionInfo::Data> FindSession(const std::string& name) const;
    std::uint64_t BytesSentTo(int peerId) const;
    std::uint64_t BytesSentFrom(int peerId) const;
    int PeerCount() const { return static_cast<int>(peers_.size()); }
    // What peers sent and the cloud dropped (logged as it happened), by reason.
    std::uint64_t DroppedMessages(DropReason reason) const { return drops_.Of(reason); }

    struct Link;  // shared with the transports
    // For transports: a peer's send, and its leaving.
    void SendFromPeer(int peerId, Channel channel, Bytes bytes);
    void ClosePeer(int peerId);

private:
    struct Peer;
    struct Session;
    struct Packet {
        int peer = 0;
        bool up = true;
        Channel channel = Channel::Reliable;
        Bytes bytes;
    };
    struct Outcome {
        bool ok = true;
        ShutdownReason reason = ShutdownReason::Ok;
        std::string userId;
    };

    void Enqueue(Peer& peer, bool up, Channel channel, Bytes bytes);
    void SendTo(int peerId, const cloud::Message& message, Channel channel = Channel::Reliable);
    void Process(Peer& peer, const Bytes& bytes);
    void Handle(Peer& peer, const cloud::JoinLobby& m);
    void Handle(Peer& peer, const cloud::StartSession& m);
    void Handle(Peer& peer, const cloud::ConnectReply& m);
    void Handle(Peer& peer, const cloud::UpdateSession& m);
    void Handle(Peer& peer, const cloud::Relay& m);
    void Handle(Peer& peer, const cloud::FanOut& m);
    void Handle(Peer& peer, const cloud::DisconnectPlayer& m);
    void Handle(Peer& peer, const cloud::Leave& m);
    void Handle(Peer&, const cloud::KeepAlive&) {}  // being heard is all it does
    template <typename T>
    void Handle(Peer&, const T&);

    Outcome Authenticate(const AuthenticationValues& auth) const;
    bool OverUserLimit(const Peer& peer) const;
    void StartHost(Peer& peer, const cloud::StartSession& m, const std::string& userId);
    void RefuseStart(Peer& peer, ShutdownReason reason, const std::string& message);
    void SendCommit(Session& session, std::int32_t player, int peerId);
    void LeaveSession(Peer& peer);
    void RemovePeer(int peerId);
    void TimeOutQuietPeers(std::int64_t now);
    // Charges what a relay delivers to its sender's budget; false (dropped) when over it.
    bool ChargeRelay(Peer& peer, std::size_t delivered);
    void RemoveMember(Session& session, std::int32_t player, ShutdownReason reason);
    void EndSession(const std::string& name, ShutdownReason reason);
    void BroadcastSession(Session& session);
    void RefreshLobby();
    double Uniform();
    void Drop(DropReason reason, const std::string& warning);

    const Clock& clock_;
    LocalCloudSettings settings_;
    std::shared_ptr<const mobile::IdentityTokenSigner> verifier_;
    std::mt19937_64 rng_;
    std::map<int, std::unique_ptr<Peer>> peers_;
    std::map<std::string, std::unique_ptr<Session>> sessions_;
    std::multimap<std::pair<std::int64_t, std::uint64_t>, Packet> inFlight_;
    std::uint64_t nextSeq_ = 1;
    int nextPeer_ = 1;
    std::optional<ShutdownReason> refuseNextStart_;
    std::optional<ShutdownReason> refuseNextLobbyJoin_;
    std::set<std::string> heldCommitUsers_;
    std::map<int, LinkFaults> peerFaults_;
    bool pumping_ = false;
    DropCounts drops_;
};

}  // namespace hs::net
