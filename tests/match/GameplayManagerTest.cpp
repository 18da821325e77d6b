/*
 * Drives the match state from the host and checks what the phones and the room listing then show.
 * Changes are made inside room.In on the host's world, and a short room.Run carries them to the
 * other phones before those are read. The remaining tests cover what players see: role count dots,
 * one announcement for a late joiner, and one for a player who leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RichText.h"
#include "player/ThirdPersonController.h"
#include "tests/match/MatchFixture.h"
#include "tests/support/ToastWatch.h"

namespace hs {
namespace {

class GameplayManagerTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben", "Cai"})); }

    GameplayManager* Gameplay(engine::World& world) { return Find<GameplayManager>(world); }

};

TEST_F(GameplayManagerTest, OnlyTheHostMovesTheMatch) {
    room.In(Phone(1), [&] {
        GameplayManager* gameplay = Gameplay(Phone(1));
        // A client gets false straight away. The run afterwards shows that the refused calls did
        // not reach the host by another way.
        EXPECT_FALSE(gameplay->TrySetGameInProgress());
        EXPECT_FALSE(gameplay->TrySetGameEnded());
        EXPECT_FALSE(gameplay->TryResetRoomToLobby());
        return 0;
    });
    room.Run(0.2);
    EXPECT_EQ(StateOn(Host()), GameState::Lobby);
    EXPECT_EQ(room.Flow(Host()).CurrentRoomGameState(), GameState::Lobby);
}

TEST_F(GameplayManagerTest, TheMatchGoesFromLobbyToInProgressToEndedAndBackWithTheListedState) {
    GameplayManager* gameplay = Gameplay(Host());
    room.In(Host(), [&] {
        // Asking for a state the match is already in still succeeds, so callers may repeat the
        // call without checking first.
        EXPECT_TRUE(gameplay->TrySetGameInProgress());
        EXPECT_TRUE(gameplay->TrySetGameInProgress());  // already running: nothing more
        EXPECT_EQ(room.Flow(Host()).CurrentRoomGameState(), GameState::GameInProgress);
        // Reconnects are closed while the match runs, and the lobby reset further down must open
        // them again for the next round.
        EXPECT_TRUE(room.Flow(Host()).Players()->ArePlayerReconnectsClosedForMatch());
        EXPECT_TRUE(gameplay->TrySetGameEnded());
        EXPECT_TRUE(gameplay->TrySetGameEnded());
        EXPECT_EQ(room.Flow(Host()).CurrentRoomGameState(), GameState::GameEnded);
        return 0;
    });
    room.Run(0.2);
    // Phone(2) made no call itself, so its value shows that the state came over the network.
    EXPECT_EQ(StateOn(Phone(2)), GameState::GameEnded);

    // A caught hunter standing on the map comes back an alive hider at a lobby marker.
    room.In(Host(), [&] {
        PlayerSpawner* cai = HostCopy("Cai");
        // Cai is changed in three ways at once, role, place and life state, so one reset has to
        // undo them all.
        cai->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
        cai->TeleportCurrentControllerTo(Vector3(0, 0, 100), Quaternion::identity);
        cai->TrySetSpectator();
        EXPECT_TRUE(gameplay->TryResetRoomToLobby());
        EXPECT_EQ(cai->NetworkedLifeState(), PlayerLifeState::Alive);
        EXPECT_EQ(cai->NetworkedPlayerState(), PlayerEnsemble::Hider);
        // He was put 100 units from the origin, so being inside the spawn radius proves a move.
        // The extra 1 leaves room for small offsets, as the distance includes height.
        EXPECT_LT(cai->CurrentController()->transform()->position().magnitude(), GameScenes::LobbySpawnRadius + 1);
        EXPECT_FALSE(room.Flow(Host()).Players()->ArePlayerReconnectsClosedForMatch());
        EXPECT_EQ(gameplay->ShotCooldownEntries(), 0u);
        return 0;
    });
    room.Run(0.2);
    for (engine::World* phone : room.phones) EXPECT_EQ(StateOn(*phone), GameState::Lobby) << phone->name();
    EXPECT_EQ(room.Flow(Host()).CurrentRoomGameState(), GameState::Lobby);
}

TEST_F(GameplayManagerTest, IndicatorsShowTheChosenCountsOnEveryPhone) {
    // Keyed by phone name, with hider dots first and hunter dots second. The pointers are kept so
    // each phone's own objects can be checked after the host's call.
    std::map<std::string, std::pair<std::vector<engine::GameObject*>, std::vector<engine::GameObject*>>> lists;
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            GameplayManager* gameplay = Gameplay(*phone);
            auto& [hiders, hunters] = lists[phone->name()];
            for (int i = 0; i < 5; ++i) {
                hiders.push_back(phone->CreateGameObject("HiderDot"));
                hunters.push_back(phone->CreateGameObject("HunterDot"));
                gameplay->playersHidersCountIndicators.emplace_back(hiders.back());
                gameplay->playersHuntersCountIndicators.emplace_back(hunters.back());
            }
            return 0;
        });
    }
    // Only the host is told the counts, and the other phones' dots must follow from what it sends.
    room.In(Host(), [&] { Gameplay(Host())->ShowSelectedGameplayRoleCounts(2, 3); return 0; });
    room.Run(0.2);
    for (engine::World* phone : room.phones) {
        auto& [hiders, hunters] = lists[phone->name()];
        for (int i = 0; i < 5; ++i) {
            // The call above gives 2 hunters and 3 hiders. Dots 0 to 2 are lit in the hider list
            // and 0 to 1 in the hunter list, and the rest must be off.
            EXPECT_EQ(hiders[i]->activeSelf(), i < 3) << phone->name() << " hider " << i;
            EXPECT_EQ(hunters[i]->activeSelf(), i < 2) << phone->name() << " hunter " << i;
        }
    }
}

// The host tells a join once per player: a late joiner is announced on
// every phone, and nobody already in the room is announced again.
TEST_F(GameplayManagerTest, ALateJoinerIsAnnouncedOnceOnEveryPhone) {
    std::map<engine::World*, std::vector<std::string>> shown;
    std::map<engine::World*, testsupport::ToastWatch> watches;
    // The first NewOn call uses up the toasts already on screen. Without it, the announcements
    // from opening the room would be counted as new.
    for (engine::World* phone : room.phones) room.In(*phone, [&] { return watches[phone].NewOn(*phone); });  // already up
    // Looking after every frame counts each toast when it appears, even if it is gone by the end
    // of the run. The hook works outside room.In, so it has to enter the world itself.
    const int hook = room.sim.AddAfterWorldFrameHook([&](engine::World& world) {
        engine::WorldScope scope(world);
        for (ToastMessage* toast : watches[&world].NewOn(world)) shown[&world].push_back(testsupport::ToastWatch::TextOf(*toast));
    });
    ASSERT_TRUE(room.JoinLate("Dee"));
    room.Run(1);
    // The hook holds references to local variables of this test, so it is removed as soon as the
    // collecting is done.
    room.sim.RemoveHook(hook);
    auto joined = [&](const std::string& name) {
        return room.In(Host(), [&] { return GameText::Get("Gameplay_PlayerJoined", ui::RichText::Escape(name)); });
    };
    // Only the three phones that were there first are checked. Dee's own phone has the next index
    // and is left out.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(Phone(i).name());
        const std::vector<std::string>& texts = shown[&Phone(i)];
        // A count of 1 fails both when the join was not told and when it was told twice.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), joined("Dee")), 1);
        for (const char* name : {"Ava", "Ben", "Cai"}) EXPECT_EQ(std::count(texts.begin(), texts.end(), joined(name)), 0);
    }
}

TEST_F(GameplayManagerTest, ALeaveAskedTwiceIsAnnouncedOnceAndNotToTheLeaver) {
    room.In(Phone(1), [&] {
        // Both calls happen before the simulation moves on, like a double press on the leave
        // button.
        Gameplay(Phone(1))->LeaveRoomAndLoadMainMenu();
        Gameplay(Phone(1))->LeaveRoomAndLoadMainMenu();
        return 0;
    });
    room.Run(0.2);
    const std::string left = room.In(Host(), [] { return GameText::Get("Gameplay_PlayerLeft", ui::RichText::Escape("Ben")); });
    EXPECT_EQ(ToastsWith(Host(), left), 1);
    EXPECT_EQ(ToastsWith(Phone(2), left), 1);
    // Ben is the one leaving, so his own phone must not show the message about him.
    EXPECT_EQ(ToastsWith(Phone(1), left), 0);
    // The leave was intentional: the host keeps no place for Ben.
    ASSERT_TRUE(room.RunUntil([&] { return HostCopy("Ben") == nullptr; }, 5));
}

}  // namespace
}  // namespace hs
