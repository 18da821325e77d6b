#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/AuthenticationValues.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/Wire.h"

// Messages between a runner and the cloud. Each starts with a magic byte,
// the protocol version and the message type; a message that does not decode
// exactly (short, long, unknown type, out-of-range value) is dropped.
namespace hs::net::cloud {

inline constexpr std::uint8_t Magic = 0xA7;
inline constexpr std::uint8_t Version = 1;
inline constexpr std::size_t MaxNameBytes = 256;
inline constexpr std::size_t MaxTextBytes = 4096;
inline constexpr std::size_t MaxTokenBytes = 1024;
inline constexpr std::size_t MaxProperties = 64;
inline constexpr std::size_t MaxPayloadBytes = 4u << 20;
// The player the cloud gives a session's host: it created the session.
inline constexpr std::int32_t HostPlayer = 1;
inline constexpr std::int32_t MinTickRate = 1;
inline constexpr std::int32_t MaxTickRate = 1000;

enum class RelayTarget : std::uint8_t { Host = 0, Player = 1, AllOthers = 2 };

// Peer -> cloud.
struct JoinLobby {
    AuthenticationValues Auth;
};
struct StartSession {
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
    std::uint32_t RequestId = 0;
    bool Accept = false;
};
struct UpdateSession {
    std::optional<bool> IsOpen;
    std::optional<bool> IsVisible;
    SessionProperties Properties;
};
struct Relay {
    RelayTarget Target = RelayTarget::Host;
    std::int32_t Player = 0;
    bool Reliable = true;
    Bytes Payload;
};
struct DisconnectPlayer {
    std::int32_t Player = 0;
};
struct Leave {};
// Sent when a peer has had nothing else to say for a while: the cloud drops
// a peer it has not heard from for its time-out.
struct KeepAlive {};

// Cloud -> peer.
struct LobbyJoined {
    bool Ok = false;
    std::int32_t Reason = 0;
    std::string UserId;
};
struct SessionList {
    std::vector<SessionInfo::Data> Sessions;
};
struct StartReply {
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
    std::uint32_t RequestId = 0;
    Bytes Token;
};
struct PlayerJoined {
    std::int32_t Player = 0;
};
struct PlayerLeft {
    std::int32_t Player = 0;
};
struct PlayerCommitted {
    std::int32_t Player = 0;
    std::string UserId;
    Bytes Token;
};
struct SessionUpdated {
    SessionInfo::Data Session;
};
struct Relayed {
    std::int32_t Sender = 0;
    bool Reliable = true;
    Bytes Payload;
};
struct Removed {
    std::int32_t Reason = 0;
};

using Message = std::variant<JoinLobby, StartSession, ConnectReply, UpdateSession, Relay, DisconnectPlayer, Leave,
                             LobbyJoined, SessionList, StartReply, ConnectRequest, PlayerJoined, PlayerLeft,
                             PlayerCommitted, SessionUpdated, Relayed, Removed, KeepAlive>;

Bytes Encode(const Message& message);
// Empty when the bytes are not exactly one well-formed message.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes);
// Whether the message keeps within every length and count limit, so that
// the cloud will not drop it as malformed.
bool FitsLimits(const Message& message);

void WriteSession(WireWriter& w, const SessionInfo::Data& data);
bool ReadSession(WireReader& r, SessionInfo::Data& out);
void WriteProperties(WireWriter& w, const SessionProperties& properties);
bool ReadProperties(WireReader& r, SessionProperties& out);

}  // namespace hs::net::cloud
