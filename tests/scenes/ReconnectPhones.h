#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Log.h"
#include "foundation/ToastMessage.h"
#include "match/GameplayManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkObject.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/ReconnectRecordStore.h"
#include "scenes/GameScenes.h"
#include "tests/support/SimPhones.h"
#include "tests/support/ToastWatch.h"

namespace hs::test {

// Phones with the game's scenes on one cloud (SimPhones), each added one
// signed in unless told otherwise, with what the reconnect tests read: the
// error toasts each phone showed and its warnings and errors with the
// clock's time. A restart (SimPhones::Restart) keeps the device's account.
// What the phones logged and showed: a base before the phones, so that it
// outlives the Worlds, whose last words on the way out still reach it.
struct ReconnectRecords {
    struct Line {
        double at;
        LogEntry entry;
    };
    // The warnings and errors of each phone, with the clock's time.
    std::map<const engine::World*, std::vector<Line>> lines;
    // The error toasts each phone showed, in order.
    std::map<const engine::World*, std::vector<std::string>> toasts;
};

class ReconnectPhones : public ReconnectRecords, public testsupport::SimPhones {
public:
    // `inMemory`: the phones' files go to a memory file system where there
    // is one, so that the many saves of a long soak cost no disk flushes.
    explicit ReconnectPhones(net::LocalCloudSettings settings = {}, bool inMemory = false)
        : SimPhones(settings, inMemory ? Files::InMemory : Files::OnDisk) {
        onAwaitTimeout = [] { ADD_FAILURE() << "a task did not end in time"; };
        sim.AddAfterWorldFrameHook([this](engine::World& world) { RecordToasts(world); });
        OnNewPhone([this](engine::World& world) {
            world.logger().AddSink([this, &world](const LogEntry& entry) {
                if (entry.level != LogLevel::Info) lines[&world].push_back({sim.clock().NowSeconds(), entry});
            });
        });
        OnPhoneGone([this](engine::World& world) {
            toasts.erase(&world);
            toastWatches.erase(&world);
            lines.erase(&world);
        });
    }

    // `beforeMenu` runs on the fresh World before the main menu loads.
    engine::World& AddPhone(const std::string& name, bool signIn = true,
                            const std::function<void(engine::World&)>& beforeMenu = {}) {
        engine::World& world = SimPhones::AddPhone(name, beforeMenu);
        if (signIn) {
            EXPECT_TRUE(SignIn(world)) << name;
        }
        return world;
    }

    template <class T>
    T Await(engine::World& world, tasks::Task<T> task, double seconds = 10) {
        return SimPhones::Await(world, std::move(task), seconds).value_or(T{});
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
        auto code = Create(host, false, 4);
        EXPECT_TRUE(code.has_value());
        return code.value_or(std::string());
    }

    bool Join(engine::World& client, const std::string& code) {
        return JoinByCode(client, code) &&
               sim.RunUntil([&] { return MyObject(client) != nullptr && !OverlayVisible(client); }, 5);
    }

    net::NetworkObject* MyObject(engine::World& world) {
        return In(world, [&] { return Flow(world).MyPlayer(); });
    }
    std::optional<net::NetworkId> MyObjectId(engine::World& world) {
        net::NetworkObject* object = MyObject(world);
        return object ? std::optional<net::NetworkId>(In(world, [&] { return object->Id(); })) : std::nullopt;
    }

    bool OverlayVisible(engine::World& world) { return OverlayShown(world); }

    bool InMainMenu(engine::World& world) {
        return SimPhones::InMainMenu(world) &&
               !In(world, [&] { return Flow(world).Presentation()->IsReturningToMainMenu(); });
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

    std::string Text(engine::World& world, const char* key) {
        return In(world, [&] { return GameText::Get(key); });
    }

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

private:
    void RecordToasts(engine::World& world) {
        for (ToastMessage* toast : toastWatches[&world].NewOn(world))
            if (IsErrorToast(*toast)) toasts[&world].push_back(testsupport::ToastWatch::TextOf(*toast));
    }

    // A recovery's failure is an error toast; the room's join and leave
    // notices are gameplay toasts and are left out.
    static bool IsErrorToast(const ToastMessage& toast) {
        for (const engine::Transform* t = toast.transform(); t; t = t->parent())
            if (t->gameObject()->name().rfind("ErrorToast", 0) == 0) return true;
        return false;
    }

    std::map<const engine::World*, testsupport::ToastWatch> toastWatches;
};

}  // namespace hs::test
