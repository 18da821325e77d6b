#include "foundation/GameTypes.h"

#include <gtest/gtest.h>

#include "platform/core/Format.h"

namespace hs::test {
namespace {

// Room states and roles go into diagnostics and logs by name; a value off
// the enumeration (from a damaged session property) shows as its number.
TEST(GameTypesTest, EnumerationsFormatByNameAndUnknownValuesByNumber) {
    EXPECT_EQ(Format("State={0}", GameState::GameInProgress), "State=GameInProgress");
    EXPECT_EQ(Format("{0} {1} {2}", GameplayMode::Infection, GameplayRoundResult::HidersWin, PlayerEnsemble::Hunter),
              "Infection HidersWin Hunter");
    EXPECT_EQ(Format("{0}", PlayerLifeState::Spectator), "Spectator");
    EXPECT_EQ(Format("{0}", static_cast<GameState>(5)), "5");
    EXPECT_EQ(static_cast<int>(GameState::GameEnded), 2);
    EXPECT_EQ(static_cast<int>(GameplayRoundResult::None), 0);
}

}  // namespace
}  // namespace hs::test
