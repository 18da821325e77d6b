/*
 * Drives MapsManager on simulated phones and checks which maps are loaded, which one is visible,
 * and how confirmations, lobby resets and loads interleave. The host confirms or resets through
 * its own MapsManager, and room.Run gives the result time to reach the other phones before they
 * are checked. Tests about load timing hold one phone's AssetLoader completions and release them
 * by index, which fixes the order in which instances arrive. Map 0 is "Map/Burger Joint", 1 is
 * "Map/Office" and 2 is "Map/Playground"; an index of -1 means no map.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetLoader.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// Maps are loaded by each phone itself; Ben's loader is held when a test
// needs to choose when (and how) each instantiation completes.
class MapsManagerTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben"})); }

    engine::World& Ben() { return Phone(1); }
    assets::AssetLoader& Loader(engine::World& world) { return assets::AssetLoader::Of(world); }
    // Instance() resolves to the manager of the world that room.In has entered, so the same call
    // gives a different manager for each phone.
    MapsManager* Maps(engine::World& world) { return room.In(world, [] { return MapsManager::Instance(); }); }

    void Confirm(int index) {
        room.In(Host(), [&] { MapsManager::Instance()->ConfirmMapForEveryone(index); return 0; });
    }
    void ResetForLobby() {
        room.In(Host(), [&] { MapsManager::Instance()->ResetForLobby(); return 0; });
    }
    // Ben keeps only `kept` loaded, then goes back to the lobby.
    void LeaveOnlyLoaded(int kept) {
        // Confirming releases the other maps and the reset hides the kept one without unloading
        // it, so for kept = 0 the slots go from {true, true, true} to {true, false, false}. A
        // later Confirm(1) then has to start a real load. The Run between the two calls lets the
        // confirmation take effect before the reset withdraws it.
        Confirm(kept);
        room.Run(0.3);
        ResetForLobby();
        room.Run(0.3);
    }
    std::vector<bool> LoadedOn(engine::World& world) {
        return room.In(world, [&] {
            std::vector<bool> loaded;
            for (int i = 0; i < MapsManager::Instance()->MapCount(); ++i) loaded.push_back(MapsManager::Instance()->IsMapLoaded(i));
            return loaded;
        });
    }
    int Visible(engine::World& world) { return room.In(world, [] { return MapsManager::Instance()->CurrentVisibleMapIndex(); }); }
};

TEST_F(MapsManagerTest, EveryPhonePreloadsEveryMapHiddenInTheLobby) {
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(LoadedOn(*phone), (std::vector<bool>{true, true, true})) << phone->name();
        EXPECT_EQ(Visible(*phone), -1);
        EXPECT_EQ(room.In(*phone, [] { return MapsManager::Instance()->GetVisibleMapInstance(); }), nullptr);
    }
}

TEST_F(MapsManagerTest, AConfirmedMapIsShownAloneAndTheOthersReleased) {
    Confirm(1);
    room.Run(0.3);
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(Visible(*phone), 1) << phone->name();
        EXPECT_EQ(LoadedOn(*phone), (std::vector<bool>{false, true, false})) << phone->name();
        EXPECT_NE(room.In(*phone, [] { return MapsManager::Instance()->GetVisibleMapPlayerSpawnPoints(); }), nullptr);
    }
    // Back in the lobby the played map stays loaded, hidden.
    ResetForLobby();
    room.Run(0.3);
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(Visible(*phone), -1);
        EXPECT_EQ(LoadedOn(*phone), (std::vector<bool>{false, true, false}));
        EXPECT_FALSE(Maps(*phone)->HasConfirmedMap());
        EXPECT_EQ(Maps(*phone)->ConfirmedMapIndex(), -1);
    }
}

TEST_F(MapsManagerTest, AnIndexThatNamesNoMapIsRefusedWithItsError) {
    // With three maps the valid indices are 0 to 2, so 3 is the first one past the end. -1 is also
    // the "no map" value and must not pass as a confirmation.
    for (int bad : {-1, 3, 99}) {
        // Clearing the log for each index lets the count of 1 prove that this refusal logged its
        // error exactly once.
        room.logs[0]->Clear();
        Confirm(bad);
        room.Run(0.1);
        EXPECT_EQ(room.logs[0]->Count(LogLevel::Error, "[MapsManager] Invalid map index: " + std::to_string(bad)), 1);
        EXPECT_FALSE(Maps(Host())->HasConfirmedMap());
        EXPECT_EQ(Visible(Ben()), -1);
    }
}

TEST_F(MapsManagerTest, OfTwoQuickConfirmationsOnlyTheSecondIsShownWhateverOrderTheLoadsEnd) {
    LeaveOnlyLoaded(0);
    // Held only after map 0 has settled, so the two requests below are the only ones pending.
    Loader(Ben()).SetHoldCompletions(true);
    Confirm(1);
    room.Run(0.1);
    Confirm(2);
    room.Run(0.1);
    // Requests are listed in the order they were made, and the second confirmation does not cancel
    // the first: index 0 is map 1, index 1 is map 2.
    ASSERT_EQ(Loader(Ben()).Pending(), (std::vector<std::string>{"Map/Office", "Map/Playground"}));
    Loader(Ben()).CompleteRequest(1);  // the second map first
    room.Run(0.1);
    // The Playground request has left the list, so index 0 is the Office load. The superseded map
    // therefore arrives last, when map 2 is already the confirmed one.
    Loader(Ben()).CompleteRequest(0);
    room.Run(0.1);
    EXPECT_EQ(Visible(Ben()), 2);
    EXPECT_EQ(LoadedOn(Ben()), (std::vector<bool>{false, false, true}));
    // The slots alone could hide a leaked object; one live instance shows that the late Office
    // instance was released too.
    EXPECT_EQ(Loader(Ben()).LiveInstanceCount(), 1);
}

TEST_F(MapsManagerTest, ALobbyResetDuringALoadLeavesTheMapLoadedAndHidden) {
    LeaveOnlyLoaded(0);
    Loader(Ben()).SetHoldCompletions(true);
    Confirm(1);
    room.Run(0.1);
    ResetForLobby();
    room.Run(0.1);
    // Map 1 arrives after the reset has withdrawn its confirmation, so it fills its slot but is
    // not shown. Map 0 keeps its slot as well, hence {true, true, false} and no release of
    // "Map/Burger Joint".
    Loader(Ben()).CompleteAll();
    room.Run(0.1);
    EXPECT_EQ(Visible(Ben()), -1);
    EXPECT_EQ(LoadedOn(Ben()), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Maps(Ben())->PendingConfirmedMapIndex(), -1);
    EXPECT_EQ(Loader(Ben()).ReleaseCount("Map/Burger Joint"), 0);
}

TEST_F(MapsManagerTest, AFailedLoadLeavesTheSlotEmptyAndALaterLoadTriesAgain) {
    LeaveOnlyLoaded(0);
    // The failure is set on Ben's loader alone; the host's loader is untouched.
    Loader(Ben()).SetKeyFails("Map/Office", true);
    room.logs[1]->Clear();
    Confirm(1);
    room.Run(0.2);
    // The confirmation arrives by message and by state; each apply tries the load.
    EXPECT_GE(room.logs[1]->Count(LogLevel::Error, "[MapsManager] Failed to load addressable map prefab at index 1."), 1);
    EXPECT_GE(room.logs[1]->Count(LogLevel::Error, "[MapsManager] Confirmed map 1 could not be loaded."), 1);
    EXPECT_FALSE(LoadedOn(Ben())[1]);
    EXPECT_EQ(Visible(Ben()), -1);
    Loader(Ben()).SetKeyFails("Map/Office", false);
    // The failed attempt left slot 1 empty instead of marking it as loaded, so this request starts
    // a fresh load, which now succeeds.
    room.In(Host(), [&] { MapsManager::Instance()->ShowMapForEveryone(1); return 0; });
    room.Run(0.2);
    EXPECT_EQ(Visible(Ben()), 1);
}

// A phone that joins while maps are confirmed: its preload releases every
// other map as soon as it arrives and shows the confirmed one at its end.
TEST_F(MapsManagerTest, APreloadThatMeetsAConfirmationReleasesTheOthersAndShowsItAtItsEnd) {
    engine::World& cai = room.AddPhone("Cai");
    // The hold must be in place before Cai joins, or the preload could run through before the test
    // confirms a map.
    Loader(cai).SetHoldCompletions(true);
    ASSERT_TRUE(room.SignIn(cai));
    const std::string code = room.In(Host(), [&] { return *room.Flow(Host()).CurrentRoomCode(); });
    ASSERT_TRUE(room.JoinByCode(cai, code));
    // One pending request at a time shows that the preload asks for the maps one after another.
    // The confirmation below thus arrives while map 0 is still loading.
    ASSERT_TRUE(room.RunUntil([&] { return Loader(cai).Pending().size() == 1; }, 5));
    Confirm(2);
    room.Run(0.2);
    // Map 2 is not loaded yet, so the confirmation is remembered as pending; it goes back to -1
    // once the map is shown.
    EXPECT_EQ(Maps(cai)->PendingConfirmedMapIndex(), 2);
    EXPECT_EQ(Visible(cai), -1);

    Loader(cai).CompleteRequest(0);  // map 0 arrives and is released at once
    ASSERT_TRUE(room.RunUntil([&] { return Loader(cai).Pending().size() == 1; }, 2));
    EXPECT_EQ(Loader(cai).ReleaseCount("Map/Burger Joint"), 1);
    // Index 0 now means map 1, because the finished request has left the list; the next
    // CompleteRequest(0) is map 2 in the same way.
    Loader(cai).CompleteRequest(0);
    ASSERT_TRUE(room.RunUntil([&] { return Loader(cai).Pending().size() == 1; }, 2));
    EXPECT_EQ(Loader(cai).ReleaseCount("Map/Office"), 1);
    EXPECT_EQ(Visible(cai), -1);
    Loader(cai).CompleteRequest(0);
    room.Run(0.2);
    EXPECT_EQ(Visible(cai), 2);
    EXPECT_EQ(LoadedOn(cai), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Maps(cai)->PendingConfirmedMapIndex(), -1);
}

}  // namespace
}  // namespace hs
