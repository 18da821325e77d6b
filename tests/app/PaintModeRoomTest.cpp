#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/PaintModePlay.h"
#include "app/PaintedBodies.h"
#include "app/ScriptedPlayer.h"
#include "camouflage/LocalPaintTarget.h"
#include "camouflage/PaintModeHandler.h"
#include "camouflage/SceneColorDropPicker.h"
#include "platform/engine/Transform.h"
#include "player/GameplayButtonsUI.h"
#include "player/PlayerSpawner.h"
#include "scenes/LobbyGeometry.h"
#include "tests/support/GameRoom.h"

namespace hs {
namespace {

// Bea, a client, paints herself through paint mode as a finger would:
// the paint button, the eyedropper on the floor, a stroke on her body.
TEST(PaintModeRoomTest, AHiderPaintsThroughPaintModeAndEveryPhoneHoldsTheHostsImage) {
    testsupport::GameRoom room;
    const std::vector<engine::World*> phones = room.Open({"Ann", "Bea", "Cid"});
    ASSERT_EQ(phones.size(), 3u);
    std::vector<std::string> said;
    std::vector<PaintModePlay::Phone> list;
    for (engine::World* phone : phones)
        list.push_back({phone->name(), phone, [&said, phone](const std::string& s) { said.push_back(phone->name() + ": " + s); }});
    std::ostringstream out;
    ASSERT_TRUE(PaintModePlay::Run(room.sim, list, 1, 1.0 / 60, out)) << out.str();

    const auto host = PaintedBodies::PoseImages(*phones[0]);
    ASSERT_EQ(host.count("Bea"), 1u);
    for (engine::World* phone : phones) EXPECT_EQ(PaintedBodies::PoseImages(*phone).at("Bea"), host.at("Bea"));
    // Nobody else's body took Bea's stroke.
    EXPECT_EQ(host.count("Ann") + host.count("Cid"), 0u);

    // Out of paint mode again: the eyedropper is off, the body has no
    // collider in play, the handler is disabled with its interface.
    room.In(*phones[1], [&] {
        EXPECT_FALSE(SceneColorDropPicker::Instance()->pickingEnabled);
        GameplayButtonsUI* panel = phones[1]->FindObjectsOfType<GameplayButtonsUI>(true).front();
        EXPECT_FALSE(panel->IsInPaintMode());
        EXPECT_FALSE(panel->paintUI->GetComponent<PaintModeHandler>()->isActiveAndEnabled());
        LocalPaintTarget* target = panel->paintUI->GetComponent<LocalPaintTarget>();
        ASSERT_NE(target->Collider(), nullptr);
        EXPECT_FALSE(target->Collider()->enabled());
    });
    int picks = 0;
    for (const std::string& line : said) picks += line.find("picks #") != std::string::npos;
    EXPECT_EQ(picks, 1);
}

// Bea clings to the climbing wall when her turn to paint comes: her phone
// offers no paint button there, so she lets go and paints standing.
TEST(PaintModeRoomTest, AHiderOnAWallFindsNoPaintButtonAndLetsGoFirst) {
    testsupport::GameRoom room;
    const std::vector<engine::World*> phones = room.Open({"Ann", "Bea"});
    ASSERT_EQ(phones.size(), 2u);
    room.In(*phones[0], [&] {
        for (const auto& ref : PlayerSpawner::ActiveSpawners())
            if (ref && ref->PlayerName() == "Bea")
                ref->TeleportCurrentControllerTo({3, 0, LobbyGeometry::ClimbWallFaceZ - 0.4f}, Quaternion::identity);
    });
    room.sim.RunUntil([] { return false; }, 0.5);
    room.In(*phones[1], [&] { phones[1]->input().PressKey(engine::KeyCode::Space); });
    ASSERT_TRUE(room.sim.RunUntil([&] { return room.In(*phones[1], [] { return ScriptedPlayer::IsClinging(); }); }, 2));
    room.In(*phones[1], [&] { phones[1]->input().ReleaseKey(engine::KeyCode::Space); });
    room.sim.RunUntil([] { return false; }, 0.3);

    std::vector<std::string> said;
    std::vector<PaintModePlay::Phone> list;
    for (engine::World* phone : phones) list.push_back({phone->name(), phone, [&said](const std::string& s) { said.push_back(s); }});
    std::ostringstream out;
    ASSERT_TRUE(PaintModePlay::Run(room.sim, list, 1, 1.0 / 60, out)) << out.str();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "finds no paint button while it clings to the wall");
    EXPECT_EQ(said[1], "lets go of the wall");
    EXPECT_EQ(said[2], "opens paint mode");
}

// The host paints too: its own copy simulates its character, which stays
// where it stood while the body under its finger has a collider.
TEST(PaintModeRoomTest, TheHostPaintsItselfAndItsCharacterStaysPut) {
    testsupport::GameRoom room;
    const std::vector<engine::World*> phones = room.Open({"Ann", "Bea"});
    ASSERT_EQ(phones.size(), 2u);
    std::vector<PaintModePlay::Phone> list;
    for (engine::World* phone : phones) list.push_back({phone->name(), phone, [](const std::string&) {}});
    PlayerSpawner* ann = nullptr;
    const Vector3 before = room.In(*phones[0], [&] {
        for (const auto& ref : PlayerSpawner::ActiveSpawners())
            if (ref && ref->HasInputAuthority()) ann = ref.Get();
        return ann->transform()->position();
    });
    std::ostringstream out;
    ASSERT_TRUE(PaintModePlay::Run(room.sim, list, 0, 1.0 / 60, out)) << out.str();
    const Vector3 after = room.In(*phones[0], [&] { return ann->transform()->position(); });
    EXPECT_LT((after - before).magnitude(), 0.05f);
    EXPECT_EQ(PaintedBodies::PoseImages(*phones[1]).at("Ann"), PaintedBodies::PoseImages(*phones[0]).at("Ann"));
}

}  // namespace
}  // namespace hs
