#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hs::net {

// Why a runner or the cloud dropped a message it received. Each drop is
// logged as a warning and counted, so tests assert on the counts.
enum class DropReason : std::uint8_t {
    Malformed = 0,         // does not decode exactly: short, trailing bytes, bad value
    NotAllowed = 1,        // the sender may not send it here (state not from the host, input to a client)
    BrokenSourceRule = 2,  // an RPC whose sender breaks its source rule
    NotTarget = 3,         // an RPC this peer is not a target of
    UnknownRpc = 4,        // an RPC that names no declared RPC
    UnknownObject = 5,     // names an object that is not here, nor on its way
    Stale = 6,             // older than what was already applied
    OverBudget = 7,        // beyond what the sender may have held or relayed
};
inline constexpr std::size_t DropReasonCount = 8;

std::string ToString(DropReason reason);

// A count per reason.
class DropCounts {
public:
    void Add(DropReason reason) { ++counts_[static_cast<std::size_t>(reason)]; }
    std::uint64_t Of(DropReason reason) const { return counts_[static_cast<std::size_t>(reason)]; }
    std::uint64_t Total() const;

private:
    std::array<std::uint64_t, DropReasonCount> counts_{};
};

}  // namespace hs::net
