#include "platform/net/InputRedundancy.h"

#include <algorithm>
#include <cmath>

namespace hs::net {

namespace {

// Echoes of later messages this many ticks past a tick's window, before it
// is judged: room for messages that overtook one another.
constexpr int kSlackTicks = 6;
// About two seconds of ticks at 60 a second.
constexpr double kSmoothing = 1.0 / 120.0;
// The share of ticks left without any copy that the choice aims below.
constexpr double kTargetLoss = 0.001;
// A link silent this long tells nothing of loss: what waits is let go.
constexpr std::size_t kMaxWaiting = 600;

}  // namespace

void InputRedundancy::Sent(double sendTime, int tick) {
    if (!sent_.empty() && tick <= sent_.back().tick) {
        // Ticks jumped back: start over, or echoes of the new ticks would
        // judge them against the old, higher ones.
        sent_.clear();
        newestEchoedTick_ = 0;
    }
    sent_.push_back({sendTime, tick, false});
    if (sent_.size() > kMaxWaiting) sent_.pop_front();
}

void InputRedundancy::Echoed(double sendTime) {
    if (sendTime <= newestEchoTime_) return;
    newestEchoTime_ = sendTime;
    // Messages of one frame share their send time: the echo names them all.
    auto it = std::lower_bound(sent_.begin(), sent_.end(), sendTime,
                               [](const Message& m, double t) { return m.sendTime < t; });
    for (; it != sent_.end() && it->sendTime == sendTime; ++it) {
        it->echoed = true;
        newestEchoedTick_ = std::max(newestEchoedTick_, it->tick);
    }
    Judge();
}

void InputRedundancy::Judge() {
    const int window = BaseCopies - 1;
    while (!sent_.empty() && sent_.front().tick + window + kSlackTicks <= newestEchoedTick_) {
        const int tick = sent_.front().tick;
        bool covered = false;
        for (const Message& m : sent_) {
            if (m.tick > tick + window) break;
            covered = covered || m.echoed;
        }
        missed_ += kSmoothing * ((covered ? 0.0 : 1.0) - missed_);
        sent_.pop_front();
    }
    Choose();
}

// Four copies all lost with share m means one message is lost with about
// m^(1/4); n copies then leave about that to the n-th power.
void InputRedundancy::Choose() {
    const double perMessage = std::pow(missed_, 1.0 / BaseCopies);
    int copies = BaseCopies;
    while (copies < MaxCopies && std::pow(perMessage, copies) > kTargetLoss) ++copies;
    copies_ = copies;
}

void InputRedundancy::Reset() { *this = InputRedundancy{}; }

}  // namespace hs::net
