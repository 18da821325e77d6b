#include "tests/support/GameRoom.h"

#include <algorithm>

#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"
#include "tests/support/MainMenuChecks.h"

namespace hs::testsupport {

GameRoom::GameRoom() = default;
GameRoom::~GameRoom() = default;

engine::World& GameRoom::AddPhone(const std::string& userName) {
    engine::World& world = simCloud.AddWorld(userName);
    auto identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"room"});
    if (!verifierSet_) {
        verifierSet_ = true;
        cloud().SetIdentityVerifier(identity->Signer());
    }
    GameWorld::Prepare(world, identity);
    engine::WorldScope scope(world);
    world.playerPrefs().SetString("UserName", userName);
    world.LoadScene(GameScenes::MainMenu);
    EXPECT_TRUE(Await(world, Flow(world).EnsureMainMenuNetworkReady())) << userName;
    return world;
}

FusionRoomFlow& GameRoom::Flow(engine::World& phone) {
    engine::WorldScope scope(phone);
    return *FusionRoomFlow::Instance();
}

std::optional<std::string> GameRoom::Create(engine::World& host, bool isPublic, int maxPlayers,
                                            const std::string& roomName) {
    return Await(host, In(host, [&] { return Flow(host).CreateRoom(roomName, maxPlayers, isPublic); }));
}

bool GameRoom::JoinByCode(engine::World& phone, const std::string& code) {
    return Await(phone, In(phone, [&] { return Flow(phone).JoinRoomByCode(code); }));
}

bool GameRoom::JoinFromList(engine::World& phone, const std::string& roomName) {
    auto listed = [&] {
        engine::WorldScope scope(phone);
        for (const auto& room : Flow(phone).Sessions().AvailableRooms())
            if (room.Name() == roomName) return true;
        return false;
    };
    if (!RunUntil(listed)) return false;
    return Await(phone, In(phone, [&] { return Flow(phone).JoinPublicRoomByName(roomName); }));
}

std::vector<engine::World*> GameRoom::Open(const std::vector<std::string>& userNames) {
    std::vector<engine::World*> phones;
    for (const auto& name : userNames) phones.push_back(&AddPhone(name));
    if (phones.empty()) return phones;
    std::optional<std::string> code = Create(*phones.front());
    EXPECT_TRUE(code.has_value());
    if (!code) return phones;
    for (std::size_t i = 1; i < phones.size(); ++i) EXPECT_TRUE(JoinByCode(*phones[i], *code)) << userNames[i];
    std::vector<std::string> everyone = userNames;
    std::sort(everyone.begin(), everyone.end());
    EXPECT_TRUE(RunUntil([&] {
        return std::all_of(phones.begin(), phones.end(), [&](engine::World* p) { return NamesSeenBy(*p) == everyone; });
    }));
    return phones;
}

bool GameRoom::OverlayShown(engine::World& phone) {
    return In(phone, [&] { return Flow(phone).loadingCanvasHandler->gameObject()->activeInHierarchy(); });
}

bool GameRoom::InMainMenu(engine::World& phone) {
    engine::WorldScope scope(phone);
    return phone.GetActiveScene().name() == GameScenes::MainMenu && HoldsNoRoom(Flow(phone)) &&
           !OverlayShown(phone);
}

bool GameRoom::MainMenuNetworkReady(engine::World& phone) {
    if (!InMainMenu(phone)) return false;
    engine::WorldScope scope(phone);
    net::NetworkRunner* runner = Flow(phone).Runner();
    return runner && runner->IsInSessionLobby();
}

bool GameRoom::Leave(engine::World& phone) {
    engine::Ref<net::NetworkRunner> roomRunner = In(phone, [&] { return engine::Ref<net::NetworkRunner>(Flow(phone).Runner()); });
    In(phone, [&] { return Flow(phone).ReturnToMainMenuWithLoading(0.25f); });
    // The room's runner goes with the leave; the menu's splash then builds
    // a fresh one for the session lobby.
    return RunUntil([&] { return InMainMenu(phone) && !roomRunner; }) &&
           RunUntil([&] { return MainMenuNetworkReady(phone); });
}

std::vector<std::string> GameRoom::NamesSeenBy(engine::World& phone) {
    engine::WorldScope scope(phone);
    std::vector<std::string> names;
    for (const auto& spawner : PlayerSpawner::ActiveSpawners())
        if (spawner && spawner->IsNetworkObjectValid()) names.push_back(spawner->PlayerName());
    std::sort(names.begin(), names.end());
    return names;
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
