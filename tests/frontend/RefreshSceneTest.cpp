#include "frontend/RefreshScene.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "rooms/FirebaseBootstrap.h"
#include "tests/support/SimPhones.h"

namespace hs {
namespace {

constexpr double kFrame = 0.1;

// A phone with the headless identity service, the "Refresh" scene and an
// empty "MainMenu" to arrive in. The Sim and the account come from the
// phones harness; its phones open the game's own menu, whose sign-in would
// count among the renewals.
class RefreshSceneTest : public ::testing::Test {
protected:
    RefreshSceneTest() {
        FirebaseBootstrap::Install(identity);
        world.RegisterScene("Refresh", -1, [](engine::Scene&) {
            engine::World::Current().CreateGameObject("Refresh")->AddComponent<RefreshScene>();
        });
        world.RegisterScene("MainMenu", -1, [](engine::Scene&) {});
    }

    // Frames until the menu is loaded (at most `seconds`); the time taken.
    double SecondsUntilMenu(double seconds = 30) {
        const double start = sim.clock().NowSeconds();
        sim.RunUntil([&] { return world.GetActiveScene().name() == "MainMenu"; }, seconds, kFrame);
        return sim.clock().NowSeconds() - start;
    }

    testsupport::SimPhones phones;
    engine::testing::Sim& sim = phones.sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
    LogCapture capture{world.logger()};
    std::shared_ptr<mobile::IdentityServiceHeadless> identity = phones.Account("phone");
};

TEST_F(RefreshSceneTest, WithoutTheFlagTheMenuOpensStraightAway) {
    for (int flag : {-1, 0, 2}) {
        world.playerPrefs().DeleteAll();
        if (flag >= 0) world.playerPrefs().SetInt("ReloadAgain", flag);
        world.LoadScene("Refresh");
        EXPECT_LE(SecondsUntilMenu(), kFrame) << flag;
        EXPECT_EQ(world.GetActiveScene().name(), "MainMenu");
    }
    EXPECT_EQ(identity->CallCount(mobile::IdentityOperation::SignIn), 0) << "no identity was renewed";
}

TEST_F(RefreshSceneTest, TheRenewalIsRetriedEverySecondUntilItSucceedsThenTheFlagGoes) {
    world.playerPrefs().SetInt("ReloadAgain", 1);
    world.playerPrefs().Save();
    identity->SetBehaviour(mobile::IdentityOperation::SignIn, mobile::IdentityBehaviour::Fail, 3);
    world.LoadScene("Refresh");
    const double took = SecondsUntilMenu();
    EXPECT_EQ(world.GetActiveScene().name(), "MainMenu");
    EXPECT_EQ(identity->CallCount(mobile::IdentityOperation::SignIn), 4);
    EXPECT_GE(took, 3.0) << "a second after each failure";
    EXPECT_LT(took, 4.0);
    EXPECT_FALSE(world.playerPrefs().HasKey("ReloadAgain"));
    EXPECT_FALSE(world.playerPrefs().IsDirty());
    EXPECT_TRUE(identity->CurrentUser().has_value());
}

}  // namespace
}  // namespace hs
