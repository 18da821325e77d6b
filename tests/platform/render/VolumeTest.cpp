#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/Volume.h"

namespace hs::render {
namespace {

class VolumeTest : public ::testing::Test {
protected:
    VolumeTest() : world(sim.AddWorld("render")), scope(world) {}
    Volume* Add(const char* look, float priority, float weight = 1) {
        auto* volume = world.CreateGameObject(look)->AddComponent<Volume>();
        volume->SetProfile(VolumeProfile::Create(look, {{"Bloom.intensity", priority}}));
        volume->priority = priority;
        volume->SetWeight(weight);
        return volume;
    }
    std::string Active() {
        const VolumeProfile* profile = Volume::ActiveProfile(world);
        return profile ? profile->name : "none";
    }
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST_F(VolumeTest, TheHighestPriorityVolumeThatAppliesGivesTheLook) {
    EXPECT_EQ(Active(), "none");
    Volume* game = Add("Game", 0);
    EXPECT_EQ(Active(), "Game");
    EXPECT_FLOAT_EQ(game->profile()->Get("Bloom.intensity"), 0);
    EXPECT_FLOAT_EQ(game->profile()->Get("Vignette.intensity"), 0) << "a setting it does not override";
    Volume* flight = Add("Flight", 5);
    EXPECT_EQ(Active(), "Flight");
    flight->SetWeight(-1);  // clamped to 0: applies nothing
    EXPECT_FLOAT_EQ(flight->weight(), 0);
    EXPECT_EQ(Active(), "Game");
    flight->SetWeight(2);
    flight->SetEnabled(false);
    EXPECT_EQ(Active(), "Game");
    flight->SetEnabled(true);
    flight->SetProfile(nullptr);
    EXPECT_EQ(Active(), "Game");
    game->gameObject()->SetActive(false);
    EXPECT_EQ(Active(), "none");
}

// The kept list of enabled volumes follows every way a volume comes and
// goes: destroyed, its object switched off and on, disabled and enabled.
TEST_F(VolumeTest, TheLookFollowsVolumesThatComeAndGo) {
    Volume* game = Add("Game", 0);
    Volume* flight = Add("Flight", 5);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* look;
    };
    const std::vector<Case> cases = {
        {"the winner's object off", [&] { flight->gameObject()->SetActive(false); }, "Game"},
        {"its object on again", [&] { flight->gameObject()->SetActive(true); }, "Flight"},
        {"the winner disabled and a third added", [&] { flight->SetEnabled(false); Add("Menu", 3); }, "Menu"},
        {"the winner enabled again", [&] { flight->SetEnabled(true); }, "Flight"},
        {"the winner destroyed", [&] { world.Destroy(flight->gameObject()); sim.StepFrames(1); }, "Menu"},
        {"the other on a par", [&] { game->priority = 3; }, "Game"},  // enabled first
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Active(), c.look) << c.what;
    }
}

}  // namespace
}  // namespace hs::render
