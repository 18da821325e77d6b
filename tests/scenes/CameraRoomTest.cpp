/*
 * Opens a simulated room of several phones and checks that each phone's camera rig, name plates
 * and button panel follow its own view of the players. Lookups such as CameraManager::Instance()
 * are made inside In, which runs them for one phone, so the same call yields a different rig on
 * each. Role and name changes are made on the host's copy of a player. The tests then let
 * simulated time pass before reading the result on a client, since the change has to cross the
 * network first.
 */
#include "platform/camera/CameraBrain.h"
#include "player/GameplayButtonsUI.h"
#include "player/camera/CameraDragPanel.h"
#include "player/PlayerNameScreenUI.h"
#include "player/camera/CameraManager.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "tests/scenes/MovementRoom.h"

namespace hs::movement_test {
namespace {

class CameraRoomTest : public MovementRoom {
protected:
    // Each phone's record comes from its own camera rig, not a test camera.
    void UseRigCameras() {
        // Works on the phones that exist at the time of the call, so it must come after OpenRoom;
        // before that the loop has nothing to visit.
        for (auto& phone : phones) In(*phone, [] { InputManager::Instance()->SetCameraAimSource(nullptr); });
    }
};

TEST_F(CameraRoomTest, EachPhoneViewsThroughItsOwnPlayersRigInTheModeOfItsRole) {
    OpenRoom(2);
    // OpenRoom(2) gives the host and two clients, and i serves both as phone index and as player
    // index.
    for (int i = 0; i < 3; ++i) {
        Phone& phone = *phones[static_cast<std::size_t>(i)];
        // A failed ASSERT leaves only this lambda, so the loop still goes on to check the
        // remaining phones.
        In(phone, [&] {
            PlayerSpawner* own = SpawnerOf(phone, PlayerOf(i));
            ASSERT_NE(own, nullptr);
            CameraManager* rig = CameraManager::Instance();
            ASSERT_NE(rig, nullptr);
            EXPECT_EQ(rig, own->cameraManager.Get());
            EXPECT_EQ(NetworkCameraInputProvider::GetLocalCameraManager(), rig);
            EXPECT_FALSE(rig->IsFpsMode());  // everyone starts as a hider
            // The other players' rigs are not local.
            for (PlayerSpawner* s : Spawners(phone)) {
                if (s != own) {
                    EXPECT_FALSE(s->cameraManager->IsLocal);
                }
            }
            // The camera that renders is the local one, a few metres from the local character.
            camera::CameraBrain* brain = rig->mainLocalCamera->GetComponent<camera::CameraBrain>();
            // Both the brain's choice and the rendering position are checked: the right virtual
            // camera could be active while the real camera stayed somewhere else.
            EXPECT_EQ(brain->ActiveVirtualCamera(), rig->TpsVCamera());
            EXPECT_LT(Vector3::Distance(rig->mainLocalCamera->transform()->position(), own->transform()->position()),
                      5.0f);
        });
    }
}

TEST_F(CameraRoomTest, TheRecordCarriesTheRigCamerasYawPitchAndAimRay) {
    OpenRoom(1);
    UseRigCameras();
    Phone& client = ClientPhone();
    PlayerNetworkInput seen;
    // The hook leaves the record as it is and copies it out, so after the wait seen holds the
    // latest one. It has to be in place before time advances.
    Script(client, [&](PlayerNetworkInput& r) { seen = r; });
    // Turns the orbit itself instead of writing the record, so the value must travel from the rig
    // through the input provider to get into seen.
    In(client, [] { CameraManager::Instance()->GetTpsOrbitalFollowCam()->HorizontalAxis.Value = 90; });
    Seconds(0.2);
    EXPECT_NEAR(seen.CameraYaw, 90, 0.5f);
    EXPECT_GT(seen.CameraPitch, 0);  // the orbit looks down at the character
    EXPECT_TRUE(bool(seen.HasAimRay));
    // Yaw 90 faces +x. For a unit direction x is then the cosine of the pitch, so the 0.1
    // tolerance leaves room for looking down by up to about 25 degrees.
    EXPECT_NEAR(seen.AimRayDirection.x, 1, 0.1f);
}

TEST_F(CameraRoomTest, AHunterLooksInFirstPersonAndLeavingReleasesTheRig) {
    OpenRoom(1);
    Phone& client = ClientPhone();
    // The role is set on the host's copy of player 1; the half second that follows lets it reach
    // that player's own phone, where the rig switches mode.
    In(HostPhone(), [&] { ASSERT_TRUE(SpawnerOf(HostPhone(), PlayerOf(1))->TrySetPlayerEnsemble(PlayerEnsemble::Hunter)); });
    Seconds(0.5);
    In(client, [&] {
        CameraManager* rig = CameraManager::Instance();
        ASSERT_NE(rig, nullptr);
        EXPECT_TRUE(rig->IsFpsMode());
        camera::CameraBrain* brain = rig->mainLocalCamera->GetComponent<camera::CameraBrain>();
        EXPECT_EQ(brain->ActiveVirtualCamera(), rig->FpsVCamera());
        // The shutdown is a task that needs simulated time to finish, so the sim is run from
        // inside the client's scope, with a limit of 10 so that a hang fails the test.
        tasks::Task<void> shutdown =
            FusionRoomFlow::Instance()->ShutdownRunner(false, net::ShutdownReason::Ok);
        ASSERT_TRUE(sim.RunUntil([&] { return shutdown.IsCompleted(); }, 10));
        // Both lookups are made afresh because the rig pointer taken above must not be used once
        // the room is gone. The input provider has to let go of the rig as well, or it would go on
        // reading a camera that no longer exists.
        EXPECT_EQ(CameraManager::Instance(), nullptr);
        EXPECT_EQ(NetworkCameraInputProvider::GetLocalCameraManager(), nullptr);
    });
}

TEST_F(CameraRoomTest, EveryPlayerHasANamePlateShownToPlayersOfItsRole) {
    OpenRoom(2);
    Phone& seer = ClientPhone(2);  // player 2 watches player 1 change sides
    // Looks the plate up anew on each call, so no raw pointer is kept across simulated time. The
    // result is null while the seer has no spawner for that player.
    auto plateOf = [&](int player) {
        PlayerSpawner* s = SpawnerOf(seer, PlayerOf(player));
        return s ? s->ScreenNameUI() : nullptr;
    };
    In(seer, [&] {
        for (int i = 0; i < 3; ++i) {
            PlayerNameScreenUI* plate = plateOf(i);
            ASSERT_NE(plate, nullptr) << i;
            EXPECT_EQ(plate->nameText->text(), SpawnerOf(seer, PlayerOf(i))->PlayerName());
            EXPECT_TRUE(plate->AllowedVisible()) << i;  // everyone is a hider
            // All three plates use the seer's own rendering camera, including those that belong to
            // other players.
            EXPECT_EQ(plate->TargetCamera(), CameraManager::Instance()->mainLocalCamera.Get());
        }
        EXPECT_EQ(plateOf(0)->nameText->text(), "Host");
        EXPECT_TRUE(plateOf(0)->hostIndicator->activeSelf());
        EXPECT_FALSE(plateOf(1)->hostIndicator->activeSelf());
    });
    // Only player 1 changes side. Player 0 stays a hider and serves as the control: its plate must
    // still be visible to the seer afterwards.
    In(HostPhone(), [&] { SpawnerOf(HostPhone(), PlayerOf(1))->TrySetPlayerEnsemble(PlayerEnsemble::Hunter); });
    Seconds(0.3);
    In(seer, [&] {
        EXPECT_FALSE(plateOf(1)->AllowedVisible());  // a hunter's name is not shown to a hider
        EXPECT_FLOAT_EQ(plateOf(1)->Alpha(), 0);
        EXPECT_EQ(plateOf(1)->nameText->color(), Color(1, 0, 0, 1));
        // The plate also changes what it follows: with the role it moves to the hunter's own name
        // anchor.
        EXPECT_EQ(plateOf(1)->Target(), SpawnerOf(seer, PlayerOf(1))->hunterNameAnchor.Get());
        EXPECT_TRUE(plateOf(0)->AllowedVisible());
    });
    // A player who drops out keeps its place for a while, but not its name on screen.
    engine::Ref<PlayerNameScreenUI> leaving = In(seer, [&] { return engine::Ref<PlayerNameScreenUI>(plateOf(1)); });
    In(ClientPhone(), [&] {
        tasks::Task<void> shutdown = FusionRoomFlow::Instance()->ShutdownRunner(false, net::ShutdownReason::Ok);
        ASSERT_TRUE(sim.RunUntil([&] { return shutdown.IsCompleted(); }, 10));
    });
    Seconds(1);
    // The plate must still exist a second after the departure; otherwise the next line would read
    // a destroyed object instead of a hidden plate.
    ASSERT_TRUE(leaving);
    EXPECT_FALSE(leaving->AllowedVisible());
}

TEST_F(CameraRoomTest, ARenameReachesThePlateOfAnotherPhone) {
    OpenRoom(2);
    Phone& seer = ClientPhone(2);
    // Has no null checks, so it may only be called once player 1's spawner and plate exist on the
    // seer's phone.
    auto plateText = [&] { return SpawnerOf(seer, PlayerOf(1))->ScreenNameUI()->nameText->text(); };
    const std::string before = In(seer, plateText);
    // Two renames in a row show that the plate follows later changes too, not just the first. The
    // variable before keeps the original name throughout.
    for (const char* name : {"Renamed", "Renamed Again"}) {
        In(HostPhone(), [&] { SpawnerOf(HostPhone(), PlayerOf(1))->SetPlayerName(name); });
        Seconds(0.3);
        In(seer, [&] {
            EXPECT_NE(plateText(), before);
            EXPECT_EQ(plateText(), SpawnerOf(seer, PlayerOf(1))->PlayerName());
            EXPECT_EQ(plateText(), name);
        });
    }
}

TEST_F(CameraRoomTest, EachPhonesPanelFollowsItsOwnPlayersRole) {
    OpenRoom(1);
    Phone& client = ClientPhone();
    // Searches the current world, so it must be called inside In; outside it there is no saying
    // which phone's panel would be found.
    auto panel = [&] { return engine::World::Current().FindObjectOfType<GameplayButtonsUI>(true); };
    In(client, [&] {
        GameplayButtonsUI* p = panel();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->LocalPlayerSpawner(), SpawnerOf(client, PlayerOf(1)));
        EXPECT_TRUE(p->hiderButtonsParent->activeSelf());
        EXPECT_FALSE(p->hunterButtonsParent->activeSelf());
        EXPECT_TRUE(p->hiderButtonsJump->activeSelf());
        // The reticle and the orbit camera are compared by address: the panel must be wired to the
        // very objects that this phone's input and rig use, or dragging would turn some other
        // camera.
        EXPECT_EQ(NetworkCameraInputProvider::LocalAimReticle(), p->aimReticle.Get());
        EXPECT_EQ(p->cameraDragPanel->orbitalFollowCam.Get(), CameraManager::Instance()->GetTpsOrbitalFollowCam());
    });
    In(HostPhone(), [&] { SpawnerOf(HostPhone(), PlayerOf(1))->TrySetPlayerEnsemble(PlayerEnsemble::Hunter); });
    Seconds(0.3);
    In(client, [&] {
        GameplayButtonsUI* p = panel();
        EXPECT_FALSE(p->hiderButtonsParent->activeSelf());
        EXPECT_TRUE(p->hunterButtonsParent->activeSelf());
        // The drag panel keeps its own mode flag, which has to change along with the buttons so
        // that a drag is handled for the first-person view.
        EXPECT_TRUE(p->cameraDragPanel->isFpsMode);
    });
}

}  // namespace
}  // namespace hs::movement_test
