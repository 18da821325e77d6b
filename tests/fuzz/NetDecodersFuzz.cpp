// The decoders of what a peer receives from the network: cloud messages,
// the host's state messages, input records, RPC arguments, and the identity
// token the cloud checks. None may read out of bounds, whatever decodes
// must encode back to bytes that decode, and its measure must say it fits
// at the size it arrived with.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <tuple>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/mobile/IdentityToken.h"
#include "platform/net/CloudProtocol.h"
#include "platform/net/NetworkTypes.h"
#include "platform/net/Rpc.h"
#include "platform/net/InputMessage.h"
#include "platform/net/RpcHeader.h"
#include "platform/net/Snapshot.h"

using namespace hs::net;

namespace {

// Gives the RPC argument list a one-byte enum to read.
enum class Small : std::uint8_t { A, B };

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG.
void Require(bool condition) {
    if (!condition) std::abort();
}

// The one earlier snapshot that decoding can refer to, built on first use and never changed, so
// equal inputs meet equal state. It holds an ordinary object of 20 words and a scene object of 3.
const peer::Snapshot& Baseline() {
    static const peer::Snapshot baseline = [] {
        peer::Snapshot s;
        s.Tick = 1;
        s.Objects[1] = peer::ObjectState{false, 1, 2, std::make_shared<const std::vector<std::uint32_t>>(20, 7u)};
        s.Objects[SceneObjectIdBase + 1] =
            peer::ObjectState{true, 0, 0, std::make_shared<const std::vector<std::uint32_t>>(3, 1u)};
        return s;
    }();
    return baseline;
}

// The seed token is signed with this key, so mutations reach the signature
// and expiry checks too.
void IdentityToken(std::string_view token) {
    static const hs::mobile::IdentityTokenSigner signer("fuzz-key");
    // The second argument is a constant and not the clock, so a given token gets the same verdict
    // whenever the fuzzer runs.
    auto check = signer.Verify(token, 4102444799);
    bool signedByUs = check.Status == hs::mobile::IdentityTokenStatus::Valid ||
                      check.Status == hs::mobile::IdentityTokenStatus::Expired;
    // An expired token still carries its user id, which must be well formed. With any other
    // failure the id must be empty, so a caller cannot pick one up from a refused token.
    Require(!signedByUs || hs::mobile::IdentityTokenSigner::IsValidUserId(check.UserId));
    Require(signedByUs || check.UserId.empty());
}

void Identity(const AuthenticationValues& auth) {
    if (auto token = auth.AuthPostData.find("firebaseIdToken"); token != auth.AuthPostData.end())
        IdentityToken(token->second);
}

// Tries the same bytes as a snapshot, an input record and an RPC, each from the first byte and
// whatever the others made of them.
void Peer(std::span<const std::uint8_t> bytes) {
    // Only tick 1 is known; any other tick gives null, which takes the decoder through the case of
    // a missing baseline.
    auto find = [](std::int32_t tick) -> const peer::Snapshot* { return tick == 1 ? &Baseline() : nullptr; };
    if (auto snapshot = peer::DecodeSnapshot(bytes, find)) {
        for (const auto& [id, state] : snapshot->State.Objects) Require(state.State->size() <= peer::MaxObjectWords);
        // The lookup offers no other baseline, so a snapshot that names one is encoded against
        // Baseline() again, and one that names none against null.
        const peer::Snapshot* base = snapshot->Baseline ? &Baseline() : nullptr;
        Require(peer::DecodeSnapshot(peer::EncodeSnapshot(base, snapshot->State, snapshot->Echo), find).has_value());
    }
    if (auto input = peer::DecodeInput(bytes)) {
        // One layout: what decodes measures as fitting, at its own size.
        auto measured = peer::Measure(*input);
        Require(measured.Fits && measured.Bytes == bytes.size());
        Require(peer::DecodeInput(peer::EncodeInput(*input)).has_value());
    }
    WireReader reader(bytes);
    if (peer::DecodeRpc(reader)) {
        // The arguments follow the header in the same reader, so their order matters. Braces
        // evaluate the reads from left to right; parentheses would leave the order open.
        std::tuple<PlayerRef, std::int32_t, float, bool, std::string, hs::Vector3, NetworkString<32>, Small,
                   hs::Quaternion, double>
            args{RpcArgs::Read<PlayerRef>(reader),      RpcArgs::Read<std::int32_t>(reader),
                 RpcArgs::Read<float>(reader),          RpcArgs::Read<bool>(reader),
                 RpcArgs::Read<std::string>(reader),    RpcArgs::Read<hs::Vector3>(reader),
                 RpcArgs::Read<NetworkString<32>>(reader), RpcArgs::Read<Small>(reader),
                 RpcArgs::Read<hs::Quaternion>(reader), RpcArgs::Read<double>(reader)};
        std::string text = std::get<6>(args).Value();  // a length off the wire is clamped
        // 32 characters of at most four UTF-8 bytes each make 128 bytes. This must hold even when
        // the reader has already failed.
        Require(text.size() <= 32 * 4);
        // Finite values are required only if every read succeeded.
        if (reader.Ok())
            Require(std::isfinite(std::get<2>(args)) && std::isfinite(std::get<5>(args).x) &&
                    std::isfinite(std::get<8>(args).w) && std::isfinite(std::get<9>(args)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    if (auto message = cloud::Decode(bytes)) {
        auto measured = cloud::Measure(*message);
        // The measure must equal the whole input, so a message followed by spare bytes must not
        // decode.
        Require(measured.Fits && measured.Bytes == bytes.size());
        Require(cloud::Decode(cloud::Encode(*message)).has_value());
        // A message holds one alternative, so at most one of these branches runs. Payloads meant
        // for peers go on to the peer decoders.
        if (const auto* relayed = std::get_if<cloud::Relayed>(&*message)) Peer(relayed->Payload);
        if (const auto* relay = std::get_if<cloud::Relay>(&*message)) Peer(relay->Payload);
        if (const auto* fanOut = std::get_if<cloud::FanOut>(&*message)) {
            for (const auto& recipient : fanOut->Recipients) {
                // Each recipient gets the shared payload followed by its own suffix. A fresh copy
                // keeps suffixes from piling up: 10 bytes with suffixes of 2 and 3 give 12 and 13,
                // not 15.
                Bytes received = fanOut->Payload;
                received.insert(received.end(), recipient.Suffix.begin(), recipient.Suffix.end());
                Peer(received);
            }
        }
        if (const auto* start = std::get_if<cloud::StartSession>(&*message)) Identity(start->Auth);
        if (const auto* lobby = std::get_if<cloud::JoinLobby>(&*message)) Identity(lobby->Auth);
    }
    // The raw input also goes straight to the peer decoders and the token check, so mutations
    // reach them without a valid cloud message around them.
    Peer(bytes);
    IdentityToken({reinterpret_cast<const char*>(data), size});
    return 0;
}
