#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "camouflage/NetworkPosePaintStroke.h"

namespace hs {

// The order a peer paints received strokes in: one generation at a time,
// each sequence once and never below one already painted. Strokes that
// cannot be painted yet wait here, at most Capacity of them.
class PosePaintStrokeQueue {
public:
    static constexpr std::size_t Capacity = 64;

    std::int32_t generation() const { return generation_; }
    std::int32_t lastApplied() const { return lastApplied_; }
    const std::vector<NetworkPosePaintStrokeMessage>& pending() const { return pending_; }

    // Whether a stroke is still to be painted here.
    bool IsCurrent(const NetworkPosePaintStrokeMessage& message) const {
        return message.Generation == generation_ && message.Sequence > lastApplied_;
    }
    // Holds a current stroke back (once per sequence; the head goes when full).
    void Offer(const NetworkPosePaintStrokeMessage& message);
    // Paints what waits, lowest sequence first, while `ready`; drops what
    // is no longer current.
    template <class Apply>
    void Drain(bool ready, Apply&& apply);
    // A new generation (never an older one): nothing applied, nothing waits.
    void Reset(std::int32_t generation);

private:
    void SortAndPurge();

    std::int32_t generation_ = 0;
    std::int32_t lastApplied_ = 0;
    std::vector<NetworkPosePaintStrokeMessage> pending_;
};

template <class Apply>
void PosePaintStrokeQueue::Drain(bool ready, Apply&& apply) {
    SortAndPurge();
    if (!ready) return;
    std::size_t done = 0;
    for (; done < pending_.size(); ++done) {
        lastApplied_ = pending_[done].Sequence;
        apply(pending_[done]);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace hs
