#pragma once

#include <climits>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/net/PlayerRef.h"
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
    // client's redundant copies); Set replaces it.
    void Add(int tick, std::span<const std::uint8_t> record);
    void Set(int tick, std::span<const std::uint8_t> record);
    const Bytes* Find(int tick) const;
    bool Has(int tick) const { return Find(tick) != nullptr; }
    // Forgets every tick up to `tick`.
    void DropThrough(int tick);

private:
    struct Slot {
        int tick = 0;
        bool set = false;
        Bytes record;
    };
    Slot& SlotOf(int tick);
    const Slot& SlotOf(int tick) const { return const_cast<InputRecords*>(this)->SlotOf(tick); }

    std::vector<Slot> slots_;
    int droppedThrough_ = INT_MIN;
};

// Every player's records in player order, in one array: the host looks
// each player's up every tick.
class PlayerInputs {
public:
    // The player's records, added with room for `span` ticks if new.
    InputRecords& Of(PlayerRef player, int span);
    const InputRecords* Find(PlayerRef player) const;
    const Bytes* Find(PlayerRef player, int tick) const;
    void erase(PlayerRef player);
    void clear() { players_.clear(); }
    // Forgets every player's ticks up to `tick`.
    void DropThrough(int tick);

private:
    std::vector<std::pair<PlayerRef, InputRecords>>::iterator At(PlayerRef player);
    std::vector<std::pair<PlayerRef, InputRecords>> players_;
};

}  // namespace hs::net
