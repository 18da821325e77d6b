#pragma once

#include <climits>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/net/Wire.h"

namespace hs::net {

// One player's input records by tick, for the window of ticks the host
// keeps: a ring of slots whose buffers are reused, so a record costs no
// allocation once the ring is warm. `span` is the most ticks the window
// ever holds at once.
class InputRecords {
public:
    explicit InputRecords(int span);

    // The first record that arrives for a tick stays (later ones are the
    // client's redundant copies), unless it is a late one standing in;
    // Set replaces it.
    void Add(int tick, std::span<const std::uint8_t> record);
    void Set(int tick, std::span<const std::uint8_t> record);
    // A record for `tick` that came after the host ran that tick without one
    // stands in for the first tick from `next` on that has none yet (a few
    // ticks at most), so a press in it comes late rather than never. Only a
    // record newer than every one used or standing in is taken: input never
    // goes back in time, and a copy of one already used is not used again.
    void AddLate(int tick, int next, std::span<const std::uint8_t> record);
    // The host ran `tick` with the record found for it, if any.
    void Ran(int tick);
    const Bytes* Find(int tick) const;
    bool Has(int tick) const { return Find(tick) != nullptr; }
    // Forgets every tick up to `tick`.
    void DropThrough(int tick);

    static constexpr int LateReach = 8;

private:
    struct Slot {
        int tick = 0;
        bool set = false;
        // The tick the record was made for: `tick`, or an earlier one it stands in for.
        int madeFor = 0;
        Bytes record;
    };
    Slot& SlotOf(int tick);
    const Slot& SlotOf(int tick) const { return const_cast<InputRecords*>(this)->SlotOf(tick); }

    std::vector<Slot> slots_;
    int droppedThrough_ = INT_MIN;
    int newestTaken_ = INT_MIN;  // made for, of the records used or standing in
    int lastStandIn_ = INT_MIN;  // the tick the latest late record stands in for
};

}  // namespace hs::net
