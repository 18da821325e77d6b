#include "platform/net/InputRedundancy.h"

#include <gtest/gtest.h>

namespace hs::net {
namespace {

// A link that loses nothing: each message is echoed `roundTrip` ticks later.
void PlayCleanLink(InputRedundancy& redundancy, int firstTick, int ticks, int roundTrip = 6) {
    const double tickSeconds = 1.0 / 60.0;
    for (int tick = firstTick; tick < firstTick + ticks; ++tick) {
        redundancy.Sent(tick * tickSeconds, tick);
        if (tick - roundTrip >= firstTick) redundancy.Echoed((tick - roundTrip) * tickSeconds);
    }
}

TEST(InputRedundancyTest, ACleanLinkKeepsFourCopies) {
    InputRedundancy redundancy;
    PlayCleanLink(redundancy, 100, 600);
    EXPECT_EQ(redundancy.Copies(), InputRedundancy::BaseCopies);
}

// After the client's ticks jump back (a host that stalled and dropped its
// backlog), the echoes of the new ticks judge only the new messages: a
// clean link stays at four copies.
TEST(InputRedundancyTest, TicksThatJumpBackAreNotCountedAsLost) {
    InputRedundancy redundancy;
    PlayCleanLink(redundancy, 5000, 600);
    // Send times keep rising across the jump; only the ticks go back.
    const double later = 5600.0 / 60.0;
    for (int i = 0; i < 300; ++i) {
        const int tick = 100 + i;
        redundancy.Sent(later + i / 60.0, tick);
        if (i >= 6) redundancy.Echoed(later + (i - 6) / 60.0);
    }
    EXPECT_EQ(redundancy.Copies(), InputRedundancy::BaseCopies);
}

}  // namespace
}  // namespace hs::net
