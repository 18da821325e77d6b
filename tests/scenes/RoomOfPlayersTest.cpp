#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GameRoom.h"

namespace hs {
namespace {

class RoomOfPlayersTest : public ::testing::Test, protected testsupport::GameRoom {};

// A room joined and played as the menus do it drops nothing anywhere: every
// message each runner and the cloud received was whole, allowed and on time.
TEST_F(RoomOfPlayersTest, ARoomOfFiveSeesEveryoneAndDropsNothing) {
    std::vector<engine::World*> phones = Open({"Ava", "Ben", "Cai", "Dina", "Eli"});
    ASSERT_EQ(phones.size(), 5u);
    sim.StepFrames(120);
    for (engine::World* phone : phones) {
        EXPECT_EQ(NamesSeenBy(*phone), (std::vector<std::string>{"Ava", "Ben", "Cai", "Dina", "Eli"})) << phone->name();
        EXPECT_EQ(Dropped(*phone), 0u) << phone->name();
    }
    for (std::size_t reason = 0; reason < net::DropReasonCount; ++reason)
        EXPECT_EQ(CloudDropped(static_cast<net::DropReason>(reason)), 0u) << net::ToString(static_cast<net::DropReason>(reason));
    for (std::size_t i = phones.size(); i-- > 0;) EXPECT_TRUE(Leave(*phones[i])) << phones[i]->name();
}

}  // namespace
}  // namespace hs
