#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Log.h"
#include "foundation/ToastMessage.h"
#include "match/GameplayManager.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkObject.h"
#include "platform/ui/Label.h"
#include "tests/support/MainMenuChecks.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/ReconnectRecordStore.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"

namespace hs::test {

// Phones with the game's scenes on one cloud. A phone's identity service
// stands for the device's signed-in account, so it outlives a restart of
// the app: the World is torn down and built again on the same data
// directory, as an app killed in the background and opened again.
class ReconnectPhones {
public:
    // `inMemory`: the phones' files go to a memory file system where there
    // is one, so that the many saves of a long soak cost no disk flushes.
    explicit ReconnectPhones(net::LocalCloudSettings settings = {}, bool inMemory = false)
        : scratch(inMemory), sim(scratch.path), cloud(sim, settings) {
        sim.AddAfterWorldFrameHook([this](engine::World& world) { RecordToasts(world); });
    }

    // `beforeMenu` runs on the fresh World before the main menu loads.
    engine::World& AddPhone(const std::string& name, bool signIn = true,
                            const std::function<void(engine::World&)>& beforeMenu = {}) {
        auto& identity = identities[name];
        if (!identity) identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"reconnect"});
        if (!verifier) {
            verifier = true;
            cloud.cloud().SetIdentityVerifier(identity->Signer());
        }
        engine::World& world = cloud.AddWorld(name);
        captures[&world] = std::make_unique<LogCapture>(world.logger());
        world.logger().AddSink([this, &world](const LogEntry& entry) {
            if (entry.level != LogLevel::Info) lines[&world].push_back({sim.clock().NowSeconds(), entry});
        });
        GameWorld::Prepare(world, identity);
        engine::WorldScope scope(world);
        world.playerPrefs().SetString("UserName", name);
        if (beforeMenu) beforeMenu(world);
        world.LoadScene(GameScenes::MainMenu);
        if (signIn) {
            tasks::Task<bool> ready = Flow(world).EnsureMainMenuNetworkReady();
            EXPECT_TRUE(Await(world, ready)) << name;
        }
        return world;
    }

    // The app goes to the background, is killed there and opened again.
    engine::World& Restart(engine::World& world) {
        const std::string name = world.name();
        {
            engine::WorldScope scope(world);
            world.SetApplicationPaused(true);
        }
        toasts.erase(&world);
        seenToasts.erase(&world);
        lines.erase(&world);
        captures.erase(&world);
        sim.RemoveWorld(world);
        return AddPhone(name, false);
    }

    static FusionRoomFlow& Flow(engine::World& world) {
        engine::WorldScope scope(world);
        return *FusionRoomFlow::Instance();
    }

    template <class F>
    auto In(engine::World& world, F&& f) {
        engine::WorldScope scope(world);
        return f();
    }

    template <class T>
    T Await(engine::World& world, tasks::Task<T> task, double seconds = 10) {
        EXPECT_TRUE(sim.RunUntil([&] { return task.IsCompleted(); }, seconds));
        engine::WorldScope scope(world);
        return task.IsCompletedSuccessfully() ? task.Result() : T{};
    }

    // The leave button: the match state tells the host, then the menu loads.
    void LeaveByChoice(engine::World& world) {
        engine::WorldScope scope(world);
        for (GameplayManager* gameplay : world.FindObjectsOfType<GameplayManager>())
            if (gameplay->IsSpawned()) {
                gameplay->LeaveRoomAndLoadMainMenu();
                return;
            }
        Flow(world).ReturnToMainMenuWithLoading(0.25f);
    }

    // The host's private room; its code.
    std::string CreateRoom(engine::World& host) {
        auto code = Await(host, In(host, [&] { return Flow(host).CreateRoom("Den", 4, false); }));
        EXPECT_TRUE(code.has_value());
        return code.value_or(std::string());
    }

    bool Join(engine::World& client, const std::string& code) {
        bool joined = Await(client, In(client, [&] { return Flow(client).JoinRoomByCode(code); }));
        return joined && sim.RunUntil([&] { return MyObject(client) != nullptr && !OverlayVisible(client); }, 5);
    }

    net::NetworkObject* MyObject(engine::World& world) {
        return In(world, [&] { return Flow(world).MyPlayer(); });
    }
    std::optional<net::NetworkId> MyObjectId(engine::World& world) {
        net::NetworkObject* object = MyObject(world);
        return object ? std::optional<net::NetworkId>(In(world, [&] { return object->Id(); })) : std::nullopt;
    }

    bool OverlayVisible(engine::World& world) {
        return In(world, [&] { return Flow(world).loadingCanvasHandler->gameObject()->activeInHierarchy(); });
    }

    bool InMainMenu(engine::World& world) {
        engine::WorldScope scope(world);
        FusionRoomFlow& flow = Flow(world);
        return world.GetActiveScene().name() == GameScenes::MainMenu && testsupport::HoldsNoRoom(flow) &&
               !flow.Presentation()->IsReturningToMainMenu() && !OverlayVisible(world);
    }

    bool InRoom(engine::World& world) {
        engine::WorldScope scope(world);
        FusionRoomFlow& flow = Flow(world);
        net::NetworkRunner* runner = flow.Runner();
        return runner && runner->IsRunning() && flow.RunnerLifecycle()->IsInRoomSession() && flow.MyPlayer() &&
               flow.ReconnectState() == RoomReconnectState::Connected;
    }

    int CloudPeerOf(engine::World& world) {
        return In(world, [&] { return Flow(world).Runner() ? Flow(world).Runner()->CloudPeerId() : 0; });
    }

    std::string StoredRecord(engine::World& world) {
        return In(world, [&] { return world.playerPrefs().GetString(ReconnectRecordStore::PlayerPrefsKey); });
    }

    std::string UserIdOf(const std::string& name) {
        auto user = identities.at(name)->CurrentUser();
        return user ? user->UserId() : std::string();
    }

    std::string Text(engine::World& world, const char* key) {
        return In(world, [&] { return GameText::Get(key); });
    }

    struct Line {
        double at;
        LogEntry entry;
    };
    // The warnings and errors of each phone, with the clock's time.
    std::map<const engine::World*, std::vector<Line>> lines;
    std::vector<double> TimesOf(engine::World& world, const std::string& start) {
        std::vector<double> times;
        for (const Line& line : lines[&world])
            if (line.entry.message.rfind(start, 0) == 0) times.push_back(line.at);
        return times;
    }
    std::vector<std::string> Errors(engine::World& world) {
        std::vector<std::string> errors;
        for (const Line& line : lines[&world])
            if (line.entry.level == LogLevel::Error || line.entry.level == LogLevel::Exception)
                errors.push_back(line.entry.message);
        return errors;
    }

    // The error toasts each phone showed, in order.
    std::map<const engine::World*, std::vector<std::string>> toasts;

    // Removed after the Sim has ended.
    struct ScratchDirectory {
        std::filesystem::path path;
        explicit ScratchDirectory(bool inMemory) {
            if (!inMemory || !std::filesystem::is_directory("/dev/shm")) return;
            path = std::filesystem::path("/dev/shm") /
                   ("hs-reconnect-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
            std::filesystem::create_directories(path);
        }
        ~ScratchDirectory() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } scratch;
    engine::testing::Sim sim;
    net::testing::SimCloud cloud;
    std::map<std::string, std::shared_ptr<mobile::IdentityServiceHeadless>> identities;
    // Keeps the logs off the test output; before the Worlds go.
    std::map<const engine::World*, std::unique_ptr<LogCapture>> captures;

private:
    void RecordToasts(engine::World& world) {
        auto& seen = seenToasts[&world];
        std::erase_if(seen, [](const engine::Ref<ToastMessage>& t) { return !t; });
        for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>()) {
            bool known = false;
            for (const auto& ref : seen) known = known || ref.Get() == toast;
            if (known) continue;
            seen.emplace_back(toast);
            if (!IsErrorToast(*toast)) continue;
            toasts[&world].push_back(toast->_messageText ? toast->_messageText->text() : std::string());
        }
    }

    // A recovery's failure is an error toast; the room's join and leave
    // notices are gameplay toasts and are left out.
    static bool IsErrorToast(const ToastMessage& toast) {
        for (const engine::Transform* t = toast.transform(); t; t = t->parent())
            if (t->gameObject()->name().rfind("ErrorToast", 0) == 0) return true;
        return false;
    }

    std::map<const engine::World*, std::vector<engine::Ref<ToastMessage>>> seenToasts;
    bool verifier = false;
};

}  // namespace hs::test
