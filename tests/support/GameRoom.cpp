/*
 * Turns the SimPhones steps into GoogleTest checks that fail the running test when a phone cannot
 * sign in, join or finish in time. Open chains them: phones are added, the first creates the room,
 * the others join by its code, and a wait ends once the phones agree on the names. The remaining
 * methods look at a phone's runner through its room flow, and the flow may have none.
 */
#include "tests/support/GameRoom.h"

#include <algorithm>

#include "platform/net/NetworkRunner.h"

namespace hs::testsupport {

GameRoom::GameRoom() {
    onAwaitTimeout = [] { ADD_FAILURE() << "a task did not end in time"; };
}
GameRoom::~GameRoom() = default;

engine::World& GameRoom::AddPhone(const std::string& userName) {
    engine::World& world = SimPhones::AddPhone(userName);
    EXPECT_TRUE(SignIn(world)) << userName;
    return world;
}

std::vector<engine::World*> GameRoom::Open(const std::vector<std::string>& userNames) {
    std::vector<engine::World*> opened;
    for (const auto& name : userNames) opened.push_back(&AddPhone(name));
    // Without names there is no host, and front() on an empty list is undefined.
    if (opened.empty()) return opened;
    std::optional<std::string> code = Create(*opened.front());
    EXPECT_TRUE(code.has_value());
    if (!code) return opened;
    for (std::size_t i = 1; i < opened.size(); ++i) EXPECT_TRUE(JoinByCode(*opened[i], *code)) << userNames[i];
    // NamesSeenBy answers in sorted order, so names given as Zoe, Ann must be compared as Ann,
    // Zoe.
    std::vector<std::string> everyone = userNames;
    std::sort(everyone.begin(), everyone.end());
    EXPECT_TRUE(RunUntil([&] {
        return std::all_of(opened.begin(), opened.end(), [&](engine::World* p) { return NamesSeenBy(*p) == everyone; });
    }));
    return opened;
}

bool GameRoom::MainMenuNetworkReady(engine::World& phone) {
    if (!InMainMenu(phone)) return false;
    engine::WorldScope scope(phone);
    net::NetworkRunner* runner = Flow(phone).Runner();
    return runner && runner->IsInSessionLobby();
}

bool GameRoom::Leave(engine::World& phone) {
    // Taken before the leave, because Runner() may later return the menu's new runner. A Ref turns
    // empty when its runner is destroyed, which a raw pointer would not show.
    engine::Ref<net::NetworkRunner> roomRunner = In(phone, [&] { return engine::Ref<net::NetworkRunner>(Flow(phone).Runner()); });
    In(phone, [&] { return Flow(phone).ReturnToMainMenuWithLoading(0.25f); });
    // The room's runner goes with the leave; the menu's splash then builds
    // a fresh one for the session lobby.
    return RunUntil([&] { return InMainMenu(phone) && !roomRunner; }) &&
           RunUntil([&] { return MainMenuNetworkReady(phone); });
}

std::uint64_t GameRoom::Dropped(engine::World& phone, net::DropReason reason) {
    net::NetworkRunner* runner = Flow(phone).Runner();
    return runner ? runner->DroppedMessages(reason) : 0;
}

std::uint64_t GameRoom::Dropped(engine::World& phone) {
    net::NetworkRunner* runner = Flow(phone).Runner();
    return runner ? runner->DroppedMessages() : 0;
}

}  // namespace hs::testsupport
