#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/tasks/Task.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs::testsupport {

// Phones on one in-process cloud, each its own World with the game's own
// scenes, signed in with the headless identity service that the cloud
// verifies, brought into rooms the way the menus do (the host creates one,
// the others join it by its code or from the room list), and killed and
// opened again. The multi-peer fixtures build on it; it asserts nothing
// itself, so benchmarks take it as well.
//
// A name stands for one device account: a phone added or restarted under
// a name signs in as that account, and keeps its files (the Sim's data
// directory of that name).
class SimPhones {
public:
    static constexpr double Frame = 1.0 / 60.0;

    // Where the phones keep their files: the Sim's temporary directory, or
    // a memory file system where there is one, so that the many saves of a
    // long soak cost no disk flushes.
    enum class Files { OnDisk, InMemory };

    explicit SimPhones(net::LocalCloudSettings settings = {}, Files files = Files::OnDisk);
    ~SimPhones();
    SimPhones(const SimPhones&) = delete;
    SimPhones& operator=(const SimPhones&) = delete;

    // A phone opening the app at the main menu, not signed in yet, its log
    // kept off the test output (logs has it). `beforeMenu` runs on the fresh
    // World, under its scope, before the main menu loads.
    engine::World& AddPhone(const std::string& name, const std::function<void(engine::World&)>& beforeMenu = {});
    // The device account of the name, made on first use; the cloud verifies
    // its tokens. A phone added under the name signs in as it.
    std::shared_ptr<mobile::IdentityServiceHeadless> Account(const std::string& name);
    // The menu's network readiness (sign-in, session lobby), awaited.
    bool SignIn(engine::World& phone, double seconds = 10);
    // The app goes to the background, is killed there and opened again on
    // the same account and files; the new World takes the old one's place
    // in phones and logs.
    engine::World& Restart(engine::World& phone);
    // The app killed and not opened again.
    void Remove(engine::World& phone);

    // Run for every new World right after it is made, restarted ones too,
    // and for every World about to go.
    void OnNewPhone(std::function<void(engine::World&)> hook) { newPhoneHooks_.push_back(std::move(hook)); }
    void OnPhoneGone(std::function<void(engine::World&)> hook) { goneHooks_.push_back(std::move(hook)); }
    // Called when an Await times out; fixtures that assert report it.
    std::function<void()> onAwaitTimeout;

    static FusionRoomFlow& Flow(engine::World& phone);

    template <class F>
    auto In(engine::World& phone, F&& f) {
        engine::WorldScope scope(phone);
        return f();
    }
    // Steps the Sim until the task ends (at most `seconds`); its result, or
    // none when it failed or did not end.
    template <class T>
    std::optional<T> Await(engine::World& phone, tasks::Task<T> task, double seconds = 10) {
        if (!RunUntil([&] { return task.IsCompleted(); }, seconds)) {
            if (onAwaitTimeout) onAwaitTimeout();
            return std::nullopt;
        }
        engine::WorldScope scope(phone);
        if (!task.IsCompletedSuccessfully()) return std::nullopt;
        return task.Result();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 5) { return sim.RunUntil(done, seconds, Frame); }
    void Run(double seconds);

    // The host's room: its code ("" for a public one), or none when the
    // start failed.
    std::optional<std::string> Create(engine::World& host, bool isPublic = false, int maxPlayers = 16,
                                      const std::string& roomName = "Den");
    bool JoinByCode(engine::World& phone, const std::string& code);
    // Waits until the public room shows in the phone's list (at most
    // `listSeconds`), then joins it.
    bool JoinFromList(engine::World& phone, const std::string& roomName = "Den", double listSeconds = 5);
    // The phone's room list shows the room.
    bool Listed(engine::World& phone, const std::string& roomName);

    bool OverlayShown(engine::World& phone);
    // In the main menu, holding no room (a lobby runner may be up already).
    bool InMainMenu(engine::World& phone);
    // The player names the phone's room shows, sorted.
    std::vector<std::string> NamesSeenBy(engine::World& phone);
    // The user id the name's device account is signed in as, "" before it signs in.
    std::string UserIdOf(const std::string& name);
    // The phone's own World's copy of the player named `name`.
    PlayerSpawner* PlayerNamed(engine::World& phone, const std::string& name);
    // A part on that copy, or none without the player.
    template <class T>
    T* PlayerPart(engine::World& phone, const std::string& name) {
        PlayerSpawner* spawner = PlayerNamed(phone, name);
        return spawner ? In(phone, [&] { return spawner->GetComponent<T>(); }) : nullptr;
    }

private:
    // Removed after the Sim has ended.
    struct ScratchDirectory {
        std::filesystem::path path;
        explicit ScratchDirectory(Files files);
        ~ScratchDirectory();
    } scratch_;
    // Runs the gone hooks and drops the phone's entries; its index.
    std::size_t Forget(engine::World& phone);

public:
    engine::testing::Sim sim;
    net::testing::SimCloud cloud;
    // Every phone in the order added, and its log beside it.
    std::vector<engine::World*> phones;
    std::vector<std::unique_ptr<LogCapture>> logs;
    // The device accounts by name.
    std::map<std::string, std::shared_ptr<mobile::IdentityServiceHeadless>> identities;

private:
    std::vector<std::function<void(engine::World&)>> newPhoneHooks_;
    std::vector<std::function<void(engine::World&)>> goneHooks_;
    bool verifierSet_ = false;
};

}  // namespace hs::testsupport
