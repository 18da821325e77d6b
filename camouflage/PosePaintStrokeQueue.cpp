/*
 * Holds back strokes of the current generation that are newer than the last one painted, and puts
 * them in order for Drain.
 */
#include "camouflage/PosePaintStrokeQueue.h"

#include <algorithm>

namespace hs {

void PosePaintStrokeQueue::Offer(const NetworkPosePaintStrokeMessage& message) {
    if (!IsCurrent(message)) return;
    for (const auto& waiting : pending_)
        if (waiting.Sequence == message.Sequence) return;
    if (pending_.size() >= Capacity) pending_.erase(pending_.begin());
    pending_.push_back(message);
}

void PosePaintStrokeQueue::SortAndPurge() {
    // Offer appends in arrival order, so 5, 3, 4 becomes 3, 4, 5 here; Drain then paints front to
    // back.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const auto& a, const auto& b) { return a.Sequence < b.Sequence; });
    std::erase_if(pending_, [this](const auto& m) { return !IsCurrent(m); });
}

void PosePaintStrokeQueue::Reset(std::int32_t generation) {
    generation_ = std::max(generation_, generation);
    lastApplied_ = 0;
    pending_.clear();
}

}  // namespace hs
