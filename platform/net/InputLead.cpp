#include "platform/net/InputLead.h"

#include <algorithm>

namespace hs::net {

double InputLead::WindowExtreme::Add(double now, double value) {
    auto beaten = [&](double kept) { return highest_ ? kept <= value : kept >= value; };
    while (!kept_.empty() && beaten(kept_.back().second)) kept_.pop_back();
    kept_.emplace_back(now, value);
    while (kept_.front().first < now - WindowSeconds) kept_.pop_front();
    return kept_.front().second;
}

void InputLead::Observe(double now, int stateTick, double echo, int tickRate) {
    // Only a fresh echo times a trip: an old one, repeated while our input
    // was lost on the way, would read as a slower and slower link.
    if (echo > echo_) {
        echo_ = echo;
        roundTrip_ = std::max(0.0, now - echo);
    }
    const double rate = tickRate;
    // How far the state's tick is from our clock: its spread is the way down's.
    const double age = stateTick - now * rate;
    const double spread = freshestState_.Add(now, age) - stalestState_.Add(now, age);
    // One tick more, for the host's tick that may run before the record is read.
    const double highest = highestLead_.Add(now, age + roundTrip_ * rate + 1) + spread;
    if (!started_ || highest > lead_ || highest < lead_ - 2) lead_ = highest;
    started_ = true;
}

}  // namespace hs::net
