/*
 * Drives a simulated three-phone room through its pose and paint panels and checks what the peers
 * show. A pose tapped on its owner's phone is requested from the host, which checks the sender and
 * the player's state and keeps the result as a slot: 0 for no pose, otherwise the pose index plus
 * one. The peers then show either a static pose mesh or the animated body. Paint mode is covered
 * as well: it puts up an idle mesh on the painter's phone alone. Actions run inside one phone's
 * world, and the room must run before the others are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "camouflage/HiderPaintTargets.h"
#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "camouflage/NetworkPoseButtonForwarder.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "camouflage/NetworkPoseSync.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/PointerEvents.h"
#include "player/CharacterAnimation.h"
#include "player/GameplayButtonsUI.h"
#include "player/PosesHandler.h"
#include "player/PosesUI.h"
#include "player/ThirdPersonController.h"
#include "scenes/LobbyGeometry.h"
#include "scenes/PaintInterfaceScene.h"
#include "scenes/PlayerTemplatePoses.h"
#include "scenes/PosePanelScene.h"
#include "tests/support/GameRoomOnSim.h"

namespace hs {
namespace {

using testing::GameRoomOnSim;

// Slot 0 is kept for no pose, so index 0 becomes 1 and 4 becomes 5, while -1 and -3 both become 0.
// The largest int32 maps to itself, because one more would not fit in the slot.
TEST(PoseSlot, AnIndexEncodesAsTheLargerOfZeroAndIndexPlusOne) {
    const struct {
        std::int64_t index;
        std::int32_t slot;
    } table[] = {{-3, 0}, {-1, 0}, {0, 1}, {4, 5}, {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()}};
    for (const auto& row : table) EXPECT_EQ(NetworkPoseSync::EncodePoseIndex(row.index), row.slot) << row.index;
}

// A room of three phones (Ann hosts); they pose through their own panels.
class PoseSyncRoom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(room.OpenRoom({"Ann", "Bea", "Cid"})); }

    // Index 0 is Ann, the host, 1 is Bea and 2 is Cid; a player who joins late becomes 3.
    engine::World& Phone(int i) { return *room.phones[static_cast<std::size_t>(i)]; }

    NetworkPoseSync* Sync(engine::World& phone, const std::string& name) {
        return room.PlayerPart<NetworkPoseSync>(phone, name);
    }
    // The handler sits on the hider ensemble, so it is looked up there through the spawner. Gives
    // null when the phone has no player of that name.
    PosesHandler* Poses(engine::World& phone, const std::string& name) {
        PlayerSpawner* spawner = room.PlayerNamed(phone, name);
        return spawner ? room.In(phone, [&] { return spawner->hiderEnsemble->GetComponent<PosesHandler>(); }) : nullptr;
    }
    GameplayButtonsUI* Panel(engine::World& phone) {
        return room.In(phone, [&] { return phone.FindObjectOfType<GameplayButtonsUI>(true); });
    }
    // Opens the phone's pose panel and taps the pose's button.
    void TapPose(engine::World& phone, int pose) {
        room.In(phone, [&] {
            GameplayButtonsUI* panel = phone.FindObjectOfType<GameplayButtonsUI>(true);
            panel->TE_PoseButtonClicked();
            engine::Transform* button = ui::FindChildByName(
                *panel->poseUI->transform(), PosePanelScene::ButtonPrefix + std::to_string(pose));
            ASSERT_NE(button, nullptr);
            ui::VirtualPointer().Tap(*button->gameObject());
        });
    }
    // Every phone shows `name` in `pose` (-1: its animated body).
    void ExpectShownEverywhere(const std::string& name, int pose) {
        for (engine::World* phone : room.phones) {
            SCOPED_TRACE(name + " seen on " + phone->name());
            PosesHandler* poses = Poses(*phone, name);
            ASSERT_NE(poses, nullptr);
            EXPECT_EQ(poses->CurrentPoseIndex(), pose);
            EXPECT_EQ(poses->IsStaticMeshShown(), pose >= 0);
            if (pose >= 0) {
                // Entry 0 of staticMeshes is the idle mesh that paint mode uses, so poses are
                // shifted by one: pose 2 is shown with staticMeshes[3].
                EXPECT_EQ(poses->poseStickmanMesh->sharedMesh(), poses->staticMeshes[static_cast<std::size_t>(pose + 1)]);
            }
            // The body and the static mesh take turns. A body renderer left on during a pose would
            // show the player twice, and one left off without a pose would make the player vanish.
            for (const auto& body : poses->PlayerMeshRenderers()) EXPECT_EQ(body->enabled(), pose < 0);
        }
    }
    net::PlayerRef Owner(const std::string& name) {
        return room.In(room.Host(), [&] { return Sync(room.Host(), name)->InputAuthority(); });
    }
    // The host runs a pose request as if it came from `sender`.
    void Forge(const std::string& target, net::PlayerRef sender, std::int32_t slot) {
        NetworkPoseSync* sync = Sync(room.Host(), target);
        net::RpcInfo info;
        info.Source = sender;
        net::WireWriter w;
        net::RpcArgs::Write(w, slot);
        const net::Bytes args = w.Take();
        room.In(room.Host(), [&] {
            net::WireReader r(args);
            EXPECT_TRUE(sync->RPC_RequestPose.Dispatch(info, r));
        });
    }

    GameRoomOnSim room;
};

TEST_F(PoseSyncRoom, APoseStruckOnAPhoneIsSeenOnEveryPeer) {
    TapPose(Phone(1), 2);  // a client
    TapPose(room.Host(), 0);
    room.Run(1.0);
    // Bea tapped pose 2 and Ann pose 0, which the host keeps as slots 3 and 1.
    EXPECT_EQ(Sync(room.Host(), "Bea")->PoseSlot(), 3);
    EXPECT_EQ(Sync(room.Host(), "Ann")->PoseSlot(), 1);
    ExpectShownEverywhere("Bea", 2);
    ExpectShownEverywhere("Ann", 0);
    ExpectShownEverywhere("Cid", -1);
    // Each poser's panel highlights its own pose.
    EXPECT_EQ(room.In(Phone(1), [&] { return Panel(Phone(1))->poseUI->GetComponent<PosesUI>()->SelectedPose(); }), 2);
    // Cid's phone shows two posing players, yet its panel must highlight nothing, since the
    // selection follows the phone's own player.
    EXPECT_EQ(room.In(Phone(2), [&] { return Panel(Phone(2))->poseUI->GetComponent<PosesUI>()->SelectedPose(); }), -1);

    // Sprinting or crouching on the owner's copy drops the pose everywhere.
    room.In(Phone(1), [&] {
        // Raises the reset event by hand instead of moving the character, so this covers the way
        // from the event to the host and back, not what sets it off.
        room.PlayerNamed(Phone(1), "Bea")->hiderEnsemble->GetComponentInChildren<CharacterAnimation>(true)->onShouldResetPose.Invoke();
    });
    room.Run(0.5);
    EXPECT_EQ(Sync(room.Host(), "Bea")->PoseSlot(), 0);
    ExpectShownEverywhere("Bea", -1);
    EXPECT_EQ(room.In(Phone(1), [&] { return Panel(Phone(1))->poseUI->GetComponent<PosesUI>()->SelectedPose(); }), -1);
}

TEST_F(PoseSyncRoom, ForgedOrInvalidRequestsChangeNothing) {
    const net::PlayerRef bea = Owner("Bea");
    const net::PlayerRef cid = Owner("Cid");
    NetworkPoseSync* hostBea = Sync(room.Host(), "Bea");
    const int poseCount = room.In(room.Host(), [&] { return hostBea->PoseCount(); });
    // Pose indices run from 0 to the count minus one, so the highest slot equals the count itself.
    // The clamping checks below rest on that.
    ASSERT_EQ(poseCount, PlayerTemplatePoses::PoseCount);

    // Values from the owner: clamped into 0..pose count.
    const struct {
        std::int32_t requested, slot;
    } values[] = {{2, 2}, {99, poseCount}, {std::numeric_limits<std::int32_t>::max(), poseCount}, {-5, 0}};
    // The order matters: -5 comes last and clamps to 0, which leaves Bea without a pose for the
    // cases that follow. They expect slot 0 throughout.
    for (const auto& v : values) {
        Forge("Bea", bea, v.requested);
        room.Run(0.5);
        EXPECT_EQ(hostBea->PoseSlot(), v.slot) << v.requested;
    }
    ExpectShownEverywhere("Bea", -1);

    // Senders and players that may not pose: nothing changes anywhere.
    struct Case {
        const char* what;
        net::PlayerRef sender;
        void (*before)(PlayerSpawner&);
    };
    // The changes to Bea are not undone between cases. The two sender cases therefore come first,
    // while she is still a hider, and the hunter and spectator cases after them.
    const Case cases[] = {
        {"another player", cid, [](PlayerSpawner&) {}},
        {"the host for a client's object", net::PlayerRef{1}, [](PlayerSpawner&) {}},
        {"a hunter", bea, [](PlayerSpawner& p) { p.TrySetPlayerEnsemble(PlayerEnsemble::Hunter); }},
        {"a spectator", bea, [](PlayerSpawner& p) { p.TrySetSpectator(); }},
    };
    // Counts from the present value, so that only the requests below are measured.
    int ignored = room.In(room.Host(), [&] { return hostBea->IgnoredRequestCount(); });
    for (const Case& c : cases) {
        room.In(room.Host(), [&] { c.before(*room.PlayerNamed(room.Host(), "Bea")); });
        // Lets the change of state reach the phones before the request is made.
        room.Run(0.2);
        // Slot 3 is one the owner of a hider could get, so its refusal comes from the sender or
        // the player's state and not from the value.
        Forge("Bea", c.sender, 3);
        room.Run(0.5);
        EXPECT_EQ(hostBea->PoseSlot(), 0) << c.what;
        EXPECT_EQ(hostBea->IgnoredRequestCount(), ++ignored) << c.what;
        for (engine::World* phone : room.phones) EXPECT_EQ(Poses(*phone, "Bea")->CurrentPoseIndex(), -1) << c.what;
    }
}

TEST_F(PoseSyncRoom, TheLobbyResetAndTheMoveOntoAMapPutEveryoneIdle) {
    TapPose(Phone(1), 1);
    room.Run(1.0);
    ExpectShownEverywhere("Bea", 1);
    room.In(room.Host(), [&] { room.PlayerNamed(room.Host(), "Bea")->TryForceMapMoveIdleState(); });
    // Checked before the room runs again: the host's copy changes within the call, and only the
    // other phones need time.
    EXPECT_EQ(Poses(room.Host(), "Bea")->CurrentPoseIndex(), -1);  // at once on the host
    room.Run(0.5);
    ExpectShownEverywhere("Bea", -1);

    TapPose(Phone(1), 3);
    // Bea now has a pose and paint, so the reset below has both to take away, and its paint clear
    // can be counted.
    ASSERT_TRUE(room.In(Phone(1), [&] {
        return HiderPaintTargets::PaintDab(*room.PlayerNamed(Phone(1), "Bea")->GetComponent<NetworkPosePaintSync>(), 0.3f,
                                           Color::red);
    }));
    room.Run(1.0);
    ExpectShownEverywhere("Bea", 3);
    room.In(room.Host(), [&] {
        PlayerSpawner* bea = room.PlayerNamed(room.Host(), "Bea");
        bea->ForceResetForLobby(bea->transform()->position(), bea->transform()->rotation());
    });
    room.Run(0.5);
    ExpectShownEverywhere("Bea", -1);
    for (engine::World* phone : room.phones) {
        auto* paint = room.In(*phone, [&] { return room.PlayerNamed(*phone, "Bea")->GetComponent<NetworkPosePaintSync>(); });
        EXPECT_EQ(paint->paintGeneration(), 1) << phone->name();  // one clear, not two
    }
}

TEST_F(PoseSyncRoom, ReceivedPaintLeavesThePoseMeshHiddenUntilThePainterPoses) {
    auto poseObject = [&](engine::World& phone) {
        return room.In(phone, [&] { return Poses(phone, "Bea")->poseStickmanMesh->gameObject(); });
    };
    ASSERT_TRUE(room.In(Phone(1), [&] {
        return HiderPaintTargets::PaintDab(*room.PlayerNamed(Phone(1), "Bea")->GetComponent<NetworkPosePaintSync>(), 0.4f,
                                           Color::blue);
    }));
    room.Run(0.5);
    for (engine::World* phone : room.phones) {
        auto* paint = room.In(*phone, [&] { return room.PlayerNamed(*phone, "Bea")->GetComponent<NetworkPosePaintSync>(); });
        // Holds on Bea's phone too: the dab is made directly, without opening paint mode, so
        // nothing there brings the pose mesh up.
        EXPECT_FALSE(poseObject(*phone)->activeSelf()) << phone->name();
        // Bea's phone is left out because a painter does not apply its own stroke again, so its
        // counter would not reach 1.
        if (phone != &Phone(1)) {
            EXPECT_EQ(paint->lastAppliedPaintStrokeSequence(), 1) << phone->name();
        }
    }
    TapPose(Phone(1), 0);
    room.Run(1.0);
    // The same objects that stayed inactive through the painting are switched on by the pose, on
    // the phones that received the paint as well.
    for (engine::World* phone : room.phones) EXPECT_TRUE(poseObject(*phone)->activeSelf()) << phone->name();
}

TEST_F(PoseSyncRoom, ALateJoinerSeesThePoseStruckBeforeIt) {
    TapPose(Phone(1), 2);
    room.Run(1.0);
    // Dot comes in after the request was made and handled, so the pose has to reach the new copy
    // as kept state.
    ASSERT_TRUE(room.JoinLate("Dot"));
    room.Run(1.0);
    ExpectShownEverywhere("Bea", 2);
    // Reads the slot the late copy has put on show, not just the one the host keeps: pose 2 is
    // slot 3.
    EXPECT_EQ(Sync(Phone(3), "Bea")->RenderedPoseSlot(), 3);
}

TEST_F(PoseSyncRoom, PaintModeShowsTheIdleMeshOnThePaintersPhoneOnlyAndClosingItBringsTheBodyBack) {
    room.In(Phone(1), [&] { Panel(Phone(1))->TE_PaintButtonClicked(); });
    room.Run(0.5);
    PosesHandler* own = Poses(Phone(1), "Bea");
    EXPECT_TRUE(own->IsStaticMeshShown());
    // The static mesh is up while CurrentPoseIndex stays -1, since the idle mesh is not a pose.
    // Code that needs to know what is visible has to ask IsStaticMeshShown.
    EXPECT_EQ(own->poseStickmanMesh->sharedMesh(), own->staticMeshes[0]);
    EXPECT_EQ(own->CurrentPoseIndex(), -1);
    EXPECT_FALSE(Poses(room.Host(), "Bea")->IsStaticMeshShown());  // the idle mesh is the painter's own view
    // Entering paint mode asked the host for no pose.
    EXPECT_EQ(Sync(room.Host(), "Bea")->PoseSlot(), 0);

    room.In(Phone(1), [&] { Panel(Phone(1))->TE_PaintUIClosed(); });
    room.Run(0.5);
    EXPECT_FALSE(own->IsStaticMeshShown());
    for (const auto& body : own->PlayerMeshRenderers()) EXPECT_TRUE(body->enabled());

    // The room going back to the lobby in paint mode takes the idle mesh away.
    room.In(Phone(1), [&] { Panel(Phone(1))->TE_PaintButtonClicked(); });
    room.Run(0.5);
    // Makes sure the idle mesh is up again; otherwise the checks after the reset would pass with
    // nothing to take away.
    ASSERT_TRUE(own->IsStaticMeshShown());
    room.In(Phone(1), [&] { Panel(Phone(1))->ResetForLobby(); });
    room.Run(0.5);
    EXPECT_FALSE(own->IsStaticMeshShown());
    for (const auto& body : own->PlayerMeshRenderers()) EXPECT_TRUE(body->enabled());

    // A pose struck before paint mode stays through it.
    TapPose(Phone(1), 1);
    room.Run(1.0);
    room.In(Phone(1), [&] { Panel(Phone(1))->TE_PaintButtonClicked(); });
    room.Run(0.5);
    room.In(Phone(1), [&] { Panel(Phone(1))->TE_PaintUIClosed(); });
    room.Run(0.5);
    // Closing paint mode gives the body back only to a player without a pose. Here
    // staticMeshes[2], the mesh of pose 1, has to be showing still.
    ExpectShownEverywhere("Bea", 1);
}

// Paint mode paints the body as it stands: where Bea has no room to stand
// it stays shut and she is told why; once she stands it opens on the idle mesh.
TEST_F(PoseSyncRoom, PaintModeOpensOnlyWhereTheHiderHasRoomToStand) {
    engine::World& bea = Phone(1);
    GameplayButtonsUI* panel = Panel(bea);
    PosesHandler* own = Poses(bea, "Bea");
    // The host moves her, and the run that follows gives her own phone time to catch up before the
    // panel there is used.
    auto place = [&](Vector3 at) {
        room.In(room.Host(), [&] { room.PlayerNamed(room.Host(), "Bea")->TeleportCurrentControllerTo(at, Quaternion::identity); });
        room.Run(0.5);
    };
    auto movement = [&] { return room.In(bea, [&] { return panel->MovementStateHandler()->CurrentState(); }); };
    // Asks for activeInHierarchy, so a button whose parent is hidden counts as hidden too.
    auto paintButtonShown = [&] {
        return room.In(bea, [&] {
            engine::Transform* button = ui::FindChildByName(*panel->hiderButtonsParent->transform(), PaintInterfaceScene::PaintButtonName);
            return button && button->gameObject()->activeInHierarchy();
        });
    };
    // Counts toasts by the text GameText gives for the key, so the wording can change without
    // breaking the test. Toasts from an earlier attempt may still be there, so callers compare
    // with a count taken before.
    auto cantStandToasts = [&] {
        return room.In(bea, [&] {
            int n = 0;
            for (ToastMessage* toast : bea.FindObjectsOfType<ToastMessage>())
                n += toast->_messageText && toast->_messageText->text() == GameText::Get("Player_CantStandHere") ? 1 : 0;
            return n;
        });
    };
    // Presses the button, or a key bound to it where the button is hidden.
    auto openPaintMode = [&] {
        room.In(bea, [&] { panel->TE_PaintButtonClicked(); });
        room.Run(0.5);
        return room.In(bea, [&] { return panel->IsInPaintMode(); });
    };
    // Take toastsBefore right before the attempt: exactly one more is expected. The gameplay UI
    // must still be up as well, or a refused attempt would leave her without controls.
    auto expectShut = [&](const char* where, int toastsBefore) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(room.In(bea, [&] { return panel->paintUI->activeSelf(); }));
        EXPECT_TRUE(room.In(bea, [&] { return panel->gameplayUI->activeSelf(); }));
        EXPECT_FALSE(own->IsStaticMeshShown());
        EXPECT_EQ(cantStandToasts(), toastsBefore + 1);
    };

    // On the climbing wall: she jumps at it holding the button, then lets the button go.
    place({3, 0, LobbyGeometry::ClimbWallFaceZ - 0.4f});
    room.In(bea, [&] { bea.input().PressKey(engine::KeyCode::Space); });
    ASSERT_TRUE(room.RunUntil([&] { return movement() == CharacterMovementStateHandler::State::Attached; }, 2));
    room.In(bea, [&] { bea.input().ReleaseKey(engine::KeyCode::Space); });
    // Letting go of the key must not end the cling. The wait and the check after it make sure that
    // paint mode is really tried from the wall.
    room.Run(0.3);
    ASSERT_EQ(movement(), CharacterMovementStateHandler::State::Attached);
    EXPECT_FALSE(paintButtonShown());
    int toasts = cantStandToasts();
    EXPECT_FALSE(openPaintMode());
    expectShut("clinging to the wall", toasts);

    // Let go, standing on the ground: the button is back.
    room.In(bea, [&] { bea.input().PressKey(engine::KeyCode::LeftShift); });
    room.Run(0.1);
    room.In(bea, [&] { bea.input().ReleaseKey(engine::KeyCode::LeftShift); });
    ASSERT_TRUE(room.RunUntil([&] { return movement() == CharacterMovementStateHandler::State::Normal; }, 2));
    room.Run(1.0);
    EXPECT_TRUE(paintButtonShown());

    // Under the crawl space the button shows, but there is no room to stand.
    place({LobbyGeometry::CrawlspaceCenterX, 0, 0});
    // Counted afresh, because the toast from the wall may or may not be gone by now.
    toasts = cantStandToasts();
    EXPECT_FALSE(openPaintMode());
    expectShut("under the crawl space", toasts);

    // The same call on open ground has to succeed, which shows that the place was what kept paint
    // mode shut before.
    place({0, 0, -3});
    ASSERT_TRUE(openPaintMode());
    EXPECT_TRUE(own->IsStaticMeshShown());
    EXPECT_EQ(own->poseStickmanMesh->sharedMesh(), own->staticMeshes[0]);
}

// Paint mode hides the jump button; the space key goes with it, so a
// keyboard player beside the wall stays standing on its idle mesh.
TEST_F(PoseSyncRoom, InPaintModeTheSpaceKeyNeitherJumpsNorClings) {
    engine::World& bea = Phone(1);
    GameplayButtonsUI* panel = Panel(bea);
    room.In(room.Host(), [&] {
        // The same spot by the wall from which a jump clings in the test above, so a space key
        // that still worked would show up as height or as an attached state.
        room.PlayerNamed(room.Host(), "Bea")->TeleportCurrentControllerTo({3, 0, LobbyGeometry::ClimbWallFaceZ - 0.4f},
                                                                          Quaternion::identity);
    });
    room.Run(0.5);
    room.In(bea, [&] { panel->TE_PaintButtonClicked(); });
    room.Run(0.3);
    ASSERT_TRUE(room.In(bea, [&] { return panel->IsInPaintMode(); }));
    auto height = [&] { return room.In(room.Host(), [&] { return room.PlayerNamed(room.Host(), "Bea")->transform()->position().y; }); };
    const float before = height();
    room.In(bea, [&] { bea.input().PressKey(engine::KeyCode::Space); });
    float highest = before;
    // Looks at the height every 0.1 for 1.2 in all, with the key held down, and keeps the highest.
    // Comparing only start and end would miss a jump that had already landed.
    for (int i = 0; i < 12; ++i) {
        room.Run(0.1);
        highest = std::max(highest, height());
    }
    room.In(bea, [&] { bea.input().ReleaseKey(engine::KeyCode::Space); });
    room.Run(0.3);
    EXPECT_LT(highest - before, 0.05f);
    // Checks the host's copy and her own, so a cling on either of them is noticed.
    for (engine::World* phone : {&room.Host(), &bea}) {
        SCOPED_TRACE(phone->name());
        EXPECT_EQ(room.In(*phone, [&] { return room.PlayerNamed(*phone, "Bea")->GetController(PlayerEnsemble::Hider)->MovementState(); }),
                  ThirdPersonController::State::Normal);
    }
    EXPECT_TRUE(Poses(bea, "Bea")->IsStaticMeshShown());

    // Closed again, the same key jumps onto the wall.
    room.In(bea, [&] { panel->TE_PaintUIClosed(); });
    // The counterpart to the first half: the key and the place do work together, so it was paint
    // mode that kept her still.
    room.In(bea, [&] { bea.input().PressKey(engine::KeyCode::Space); });
    EXPECT_TRUE(room.RunUntil([&] {
        return room.In(bea, [&] { return panel->MovementStateHandler()->CurrentState(); }) ==
               CharacterMovementStateHandler::State::Attached;
    }, 2));
    room.In(bea, [&] { bea.input().ReleaseKey(engine::KeyCode::Space); });
}

// Under the lobby's crawl space only the poses lower than it fit; the
// panel says so for the others and keeps what it had chosen.
TEST_F(PoseSyncRoom, APoseThatDoesNotFitShowsTheToastAndKeepsTheSelection) {
    // The test needs one pose that is too tall and one that fits. If the poses or the crawl space
    // change, it stops here instead of failing later for no clear reason.
    ASSERT_GT(PlayerTemplatePoses::PoseAt(1).height, LobbyGeometry::CrawlspaceUnderside);
    ASSERT_LT(PlayerTemplatePoses::PoseAt(2).height, LobbyGeometry::CrawlspaceUnderside);
    room.In(room.Host(), [&] {
        room.PlayerNamed(room.Host(), "Ann")->TeleportCurrentControllerTo({LobbyGeometry::CrawlspaceCenterX, 0, 0},
                                                                          Quaternion::identity);
    });
    room.Run(0.5);
    auto toasts = [&] {
        return room.In(room.Host(), [&] {
            int n = 0;
            for (ToastMessage* toast : room.Host().FindObjectsOfType<ToastMessage>())
                if (toast->_messageText && toast->_messageText->text() == GameText::Get("Player_CantStandHere")) ++n;
            return n;
        });
    };
    auto selected = [&] {
        return room.In(room.Host(), [&] { return Panel(room.Host())->poseUI->GetComponent<PosesUI>()->SelectedPose(); });
    };
    // Strikes the pose that fits first, so that there is a selection to keep when pose 1 is turned
    // down.
    TapPose(room.Host(), 2);
    room.Run(0.5);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(toasts(), 0);
    TapPose(room.Host(), 1);
    room.Run(0.1);
    EXPECT_EQ(toasts(), 1);
    // Still 2: the refused tap neither moves the highlight to 1 nor clears it to -1.
    EXPECT_EQ(selected(), 2);
    room.Run(0.5);
    ExpectShownEverywhere("Ann", 2);  // every peer's own check refuses it too
}

TEST_F(PoseSyncRoom, APoseButtonFindsTheLocalPlayerAndAnIndexBelowZeroAsksForNone) {
    engine::World& phone = Phone(2);
    room.In(phone, [&] {
        // The button sits on an object of its own with no player around it, so ForwardPose has to
        // find the phone's local player by itself.
        auto* forwarder = phone.CreateGameObject("LoneButton")->AddComponent<NetworkPoseButtonForwarder>();
        forwarder->poseIndex = -3;
        NetworkPoseSync* local = nullptr;
        ASSERT_TRUE(NetworkPoseSync::TryGetLocal(local));
        // Phone 2 is Cid's, so the local player found there must be Cid and not one of the other
        // players' copies in the same world.
        EXPECT_EQ(local, Sync(phone, "Cid"));
        forwarder->ForwardPose();  // -3 asks for slot 0
    });
    room.Run(0.3);
    EXPECT_EQ(Sync(room.Host(), "Cid")->PoseSlot(), 0);
    // Slot 0 alone would look the same if the request had been refused. No ignored request shows
    // that asking for no pose is a valid request.
    EXPECT_EQ(Sync(room.Host(), "Cid")->IgnoredRequestCount(), 0);
}

}  // namespace
}  // namespace hs
