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

// A record that comes after its tick ran without one stands in for the next
// tick that has none yet. The host used a record at tick 7, ran tick 8 with
// or without one, and holds records for ticks 10 and 12.
TEST(InputRecordsTest, ALateRecordStandsInForTheNextTickWithoutOne) {
    struct Case {
        const char* name;
        bool eightHadOne;
        int late;         // the late record's own tick
        int next;         // the first tick not run yet
        int standsInFor;  // 0: taken nowhere
    };
    const Case cases[] = {
        {"8 ran without one", false, 8, 9, 9},
        {"8 ran without one, 9 ran too: past 10's own", false, 8, 10, 11},
        {"a copy of the one used at 8", true, 8, 9, 0},
        {"a copy of the one used at 7", true, 7, 9, 0},
        {"older than the one used at 7", false, 6, 9, 0},
    };
    for (const Case& c : cases) {
        InputRecords records(64);
        records.Add(7, Record(70));
        records.Ran(7);
        if (c.eightHadOne) {
            records.Add(8, Record(80));
        }
        records.Ran(8);
        records.Add(10, Record(100));
        records.Add(12, Record(120));
        records.AddLate(c.late, c.next, Record(1));
        for (int tick = c.next; tick <= 12; ++tick) {
            const bool standsIn = tick == c.standsInFor;
            ASSERT_EQ(records.Has(tick), standsIn || tick == 10 || tick == 12) << c.name << ", tick " << tick;
            if (records.Has(tick)) {
                EXPECT_EQ(*records.Find(tick), standsIn ? Record(1) : Record(static_cast<std::uint8_t>(tick * 10)))
                    << c.name << ", tick " << tick;
            }
        }
    }
}

TEST(InputRecordsTest, LateRecordsKeepTheirOrderAndGiveWayToTheTicksOwn) {
    InputRecords records(64);
    records.Add(11, Record(110));
    records.AddLate(5, 10, Record(50));
    records.AddLate(6, 10, Record(60));  // after the one standing in for 10, past 11's own
    records.AddLate(5, 10, Record(51));  // older than one already standing in
    EXPECT_EQ(*records.Find(10), Record(50));
    EXPECT_EQ(*records.Find(11), Record(110));
    EXPECT_EQ(*records.Find(12), Record(60));
    records.Add(12, Record(120));  // the tick's own record comes after all
    EXPECT_EQ(*records.Find(12), Record(120));

    // No free tick within reach: the late record is not kept.
    InputRecords full(64);
    for (int tick = 20; tick < 20 + InputRecords::LateReach; ++tick) full.Add(tick, Record(2));
    full.AddLate(19, 20, Record(9));
    EXPECT_FALSE(full.Has(20 + InputRecords::LateReach));
    for (int tick = 20; tick < 20 + InputRecords::LateReach; ++tick) EXPECT_EQ(*full.Find(tick), Record(2));
}

}  // namespace
}  // namespace hs::net
