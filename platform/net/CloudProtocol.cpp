#include "platform/net/CloudProtocol.h"

#include <cmath>

namespace hs::net::cloud {
namespace {

void WriteAuth(WireWriter& w, const AuthenticationValues& auth) {
    w.U8(static_cast<std::uint8_t>(auth.AuthType));
    w.U32(static_cast<std::uint32_t>(auth.AuthPostData.size()));
    for (const auto& [key, value] : auth.AuthPostData) {
        w.Text(key);
        w.Text(value);
    }
    w.Text(auth.UserId);
}

bool ReadAuth(WireReader& r, AuthenticationValues& auth) {
    std::uint8_t type = r.U8();
    if (type > 1) return false;
    auth.AuthType = static_cast<CustomAuthenticationType>(type);
    std::uint32_t n = r.Count(8);
    if (n > MaxProperties) return false;
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        std::string key = r.Text(MaxNameBytes);
        auth.AuthPostData[key] = r.Text(MaxTextBytes);
    }
    auth.UserId = r.Text(MaxNameBytes);
    return r.Ok();
}

void Write(WireWriter& w, const JoinLobby& m) { WriteAuth(w, m.Auth); }
bool Read(WireReader& r, JoinLobby& m) { return ReadAuth(r, m.Auth); }

void Write(WireWriter& w, const StartSession& m) {
    w.Bool(m.AsHost);
    w.Text(m.SessionName);
    w.I32(m.MaxPlayers);
    w.Bool(m.IsOpen);
    w.Bool(m.IsVisible);
    w.Bool(m.EnableClientSessionCreation);
    WriteProperties(w, m.Properties);
    w.I32(m.SceneIndex);
    w.I32(m.TickRate);
    w.Text(m.Region);
    WriteAuth(w, m.Auth);
    w.Blob(m.ConnectionToken);
}
bool Read(WireReader& r, StartSession& m) {
    m.AsHost = r.Bool();
    m.SessionName = r.Text(MaxNameBytes);
    m.MaxPlayers = r.I32();
    m.IsOpen = r.Bool();
    m.IsVisible = r.Bool();
    m.EnableClientSessionCreation = r.Bool();
    if (!ReadProperties(r, m.Properties)) return false;
    m.SceneIndex = r.I32();
    m.TickRate = r.I32();
    m.Region = r.Text(MaxNameBytes);
    if (!ReadAuth(r, m.Auth)) return false;
    m.ConnectionToken = r.Blob(MaxTokenBytes);
    return r.Ok();
}

void Write(WireWriter& w, const ConnectReply& m) {
    w.U32(m.RequestId);
    w.Bool(m.Accept);
}
bool Read(WireReader& r, ConnectReply& m) {
    m.RequestId = r.U32();
    m.Accept = r.Bool();
    return r.Ok();
}

void WriteOptionalBool(WireWriter& w, const std::optional<bool>& v) { w.U8(v ? (*v ? 2 : 1) : 0); }
bool ReadOptionalBool(WireReader& r, std::optional<bool>& v) {
    std::uint8_t b = r.U8();
    if (b > 2) return false;
    v = b == 0 ? std::nullopt : std::optional<bool>(b == 2);
    return r.Ok();
}

void Write(WireWriter& w, const UpdateSession& m) {
    WriteOptionalBool(w, m.IsOpen);
    WriteOptionalBool(w, m.IsVisible);
    WriteProperties(w, m.Properties);
}
bool Read(WireReader& r, UpdateSession& m) {
    return ReadOptionalBool(r, m.IsOpen) && ReadOptionalBool(r, m.IsVisible) && ReadProperties(r, m.Properties);
}

void Write(WireWriter& w, const Relay& m) {
    w.U8(static_cast<std::uint8_t>(m.Target));
    w.I32(m.Player);
    w.Bool(m.Reliable);
    w.Blob(m.Payload);
}
bool Read(WireReader& r, Relay& m) {
    std::uint8_t target = r.U8();
    if (target > 2) return false;
    m.Target = static_cast<RelayTarget>(target);
    m.Player = r.I32();
    m.Reliable = r.Bool();
    m.Payload = r.Blob(MaxPayloadBytes);
    return r.Ok();
}

void Write(WireWriter& w, const DisconnectPlayer& m) { w.I32(m.Player); }
bool Read(WireReader& r, DisconnectPlayer& m) {
    m.Player = r.I32();
    return r.Ok();
}

void Write(WireWriter&, const Leave&) {}
bool Read(WireReader& r, Leave&) { return r.Ok(); }
void Write(WireWriter&, const KeepAlive&) {}
bool Read(WireReader& r, KeepAlive&) { return r.Ok(); }

void Write(WireWriter& w, const LobbyJoined& m) {
    w.Bool(m.Ok);
    w.I32(m.Reason);
    w.Text(m.UserId);
}
bool Read(WireReader& r, LobbyJoined& m) {
    m.Ok = r.Bool();
    m.Reason = r.I32();
    m.UserId = r.Text(MaxNameBytes);
    return r.Ok();
}

void Write(WireWriter& w, const SessionList& m) {
    w.U32(static_cast<std::uint32_t>(m.Sessions.size()));
    for (const auto& s : m.Sessions) WriteSession(w, s);
}
bool Read(WireReader& r, SessionList& m) {
    std::uint32_t n = r.Count(20);
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        SessionInfo::Data data;
        if (!ReadSession(r, data)) return false;
        m.Sessions.push_back(std::move(data));
    }
    return r.Ok();
}

void Write(WireWriter& w, const StartReply& m) {
    w.Bool(m.Ok);
    w.I32(m.Reason);
    w.Text(m.Message);
    w.I32(m.LocalPlayer);
    w.Text(m.UserId);
    WriteSession(w, m.Session);
    w.I32(m.SceneIndex);
    w.I32(m.TickRate);
}
bool Read(WireReader& r, StartReply& m) {
    m.Ok = r.Bool();
    m.Reason = r.I32();
    m.Message = r.Text(MaxTextBytes);
    m.LocalPlayer = r.I32();
    m.UserId = r.Text(MaxNameBytes);
    if (!ReadSession(r, m.Session)) return false;
    m.SceneIndex = r.I32();
    m.TickRate = r.I32();
    return r.Ok();
}

void Write(WireWriter& w, const ConnectRequest& m) {
    w.U32(m.RequestId);
    w.Blob(m.Token);
}
bool Read(WireReader& r, ConnectRequest& m) {
    m.RequestId = r.U32();
    m.Token = r.Blob(MaxTokenBytes);
    return r.Ok();
}

void Write(WireWriter& w, const PlayerJoined& m) { w.I32(m.Player); }
bool Read(WireReader& r, PlayerJoined& m) {
    m.Player = r.I32();
    return r.Ok();
}
void Write(WireWriter& w, const PlayerLeft& m) { w.I32(m.Player); }
bool Read(WireReader& r, PlayerLeft& m) {
    m.Player = r.I32();
    return r.Ok();
}

void Write(WireWriter& w, const PlayerCommitted& m) {
    w.I32(m.Player);
    w.Text(m.UserId);
    w.Blob(m.Token);
}
bool Read(WireReader& r, PlayerCommitted& m) {
    m.Player = r.I32();
    m.UserId = r.Text(MaxNameBytes);
    m.Token = r.Blob(MaxTokenBytes);
    return r.Ok();
}

void Write(WireWriter& w, const SessionUpdated& m) { WriteSession(w, m.Session); }
bool Read(WireReader& r, SessionUpdated& m) { return ReadSession(r, m.Session); }

void Write(WireWriter& w, const Relayed& m) {
    w.I32(m.Sender);
    w.Bool(m.Reliable);
    w.Blob(m.Payload);
}
bool Read(WireReader& r, Relayed& m) {
    m.Sender = r.I32();
    m.Reliable = r.Bool();
    m.Payload = r.Blob(MaxPayloadBytes);
    return r.Ok();
}

void Write(WireWriter& w, const Removed& m) { w.I32(m.Reason); }
bool Read(WireReader& r, Removed& m) {
    m.Reason = r.I32();
    return r.Ok();
}

template <std::size_t I = 0>
bool ReadAlternative(std::size_t index, WireReader& r, Message& out) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (index == I) {
            std::variant_alternative_t<I, Message> m;
            if (!Read(r, m)) return false;
            out = std::move(m);
            return true;
        }
        return ReadAlternative<I + 1>(index, r, out);
    } else {
        return false;
    }
}

}  // namespace

void WriteProperties(WireWriter& w, const SessionProperties& properties) {
    w.U32(static_cast<std::uint32_t>(properties.size()));
    for (const auto& [key, value] : properties) {
        w.Text(key);
        w.U8(static_cast<std::uint8_t>(value.Value.index()));
        if (value.IsInt()) w.I32(value.AsInt());
        else if (value.IsBool()) w.Bool(value.AsBool());
        else w.Text(value.AsString());
    }
}

bool ReadProperties(WireReader& r, SessionProperties& out) {
    std::uint32_t n = r.Count(6);
    if (n > MaxProperties) return false;
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        std::string key = r.Text(MaxNameBytes);
        std::uint8_t kind = r.U8();
        switch (kind) {
            case 0: out[key] = SessionProperty(r.I32()); break;
            case 1: out[key] = SessionProperty(r.Bool()); break;
            case 2: out[key] = SessionProperty(r.Text(MaxTextBytes)); break;
            default: return false;
        }
    }
    return r.Ok();
}

void WriteSession(WireWriter& w, const SessionInfo::Data& data) {
    w.Text(data.Name);
    w.Text(data.Region);
    w.I32(data.PlayerCount);
    w.I32(data.MaxPlayers);
    w.Bool(data.IsOpen);
    w.Bool(data.IsVisible);
    WriteProperties(w, data.Properties);
}

bool ReadSession(WireReader& r, SessionInfo::Data& out) {
    out.Name = r.Text(MaxNameBytes);
    out.Region = r.Text(MaxNameBytes);
    out.PlayerCount = r.I32();
    out.MaxPlayers = r.I32();
    out.IsOpen = r.Bool();
    out.IsVisible = r.Bool();
    if (!r.Ok() || out.PlayerCount < 0 || out.MaxPlayers < 0) return false;
    return ReadProperties(r, out.Properties);
}

Bytes Encode(const Message& message) {
    WireWriter w;
    w.U8(Magic);
    w.U8(Version);
    w.U8(static_cast<std::uint8_t>(message.index()));
    std::visit([&](const auto& m) { Write(w, m); }, message);
    return w.Take();
}

bool FitsLimits(const Message& message) { return Decode(Encode(message)).has_value(); }

std::optional<Message> Decode(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    if (r.U8() != Magic || r.U8() != Version) return std::nullopt;
    std::size_t type = r.U8();
    Message out;
    if (!r.Ok() || !ReadAlternative(type, r, out) || !r.Ok() || !r.AtEnd()) return std::nullopt;
    return out;
}

}  // namespace hs::net::cloud
