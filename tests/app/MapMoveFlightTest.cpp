#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/MapMoveFlight.h"
#include "match/GameplayManager.h"
#include "player/PlayerSpawner.h"
#include "tests/support/GameRoom.h"

namespace hs {
namespace {

// One view follows a phone through a leave and the join of a new room: it
// reads the room the phone is in now, not the one it saw first.
TEST(MapMoveFlightTest, TheViewReadsTheRoomThePhoneIsInAfterLeavingOneAndJoiningAnother) {
    testsupport::GameRoom room;
    engine::World& ann = room.AddPhone("Ann");
    engine::World& bea = room.AddPhone("Bea");
    std::optional<std::string> code = room.Create(ann);
    ASSERT_TRUE(code);
    ASSERT_TRUE(room.JoinByCode(bea, *code));
    auto hasPlayer = [&] {
        return room.In(bea, [&] {
            auto* gameplay = bea.FindObjectOfType<GameplayManager>(true);
            return gameplay && gameplay->GetMyPlayer() != nullptr;
        });
    };
    ASSERT_TRUE(room.RunUntil(hasPlayer, 10));

    MapMoveFlightView view;
    std::string why;
    auto settled = [&] { return room.In(bea, [&] { return view.Settled(bea, why); }); };
    auto hideInterface = [&] {
        room.In(bea, [&] { bea.FindObjectOfType<GameplayManager>(true)->GameCanvaGroup->SetAlpha(0); });
    };
    EXPECT_TRUE(settled()) << why;
    hideInterface();
    EXPECT_FALSE(settled());
    EXPECT_EQ(why, "has its interface hidden");

    ASSERT_TRUE(room.Leave(bea));
    EXPECT_TRUE(settled()) << "no room, nobody to look at";
    ASSERT_TRUE(room.Leave(ann));
    code = room.Create(ann);
    ASSERT_TRUE(code);
    ASSERT_TRUE(room.JoinByCode(bea, *code));
    ASSERT_TRUE(room.RunUntil(hasPlayer, 10));
    why.clear();
    EXPECT_TRUE(settled()) << why;
    hideInterface();
    EXPECT_FALSE(settled());
    EXPECT_EQ(why, "has its interface hidden");
}

}  // namespace
}  // namespace hs
