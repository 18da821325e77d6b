/*
 * Gives drop reasons a text form and sums their counts.
 */
#include "platform/net/DropReason.h"

#include <numeric>
#include <string_view>

namespace hs::net {

std::string ToString(DropReason reason) {
    // Indexed by the enum's value, so the order must follow DropReason: Stale is 6 and reads
    // names[6].
    static constexpr std::array<std::string_view, DropReasonCount> names{
        "Malformed", "NotAllowed", "BrokenSourceRule", "NotTarget", "UnknownRpc", "UnknownObject", "Stale", "OverBudget",
    };
    auto i = static_cast<std::size_t>(reason);
    // A value past the table becomes its number: 8 gives "8".
    return i < names.size() ? std::string(names[i]) : std::to_string(i);
}

std::uint64_t DropCounts::Total() const { return std::accumulate(counts_.begin(), counts_.end(), std::uint64_t{0}); }

}  // namespace hs::net
