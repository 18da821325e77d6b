/*
 * Opens a simulated room of three phones and checks which camera brain runs on each phone and what
 * a spectating phone looks at. SetUp opens the room anew before each test, and the helpers find
 * the brains through room.In, in the world of the phone they are given. The first test looks at
 * ordinary play; the second turns Ben into a spectator and follows his one brain to the player he
 * watches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/SpectatingManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/engine/Transform.h"
#include "player/camera/CameraManager.h"
#include "player/camera/SpectatingCameraController.h"
#include "tests/support/GameRoomOnSim.h"

namespace hs {
namespace {

// Every player object carries a camera rig; a phone looks through its own
// player's only.
class RemoteCameraRigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(room.OpenRoom(names)); }

    // The brains that run on the phone's frames.
    std::vector<camera::CameraBrain*> RunningBrains(engine::World& phone) {
        // The search may also return brains that are switched off, so the isActiveAndEnabled check
        // alone decides what counts as running.
        return room.In(phone, [&] {
            std::vector<camera::CameraBrain*> running;
            for (camera::CameraBrain* brain : phone.FindObjectsOfType<camera::CameraBrain>(true))
                if (brain->isActiveAndEnabled()) running.push_back(brain);
            return running;
        });
    }

    // Finds the brain on the main camera of the named player's object as this phone holds it. The
    // name may also be another player's, as in the first test's loop. The player is not checked
    // for null here, so it must already be in the room.
    camera::CameraBrain* OwnBrain(engine::World& phone, const std::string& name) {
        PlayerSpawner* own = room.PlayerNamed(phone, name);
        return room.In(phone, [&] { return own->cameraManager->main->GetComponent<camera::CameraBrain>(); });
    }

    // The order matters: names[i] is the player of room.phones[i], so phones[1] is Ben's.
    const std::vector<std::string> names{"Ava", "Ben", "Cai"};
    testing::GameRoomOnSim room;
};

TEST_F(RemoteCameraRigTest, EachPhoneRunsOnlyItsOwnPlayersBrain) {
    room.Run(0.5);
    for (std::size_t i = 0; i < names.size(); ++i) {
        engine::World& phone = *room.phones[i];
        SCOPED_TRACE(names[i]);
        const std::vector<camera::CameraBrain*> running = RunningBrains(phone);
        // This has to stop the test, because front() on an empty vector is undefined.
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running.front(), OwnBrain(phone, names[i]));
        // The remote copies keep their rigs, only without a brain.
        for (const std::string& other : names) {
            if (other == names[i]) continue;
            PlayerSpawner* copy = room.PlayerNamed(phone, other);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy->cameraManager.Get(), nullptr);
            EXPECT_FALSE(room.In(phone, [&] { return OwnBrain(phone, other)->isActiveAndEnabled(); }));
        }
    }
}

TEST_F(RemoteCameraRigTest, ACaughtPlayersPhoneShowsThePlayerItSpectates) {
    engine::World& ben = *room.phones[1];
    // The change is made on the host's copy of Ben, then Ben's own phone is polled for up to 5
    // seconds. The wait includes the target, since the checks below follow that pointer.
    room.In(room.Host(), [&] { return room.PlayerNamed(room.Host(), "Ben")->TrySetSpectator(); });
    ASSERT_TRUE(room.RunUntil(
        [&] {
            return room.In(ben, [&] {
                auto* manager = ben.FindObjectOfType<SpectatingManager>(true);
                return manager && manager->IsSpectating() && manager->GetCurrentSpectatingTarget() != nullptr;
            });
        },
        5));
    room.Run(0.5);
    ASSERT_EQ(RunningBrains(ben).size(), 1u);
    camera::CameraBrain* brain = OwnBrain(ben, "Ben");
    room.In(ben, [&] {
        SpectatingCameraController* spectating = SpectatingCameraController::Active();
        ASSERT_NE(spectating, nullptr);
        PlayerSpawner* watched = ben.FindObjectOfType<SpectatingManager>(true)->GetCurrentSpectatingTarget();
        ASSERT_NE(watched, nullptr);
        EXPECT_NE(watched->PlayerName(), "Ben");
        // Spectating changes the virtual camera that Ben's own brain follows; no second brain
        // takes over, as the count of one above shows.
        EXPECT_EQ(brain->ActiveVirtualCamera(), spectating->SpectatingVCamera());
        // The view orbits the watched player, not Ben.
        const Vector3 view = brain->transform()->position();
        const Vector3 point = watched->GetSpectatingTargetTransform()->position();
        // The two bounds together describe an orbit: 3 units away passes, 7 has lost the player,
        // and 0.2 sits on the point itself.
        EXPECT_LT(Vector3::Distance(view, point), 6.0f);
        EXPECT_GT(Vector3::Distance(view, point), 0.5f);
    });
}

}  // namespace
}  // namespace hs
