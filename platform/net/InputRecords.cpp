#include "platform/net/InputRecords.h"

#include <algorithm>

#include "platform/core/Assert.h"

namespace hs::net {

InputRecords::InputRecords(int span) : slots_(static_cast<std::size_t>(span > 0 ? span : 1)) {}

InputRecords::Slot& InputRecords::SlotOf(int tick) {
    const auto n = static_cast<long long>(slots_.size());
    return slots_[static_cast<std::size_t>(((static_cast<long long>(tick) % n) + n) % n)];
}

void InputRecords::Add(int tick, std::span<const std::uint8_t> record) {
    if (!Find(tick) || SlotOf(tick).madeFor != tick) Set(tick, record);
}

void InputRecords::AddLate(int tick, int next, std::span<const std::uint8_t> record) {
    if (tick <= newestTaken_ || tick <= droppedThrough_) return;
    for (int at = std::max(next, lastStandIn_ + 1); at < next + LateReach; ++at) {
        if (Find(at)) continue;
        Set(at, record);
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

std::vector<std::pair<PlayerRef, InputRecords>>::iterator PlayerInputs::At(PlayerRef player) {
    return std::lower_bound(players_.begin(), players_.end(), player,
                            [](const auto& entry, PlayerRef key) { return entry.first < key; });
}

InputRecords& PlayerInputs::Of(PlayerRef player, int span) {
    auto it = At(player);
    if (it == players_.end() || it->first != player) it = players_.emplace(it, player, InputRecords(span));
    return it->second;
}

const InputRecords* PlayerInputs::Find(PlayerRef player) const {
    auto it = const_cast<PlayerInputs*>(this)->At(player);
    return it != players_.end() && it->first == player ? &it->second : nullptr;
}

const Bytes* PlayerInputs::Find(PlayerRef player, int tick) const {
    const InputRecords* records = Find(player);
    return records ? records->Find(tick) : nullptr;
}

void PlayerInputs::erase(PlayerRef player) {
    if (auto it = At(player); it != players_.end() && it->first == player) players_.erase(it);
}

void PlayerInputs::Ran(int tick) {
    for (auto& [player, records] : players_) records.Ran(tick);
}

void PlayerInputs::DropThrough(int tick) {
    for (auto& [player, records] : players_) records.DropThrough(tick);
}

}  // namespace hs::net
