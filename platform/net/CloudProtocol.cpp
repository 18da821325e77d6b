/*
 * Turns cloud messages into bytes and back. One Serialize template per layout drives writing,
 * measuring and reading, which keeps the field order the same in all three. Encode measures first,
 * then writes the header and the fields of the active alternative; Decode checks the header, picks
 * the type by its id and accepts the result only if the reader is still good and fully consumed.
 * Reordering or retyping a field therefore changes the wire format in both directions.
 */
#include "platform/net/CloudProtocol.h"

#include <type_traits>
#include <utility>

namespace hs::net::cloud {
namespace {

// Must equal what Encode writes ahead of the fields, because Measure starts its count here. A
// Leave has no fields, so it measures 3.
constexpr std::size_t kHeaderBytes = 3;  // magic, version, id

// Each Serialize below is the one layout of its message; `M` is const when
// writing or measuring.

template <typename A, typename M>
void Serialize(A& a, M& auth, std::type_identity<AuthenticationValues>) {
    a.Enum(auth.AuthType, CustomAuthenticationType::Custom);
    SerializeEntries(a, auth.AuthPostData, MaxProperties, 8, [](A& entry, auto& key, auto& value) {
        entry.Text(key, MaxNameBytes);
        entry.Text(value, MaxTextBytes);
    });
    a.Text(auth.UserId, MaxNameBytes);
}

// The variant's index goes first as the kind byte, which makes the order of the alternatives part
// of the wire format: 0 is an int32, 1 a bool, 2 a string. When reading, the incoming kind
// replaces the initial one and decides which alternative is created, so that the visit below fills
// a value of the right type.
template <typename A, typename P>
void SerializeProperty(A& a, P& property) {
    std::uint8_t kind = static_cast<std::uint8_t>(property.Value.index());
    a.U8(kind);
    if constexpr (A::Reading) {
        switch (kind) {
            case 0: property.Value.template emplace<std::int32_t>(); break;
            case 1: property.Value.template emplace<bool>(); break;
            case 2: property.Value.template emplace<std::string>(); break;
            // Returning here skips the visit, which would otherwise read the bytes as whatever
            // type the property already held.
            default: a.Check(false); return;
        }
    }
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) a.I32(v);
            else if constexpr (std::is_same_v<T, bool>) a.Bool(v);
            else a.Text(v, MaxTextBytes);
        },
        property.Value);
}

template <typename A, typename M>
void Serialize(A& a, M& properties, std::type_identity<SessionProperties>) {
    SerializeEntries(a, properties, MaxProperties, 6, [](A& entry, auto& key, auto& value) {
        entry.Text(key, MaxNameBytes);
        SerializeProperty(entry, value);
    });
}

template <typename A, typename M>
void Serialize(A& a, M& s, std::type_identity<SessionInfo::Data>) {
    a.Text(s.Name, MaxNameBytes);
    a.Text(s.Region, MaxNameBytes);
    a.I32(s.PlayerCount);
    a.I32(s.MaxPlayers);
    // Has to follow both counts: when decoding, they hold the wire's values only from here on.
    a.Check(s.PlayerCount >= 0 && s.MaxPlayers >= 0);
    a.Bool(s.IsOpen);
    a.Bool(s.IsVisible);
    Serialize(a, s.Properties, std::type_identity<SessionProperties>{});
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<JoinLobby>) {
    Serialize(a, m.Auth, std::type_identity<AuthenticationValues>{});
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<StartSession>) {
    a.Bool(m.AsHost);
    a.Text(m.SessionName, MaxNameBytes);
    a.I32(m.MaxPlayers);
    a.Bool(m.IsOpen);
    a.Bool(m.IsVisible);
    a.Bool(m.EnableClientSessionCreation);
    Serialize(a, m.Properties, std::type_identity<SessionProperties>{});
    a.I32(m.SceneIndex);
    a.I32(m.TickRate);
    a.Text(m.Region, MaxNameBytes);
    Serialize(a, m.Auth, std::type_identity<AuthenticationValues>{});
    a.Blob(m.ConnectionToken, MaxTokenBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<ConnectReply>) {
    a.U32(m.RequestId);
    a.Bool(m.Accept);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<UpdateSession>) {
    SerializeOptionalBool(a, m.IsOpen);
    SerializeOptionalBool(a, m.IsVisible);
    Serialize(a, m.Properties, std::type_identity<SessionProperties>{});
}

// The shared payload gives up room for the longest suffix: 4194304 - 16 leaves 4194288 bytes, so
// payload and suffix together come to at most what Relayed accepts.
template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<FanOut>) {
    a.Bool(m.Reliable);
    // What a recipient gets must still fit a Relayed.
    a.Blob(m.Payload, MaxPayloadBytes - MaxSuffixBytes);
    // The loop visits only elements already in the list, so when reading it relies on Items having
    // sized it first.
    a.Items(m.Recipients, MaxFanOutRecipients, 8);
    for (auto& recipient : m.Recipients) {
        a.I32(recipient.Player);
        a.Blob(recipient.Suffix, MaxSuffixBytes);
    }
}

// Messages that are their name alone, and those that name one player.
template <typename A, typename M, typename T>
    requires std::is_same_v<T, Leave> || std::is_same_v<T, KeepAlive>
void Serialize(A&, M&, std::type_identity<T>) {}

template <typename A, typename M, typename T>
    requires std::is_same_v<T, DisconnectPlayer> || std::is_same_v<T, PlayerJoined> || std::is_same_v<T, PlayerLeft>
void Serialize(A& a, M& m, std::type_identity<T>) {
    a.I32(m.Player);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<Relay>) {
    a.Enum(m.Target, RelayTarget::AllOthers);
    // Written for every target, though only RelayTarget::Player names a single one, so the layout
    // does not depend on Target.
    a.I32(m.Player);
    a.Bool(m.Reliable);
    a.Blob(m.Payload, MaxPayloadBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<LobbyJoined>) {
    a.Bool(m.Ok);
    a.I32(m.Reason);
    a.Text(m.UserId, MaxNameBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<SessionList>) {
    a.Items(m.Sessions, MaxSessions, 20);
    for (auto& session : m.Sessions) Serialize(a, session, std::type_identity<SessionInfo::Data>{});
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<StartReply>) {
    // The layout does not branch on Ok: a refusal carries the session, scene and tick rate too, at
    // whatever values the message holds.
    a.Bool(m.Ok);
    a.I32(m.Reason);
    a.Text(m.Message, MaxTextBytes);
    a.I32(m.LocalPlayer);
    a.Text(m.UserId, MaxNameBytes);
    Serialize(a, m.Session, std::type_identity<SessionInfo::Data>{});
    a.I32(m.SceneIndex);
    a.I32(m.TickRate);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<ConnectRequest>) {
    a.U32(m.RequestId);
    a.Blob(m.Token, MaxTokenBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<PlayerCommitted>) {
    a.I32(m.Player);
    a.Text(m.UserId, MaxNameBytes);
    a.Blob(m.Token, MaxTokenBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<SessionUpdated>) {
    Serialize(a, m.Session, std::type_identity<SessionInfo::Data>{});
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<Relayed>) {
    a.I32(m.Sender);
    a.Bool(m.Reliable);
    a.Blob(m.Payload, MaxPayloadBytes);
}

template <typename A, typename M>
void Serialize(A& a, M& m, std::type_identity<Removed>) {
    a.I32(m.Reason);
}

// M is const when writing or measuring and mutable when reading; stripping const from the tag
// makes them all choose the same overload.
template <typename A, typename M>
void SerializeMessage(A& a, M& m) {
    Serialize(a, m, std::type_identity<std::remove_const_t<M>>{});
}

// Compares each pair of ids at compile time. Without this, a message given a taken id would
// compile, and Decode would read it as whichever type stands first in the variant.
template <std::size_t... I>
constexpr bool IdsAreUnique(std::index_sequence<I...>) {
    constexpr std::uint8_t ids[] = {std::variant_alternative_t<I, Message>::Id...};
    for (std::size_t i = 0; i < sizeof...(I); ++i)
        for (std::size_t j = i + 1; j < sizeof...(I); ++j)
            if (ids[i] == ids[j]) return false;
    return true;
}
static_assert(IdsAreUnique(std::make_index_sequence<std::variant_size_v<Message>>{}), "message ids must differ");

// Tries the alternatives in variant order, and the fold over || stops at the first matching id.
// The id is not the variant index: FanOut has id 17 but index 18, KeepAlive the reverse. True
// means only that the id was known; a field that failed to read shows in the reader's Ok, which
// the caller must still check.
template <std::size_t... I>
bool ReadById(std::uint8_t id, WireReader& r, Message& out, std::index_sequence<I...>) {
    auto tryOne = [&]<typename M>(std::type_identity<M>) {
        if (M::Id != id) return false;
        M m;
        ReadArchive a(r);
        SerializeMessage(a, m);
        out = std::move(m);
        return true;
    };
    return (tryOne(std::type_identity<std::variant_alternative_t<I, Message>>{}) || ...);
}

}  // namespace

Bytes Encode(const Message& message) {
    WireWriter w;
    // Only the size is used here. Encode has no way to report a message past a limit; a sender
    // learns of that by calling Measure itself.
    w.Reserve(Measure(message).Bytes);  // one allocation, not one per doubling
    std::visit(
        [&](const auto& m) {
            w.U8(Magic);
            w.U8(Version);
            w.U8(m.Id);
            WriteArchive a(w);
            SerializeMessage(a, m);
        },
        message);
    return w.Take();
}

MessageSize Measure(const Message& message) {
    MeasureArchive a(kHeaderBytes);
    std::visit([&](const auto& m) { SerializeMessage(a, m); }, message);
    return a.Size();
}

std::optional<Message> Decode(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    if (r.U8() != Magic || r.U8() != Version) return std::nullopt;
    std::uint8_t id = r.U8();
    Message out;
    // The order matters: the first Ok keeps an id from too short an input from being looked up,
    // the second catches fields that failed to read, and AtEnd refuses trailing bytes. A Leave
    // decodes from exactly 3 bytes; a fourth makes the result empty.
    if (!r.Ok() || !ReadById(id, r, out, std::make_index_sequence<std::variant_size_v<Message>>{}) || !r.Ok() ||
        !r.AtEnd())
        return std::nullopt;
    return out;
}

}  // namespace hs::net::cloud
