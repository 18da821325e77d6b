/*
 * Stores records in a ring, each tick at its value modulo the ring size; a slot counts only while
 * its own tick matches and lies past droppedThrough_, so dropping ticks clears nothing.
 */
#include "platform/net/InputRecords.h"

#include <algorithm>

#include "platform/core/Assert.h"

namespace hs::net {

InputRecords::InputRecords(int span) : slots_(static_cast<std::size_t>(span > 0 ? span : 1)) {}

InputRecords::Slot& InputRecords::SlotOf(int tick) {
    const auto n = static_cast<long long>(slots_.size());
    // The second modulo keeps a negative tick in range: with 8 slots, -3 % 8 is -3, then (-3 + 8)
    // % 8 is 5.
    return slots_[static_cast<std::size_t>(((static_cast<long long>(tick) % n) + n) % n)];
}

void InputRecords::Add(int tick, std::span<const std::uint8_t> record) {
    if (!Find(tick) || SlotOf(tick).madeFor != tick) Set(tick, record);
}

void InputRecords::AddLate(int tick, int next, std::span<const std::uint8_t> record) {
    if (tick <= newestTaken_ || tick <= droppedThrough_) return;
    // Starting past lastStandIn_ keeps late records in order. With next at 20 and 20 filled, a
    // record for 18 goes to 21.
    for (int at = std::max(next, lastStandIn_ + 1); at < next + LateReach; ++at) {
        if (Find(at)) continue;
        Set(at, record);
        // Set wrote at here; Add and Ran compare the older tick.
        SlotOf(at).madeFor = tick;
        newestTaken_ = tick;
        lastStandIn_ = at;
        return;
    }
}

void InputRecords::Ran(int tick) {
    if (Find(tick)) newestTaken_ = std::max(newestTaken_, SlotOf(tick).madeFor);
}

void InputRecords::Set(int tick, std::span<const std::uint8_t> record) {
    if (tick <= droppedThrough_) return;
    Slot& slot = SlotOf(tick);
    HS_ASSERT(!slot.set || slot.tick == tick || slot.tick <= droppedThrough_, "the window fits the ring");
    slot.tick = tick;
    slot.set = true;
    slot.madeFor = tick;
    slot.record.assign(record.begin(), record.end());
}

const Bytes* InputRecords::Find(int tick) const {
    const Slot& slot = SlotOf(tick);
    return slot.set && slot.tick == tick && tick > droppedThrough_ ? &slot.record : nullptr;
}

void InputRecords::DropThrough(int tick) {
    if (tick > droppedThrough_) droppedThrough_ = tick;
}

}  // namespace hs::net
