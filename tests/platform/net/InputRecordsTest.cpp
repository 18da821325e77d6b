#include <gtest/gtest.h>

#include "platform/net/InputRecords.h"

namespace hs::net {
namespace {

Bytes Record(std::uint8_t v) { return Bytes{v, static_cast<std::uint8_t>(v + 1)}; }

TEST(InputRecordsTest, KeepsTheFirstRecordOfATickUntilItIsDropped) {
    InputRecords records(8);
    records.Add(5, Record(1));
    records.Add(5, Record(9));  // a redundant copy does not replace it
    ASSERT_NE(records.Find(5), nullptr);
    EXPECT_EQ(*records.Find(5), Record(1));
    records.Set(5, Record(3));
    EXPECT_EQ(*records.Find(5), Record(3));
    EXPECT_FALSE(records.Has(4));

    records.DropThrough(5);
    EXPECT_FALSE(records.Has(5));
    records.Add(5, Record(7));  // a tick already dropped stays dropped
    EXPECT_FALSE(records.Has(5));
}

// Ticks a whole ring apart share a slot: the newer one replaces the dropped
// older one, and neither is found as the other.
TEST(InputRecordsTest, ATickAWholeRingLaterIsNotTakenForTheOldOne) {
    InputRecords records(4);
    for (int tick = 1; tick <= 3; ++tick) records.Add(tick, Record(static_cast<std::uint8_t>(tick)));
    EXPECT_FALSE(records.Has(5));  // the slot of 1
    records.DropThrough(1);
    records.Add(5, Record(50));
    EXPECT_FALSE(records.Has(1));
    ASSERT_TRUE(records.Has(5));
    EXPECT_EQ(*records.Find(5), Record(50));
    for (int tick = 2; tick <= 3; ++tick) EXPECT_EQ(*records.Find(tick), Record(static_cast<std::uint8_t>(tick)));
    // A tick before the dropped ones is refused.
    records.Add(-2, Record(20));
    EXPECT_FALSE(records.Has(-2));
}

// Players come and go in any order: each keeps its own records, and one
// who left is found no more while the others keep theirs.
TEST(InputRecordsTest, EachPlayersRecordsStayTheirsAsPlayersComeAndGo) {
    PlayerInputs inputs;
    for (int player : {3, 1, 4, 2}) inputs.Of(PlayerRef{player}, 8).Add(7, Record(static_cast<std::uint8_t>(10 * player)));
    inputs.erase(PlayerRef{4});
    inputs.erase(PlayerRef{9});  // never there
    for (int player : {1, 2, 3}) {
        ASSERT_NE(inputs.Find(PlayerRef{player}, 7), nullptr) << player;
        EXPECT_EQ(*inputs.Find(PlayerRef{player}, 7), Record(static_cast<std::uint8_t>(10 * player)));
    }
    EXPECT_EQ(inputs.Find(PlayerRef{4}), nullptr);
    EXPECT_EQ(inputs.Find(PlayerRef{1}, 6), nullptr);
    inputs.DropThrough(7);
    EXPECT_EQ(inputs.Find(PlayerRef{2}, 7), nullptr);
}

}  // namespace
}  // namespace hs::net
