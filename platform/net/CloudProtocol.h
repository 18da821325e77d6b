#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/AuthenticationValues.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/Wire.h"
#include "platform/net/WireArchive.h"

// Messages between a runner and the cloud. Each starts with a magic byte,
// the protocol version and the message's id, then its fields as its
// Serialize lays them out; a message that does not decode exactly (short,
// trailing bytes, unknown id, a value out of range or past a limit) is
// dropped. Ids are part of the wire format: a new message takes a new one.
namespace hs::net::cloud {

inline constexpr std::uint8_t Magic = 0xA7;
inline constexpr std::uint8_t Version = 1;
inline constexpr std::size_t MaxNameBytes = 256;
inline constexpr std::size_t MaxTextBytes = 4096;
inline constexpr std::size_t MaxTokenBytes = 1024;
inline constexpr std::size_t MaxProperties = 64;
inline constexpr std::size_t MaxSessions = 1024;  // in one lobby list
inline constexpr std::size_t MaxPayloadBytes = 4u << 20;
// The player the cloud gives a session's host: it created the session.
inline constexpr std::int32_t HostPlayer = 1;
inline constexpr std::int32_t MinTickRate = 1;
inline constexpr std::int32_t MaxTickRate = 1000;

enum class RelayTarget : std::uint8_t { Host = 0, Player = 1, AllOthers = 2 };

// Peer -> cloud.
struct JoinLobby {
    static constexpr std::uint8_t Id = 0;
    AuthenticationValues Auth;
};
struct StartSession {
    static constexpr std::uint8_t Id = 1;
    bool AsHost = false;
    std::string SessionName;
    std::int32_t MaxPlayers = 0;
    bool IsOpen = true;
    bool IsVisible = true;
    bool EnableClientSessionCreation = false;
    SessionProperties Properties;
    std::int32_t SceneIndex = -1;
    std::int32_t TickRate = 60;
    std::string Region;
    AuthenticationValues Auth;
    Bytes ConnectionToken;
};
struct ConnectReply {
    static constexpr std::uint8_t Id = 2;
    std::uint32_t RequestId = 0;
    bool Accept = false;
};
struct UpdateSession {
    static constexpr std::uint8_t Id = 3;
    std::optional<bool> IsOpen;
    std::optional<bool> IsVisible;
    SessionProperties Properties;
};
struct Relay {
    static constexpr std::uint8_t Id = 4;
    RelayTarget Target = RelayTarget::Host;
    std::int32_t Player = 0;
    bool Reliable = true;
    Bytes Payload;
};
// One payload for several players of the sender's session, sent once: each
// recipient gets a Relayed whose payload is this one followed by its own
// suffix (what differs per recipient, such as an acknowledgement).
inline constexpr std::size_t MaxSuffixBytes = 16;
inline constexpr std::size_t MaxFanOutRecipients = 64;
struct FanOutRecipient {
    std::int32_t Player = 0;
    Bytes Suffix;
};
struct FanOut {
    static constexpr std::uint8_t Id = 17;
    bool Reliable = false;
    Bytes Payload;
    std::vector<FanOutRecipient> Recipients;
};
struct DisconnectPlayer {
    static constexpr std::uint8_t Id = 5;
    std::int32_t Player = 0;
};
struct Leave {
    static constexpr std::uint8_t Id = 6;
};
// Sent when a peer has had nothing else to say for a while: the cloud drops
// a peer it has not heard from for its time-out.
struct KeepAlive {
    static constexpr std::uint8_t Id = 18;
};

// Cloud -> peer.
struct LobbyJoined {
    static constexpr std::uint8_t Id = 7;
    bool Ok = false;
    std::int32_t Reason = 0;
    std::string UserId;
};
struct SessionList {
    static constexpr std::uint8_t Id = 8;
    std::vector<SessionInfo::Data> Sessions;
};
struct StartReply {
    static constexpr std::uint8_t Id = 9;
    bool Ok = false;
    std::int32_t Reason = 0;
    std::string Message;
    std::int32_t LocalPlayer = 0;
    std::string UserId;
    SessionInfo::Data Session;
    std::int32_t SceneIndex = -1;
    std::int32_t TickRate = 60;
};
struct ConnectRequest {
    static constexpr std::uint8_t Id = 10;
    std::uint32_t RequestId = 0;
    Bytes Token;
};
struct PlayerJoined {
    static constexpr std::uint8_t Id = 11;
    std::int32_t Player = 0;
};
struct PlayerLeft {
    static constexpr std::uint8_t Id = 12;
    std::int32_t Player = 0;
};
struct PlayerCommitted {
    static constexpr std::uint8_t Id = 13;
    std::int32_t Player = 0;
    std::string UserId;
    Bytes Token;
};
struct SessionUpdated {
    static constexpr std::uint8_t Id = 14;
    SessionInfo::Data Session;
};
struct Relayed {
    static constexpr std::uint8_t Id = 15;
    std::int32_t Sender = 0;
    bool Reliable = true;
    Bytes Payload;
};
struct Removed {
    static constexpr std::uint8_t Id = 16;
    std::int32_t Reason = 0;
};

using Message = std::variant<JoinLobby, StartSession, ConnectReply, UpdateSession, Relay, DisconnectPlayer, Leave,
                             LobbyJoined, SessionList, StartReply, ConnectRequest, PlayerJoined, PlayerLeft,
                             PlayerCommitted, SessionUpdated, Relayed, Removed, KeepAlive, FanOut>;

Bytes Encode(const Message& message);
// Empty when the bytes are not exactly one well-formed message.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes);
// The encoded size, and whether the message keeps within every limit, so
// that the cloud will not drop it as malformed.
MessageSize Measure(const Message& message);

}  // namespace hs::net::cloud
