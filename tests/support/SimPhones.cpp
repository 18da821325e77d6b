/*
 * Runs several simulated phones on one in-process cloud and provides the steps tests are built
 * from, such as adding, signing in, hosting, joining and restarting. Code that reads a phone's
 * game state enters its World first, because lookups such as FusionRoomFlow::Instance depend on
 * the current World. Waits advance the one Sim that the phones share. The lists phones and logs
 * run in parallel, with the same index meaning the same phone, and adding, forgetting and
 * restarting keep them so.
 */
#include "tests/support/SimPhones.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/core/Assert.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"
#include "tests/support/MainMenuChecks.h"

namespace hs::testsupport {

SimPhones::ScratchDirectory::ScratchDirectory(Files files) {
    // Otherwise the path stays empty, which the Sim is then given, and the destructor has nothing
    // to remove.
    if (files != Files::InMemory || !std::filesystem::is_directory("/dev/shm")) return;
    // The process id separates test processes running side by side, and the object's address
    // separates instances alive in one process.
    path = std::filesystem::path("/dev/shm") /
           ("hs-phones-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
}

SimPhones::ScratchDirectory::~ScratchDirectory() {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// Each initialiser uses the one before it, so the members must be declared in this order.
SimPhones::SimPhones(net::LocalCloudSettings settings, Files files)
    : scratch_(files), sim(scratch_.path), cloud(sim, settings) {}

SimPhones::~SimPhones() = default;

std::shared_ptr<mobile::IdentityServiceHeadless> SimPhones::Account(const std::string& name) {
    // One account is kept per name, so a phone that restarts signs in with the same identity.
    auto& identity = identities[name];
    if (!identity) identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"phones"});
    // Only the first account hands its signer to the cloud, and later ones do not replace it.
    if (!verifierSet_) {
        verifierSet_ = true;
        cloud.cloud().SetIdentityVerifier(identity->Signer());
    }
    return identity;
}

engine::World& SimPhones::AddPhone(const std::string& name, const std::function<void(engine::World&)>& beforeMenu) {
    std::shared_ptr<mobile::IdentityServiceHeadless> identity = Account(name);
    engine::World& world = cloud.AddWorld(name);
    // Capture starts before the hooks and the game's preparation run, so their lines are kept. The
    // user name and beforeMenu come before the scene load, so the menu finds them in place.
    logs.push_back(std::make_unique<LogCapture>(world.logger()));
    phones.push_back(&world);
    for (const auto& hook : newPhoneHooks_) hook(world);
    GameWorld::Prepare(world, identity);
    engine::WorldScope scope(world);
    world.playerPrefs().SetString("UserName", name);
    if (beforeMenu) beforeMenu(world);
    world.LoadScene(GameScenes::MainMenu);
    return world;
}

bool SimPhones::SignIn(engine::World& phone, double seconds) {
    return Await(phone, In(phone, [&] { return Flow(phone).EnsureMainMenuNetworkReady(); }), seconds).value_or(false);
}

// Takes the phone off the lists but leaves its World to the caller, who must remove it afterwards.
// The hooks run while the phone is still listed, and the log capture goes before the World whose
// logger it was given.
std::size_t SimPhones::Forget(engine::World& phone) {
    auto at = std::find(phones.begin(), phones.end(), &phone);
    HS_ASSERT(at != phones.end(), "only a phone of this cloud can go");
    const auto index = static_cast<std::size_t>(at - phones.begin());
    for (const auto& hook : goneHooks_) hook(phone);
    logs.erase(logs.begin() + static_cast<std::ptrdiff_t>(index));
    phones.erase(at);
    return index;
}

engine::World& SimPhones::Restart(engine::World& phone) {
    // Copied because RemoveWorld ends the phone, after which the reference must not be used.
    const std::string name = phone.name();
    In(phone, [&] { phone.SetApplicationPaused(true); });
    const auto index = static_cast<std::ptrdiff_t>(Forget(phone));
    sim.RemoveWorld(phone);
    engine::World& fresh = AddPhone(name);
    // AddPhone appends, so the new entry is moved back to the old place. Restarting A in A, B, C
    // leaves B, C, then B, C, A, and the rotation gives A, B, C again.
    std::rotate(phones.begin() + index, phones.end() - 1, phones.end());
    std::rotate(logs.begin() + index, logs.end() - 1, logs.end());
    return fresh;
}

void SimPhones::Remove(engine::World& phone) {
    Forget(phone);
    sim.RemoveWorld(phone);
}

// The World must already hold a flow, since the instance is not checked for null. The scope ends
// on return, so callers that need the phone's World during a call enter it themselves.
FusionRoomFlow& SimPhones::Flow(engine::World& phone) {
    engine::WorldScope scope(phone);
    return *FusionRoomFlow::Instance();
}

void SimPhones::Run(double seconds) {
    // The small tolerance absorbs rounding in the summed frame times, and the limit is a second
    // longer so that the condition ends the run.
    const double until = sim.clock().NowSeconds() + seconds;
    sim.RunUntil([&] { return sim.clock().NowSeconds() >= until - 1e-9; }, seconds + 1, Frame);
}

std::optional<std::string> SimPhones::Create(engine::World& host, bool isPublic, int maxPlayers,
                                             const std::string& roomName) {
    auto code = Await(host, In(host, [&] { return Flow(host).CreateRoom(roomName, maxPlayers, isPublic); }));
    // The outer optional is empty when the task gave no result, the inner one when it ended
    // without a code. Callers see both as no code.
    return code ? *code : std::nullopt;
}

bool SimPhones::JoinByCode(engine::World& phone, const std::string& code) {
    return Await(phone, In(phone, [&] { return Flow(phone).JoinRoomByCode(code); })).value_or(false);
}

bool SimPhones::Listed(engine::World& phone, const std::string& roomName) {
    engine::WorldScope scope(phone);
    for (const auto& room : Flow(phone).Sessions().AvailableRooms())
        if (room.Name() == roomName) return true;
    return false;
}

bool SimPhones::JoinFromList(engine::World& phone, const std::string& roomName, double listSeconds) {
    // A room that does not show up in time gives false without a join being tried.
    if (!RunUntil([&] { return Listed(phone, roomName); }, listSeconds)) return false;
    return Await(phone, In(phone, [&] { return Flow(phone).JoinPublicRoomByName(roomName); })).value_or(false);
}

bool SimPhones::OverlayShown(engine::World& phone) {
    return In(phone, [&] {
        FusionRoomFlow& flow = Flow(phone);
        return flow.loadingCanvasHandler && flow.loadingCanvasHandler->gameObject()->activeInHierarchy();
    });
}

bool SimPhones::InMainMenu(engine::World& phone) {
    engine::WorldScope scope(phone);
    return phone.GetActiveScene().name() == GameScenes::MainMenu && HoldsNoRoom(Flow(phone)) && !OverlayShown(phone);
}

std::vector<std::string> SimPhones::NamesSeenBy(engine::World& phone) {
    engine::WorldScope scope(phone);
    std::vector<std::string> names;
    for (const auto& spawner : PlayerSpawner::ActiveSpawners())
        if (spawner && spawner->IsNetworkObjectValid()) names.push_back(spawner->PlayerName());
    // Sorted so that lists from different phones can be compared whatever order their spawners are
    // in.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SimPhones::UserIdOf(const std::string& name) {
    // A name that never had an account makes at() throw, while an account with no current user
    // gives an empty string.
    auto user = identities.at(name)->CurrentUser();
    return user ? user->UserId() : std::string();
}

// Returns the first valid match or null. The spawner still belongs to the phone's World, so the
// pointer must not be kept beyond it.
PlayerSpawner* SimPhones::PlayerNamed(engine::World& phone, const std::string& name) {
    engine::WorldScope scope(phone);
    for (const auto& spawner : PlayerSpawner::ActiveSpawners())
        if (spawner && spawner->IsNetworkObjectValid() && spawner->PlayerName() == name) return spawner.Get();
    return nullptr;
}

}  // namespace hs::testsupport
