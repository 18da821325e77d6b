/*
 * Plays one whole round with four phones in a single simulation and checks, in the host's scene,
 * that hiders do not drift once the search has begun. MatchRounds drives the players while a frame
 * hook samples hider positions at the start of the search and again two seconds in. The comparison
 * runs after Play returns. Player names tie the samples to the lines each phone said, through the
 * shared order of kNames, phones and said.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "platform/engine/Transform.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"

namespace hs {
namespace {

const std::vector<std::string> kNames{"Ava", "Ben", "Cai", "Dina"};

// Where the host has every alive hider.
std::map<std::string, Vector3> HidersOnTheHost() {
    std::map<std::string, Vector3> out;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        // Players who are caught or whose network object is no longer valid drop out, so a later
        // sample can hold fewer names than an earlier one.
        if (!p || !p->IsNetworkObjectValid() || p->NetworkedPlayerState() != PlayerEnsemble::Hider ||
            p->NetworkedLifeState() != PlayerLifeState::Alive)
            continue;
        ThirdPersonController* c = p->CurrentController();
        // The body that walks is the controller, so its position counts; the spawner's own is the
        // fallback while there is no controller.
        out[p->PlayerName()] = (c ? c->transform() : p->transform())->position();
    }
    return out;
}

// The hide phase is for getting into a spot: when the search starts every
// hider is there and holds still while the hunters are still on their way.
TEST(RoundPlayerTest, HidersReachTheirSpotsInTheHidePhaseAndHoldStill) {
    testing::GameRoomOnSim room;
    ASSERT_TRUE(room.OpenRoom(kNames));
    std::vector<std::vector<std::string>> said(kNames.size());
    std::vector<MatchRounds::Phone> phones;
    for (std::size_t i = 0; i < room.phones.size(); ++i) {
        room.In(*room.phones[i], [&] { return testing::PhoneAdServices::Install(*room.phones[i]); });
        phones.push_back({kNames[i], i == 0, room.phones[i], [&said, i](const std::string& line) { said[i].push_back(line); }});
    }
    engine::World& host = room.Host();
    auto* timers = room.In(host, [&] { return host.FindObjectOfType<TimerManager>(true); });
    const int search = timers->GetTimerIndexById(MatchPhaseChain::GameplaySearch);
    std::map<std::string, Vector3> atStart, later;
    const int hook = room.sim.AddAfterWorldFrameHook([&](engine::World& world) {
        // The hook is called for the other phones' worlds too; without this filter their frames
        // would sample as well.
        if (&world != &host || timers->ActiveTimerIndex() != search) return;
        // Counts up from the remaining time: a 60 second search with 58 left gives 2.
        const float elapsed = timers->GetTimerDuration(search) - timers->RemainingSeconds();
        // An empty map means not sampled yet, so each map keeps its first non-empty sample and
        // later frames leave it alone.
        if (atStart.empty()) atStart = HidersOnTheHost();
        else if (later.empty() && elapsed >= 2) later = HidersOnTheHost();
    });
    MatchRounds::Settings settings;
    settings.searchMinutes = 1;
    MatchRounds rounds(room.sim, std::move(phones), settings);
    std::string failure;
    EXPECT_TRUE(rounds.Play(failure)) << failure;
    // The hook refers to locals that are destroyed before the room, so it must not outlive them.
    room.sim.RemoveHook(hook);

    // The hunters-to-be are hiders still when the search starts.
    ASSERT_FALSE(later.empty());
    for (const auto& [name, where] : later) {
        ASSERT_TRUE(atStart.contains(name)) << name;
        EXPECT_LT((where - atStart[name]).magnitude(), 0.05f) << name << " still walking in the search";
        // A name that is not found gives kNames.size(), which the next assertion catches before
        // said is indexed.
        const auto i = static_cast<std::size_t>(std::find(kNames.begin(), kNames.end(), name) - kNames.begin());
        ASSERT_LT(i, said.size());
        const bool hid = std::any_of(said[i].begin(), said[i].end(), [](const std::string& s) { return s.starts_with("hides at"); });
        EXPECT_TRUE(hid) << name;
    }
}

}  // namespace
}  // namespace hs
