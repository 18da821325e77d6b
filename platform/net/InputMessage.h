#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/net/NetworkInput.h"
#include "platform/net/PeerMessage.h"
#include "platform/net/WireArchive.h"

namespace hs::net::peer {

// A client's input message: its acknowledged tick, its send time, and the
// records of its last few ticks (newest last).
struct InputMessage {
    static constexpr Kind Id = Kind::Input;
    std::int32_t AckTick = 0;
    double SendTime = 0;
    std::vector<std::pair<std::int32_t, Bytes>> Records;
};
inline constexpr std::size_t MaxInputRecords = 8;

template <typename A, typename M>
void Serialize(A& a, M& m) requires std::is_same_v<std::remove_const_t<M>, InputMessage> {
    a.I32(m.AckTick);
    a.Check(m.AckTick >= 0);
    a.F64(m.SendTime);
    a.Items(m.Records, MaxInputRecords, 8);
    for (auto& [tick, record] : m.Records) {
        a.I32(tick);
        a.Blob(record, NetworkInput::MaxBytes);
    }
}

Bytes EncodeInput(const InputMessage& message);
// Empty unless the bytes are exactly one input message.
std::optional<InputMessage> DecodeInput(std::span<const std::uint8_t> bytes);
MessageSize Measure(const InputMessage& message);

}  // namespace hs::net::peer
