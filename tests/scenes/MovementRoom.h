#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "player/InputManager.h"
#include "player/LocalCameraAim.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "rooms/FusionRoomFlow.h"
#include "tests/support/SimPhones.h"

namespace hs::movement_test {

// Stands in for the local camera: the angles a test gives it.
class TestCameraAim final : public engine::Behaviour, public ILocalCameraAimSource {
public:
    LocalCameraAim aim;
    LocalCameraAim GetLocalCameraAim() const override { return aim; }
};

// A modified client: rewrites each record its game built before it goes.
class RecordScript final : public net::INetworkRunnerCallbacks {
public:
    std::function<void(PlayerNetworkInput&)> edit;
    void OnInput(net::NetworkRunner&, net::NetworkInput& input) override {
        PlayerNetworkInput record;
        input.TryGet(record);
        if (edit) edit(record);
        input.Set(record);
    }
};

// A room of phones running the game's own scenes, templates and room flow
// on one cloud (the shared phones harness), in the lobby; each phone's
// controls are its keyboard and a test camera.
class MovementRoom : public ::testing::Test {
protected:
    struct Phone {
        engine::World* world = nullptr;
        TestCameraAim* camera = nullptr;
        RecordScript script;
    };

    static constexpr double kFrame = 1.0 / 60.0;

    Phone& AddPhone(const std::string& userName) {
        auto phone = std::make_unique<Phone>();
        phone->world = &harness.AddPhone(userName);
        EXPECT_TRUE(harness.SignIn(*phone->world)) << userName;
        phones.push_back(std::move(phone));
        return *phones.back();
    }

    // A host and `clients` phones in its private room, each seeing everyone.
    void OpenRoom(int clients) {
        Phone& host = AddPhone("Host");
        const std::optional<std::string> code = harness.Create(*host.world);
        ASSERT_TRUE(code.has_value());
        for (int i = 0; i < clients; ++i) {
            Phone& phone = AddPhone("Client" + std::to_string(i + 1));
            ASSERT_TRUE(harness.JoinByCode(*phone.world, *code));
        }
        const std::size_t everyone = phones.size();
        ASSERT_TRUE(sim.RunUntil([&] {
            for (auto& phone : phones)
                if (Spawners(*phone).size() != everyone) return false;
            return true;
        }, 10));
        // The owners' start-up shows each set a moment; let it end.
        Seconds(0.5);
        for (auto& phone : phones) {
            engine::WorldScope scope(*phone->world);
            phone->camera = phone->world->CreateGameObject("TestCamera")->AddComponent<TestCameraAim>();
            InputManager::Instance()->SetCameraAimSource(phone->camera);
        }
    }

    Phone& HostPhone() { return *phones.front(); }
    Phone& ClientPhone(int i = 1) { return *phones.at(static_cast<std::size_t>(i)); }
    static net::PlayerRef PlayerOf(int phoneIndex) { return net::PlayerRef{phoneIndex + 1}; }

    std::vector<PlayerSpawner*> Spawners(Phone& phone) {
        engine::WorldScope scope(*phone.world);
        std::vector<PlayerSpawner*> out;
        for (const auto& ref : PlayerSpawner::ActiveSpawners())
            if (ref && ref->IsNetworkObjectValid()) out.push_back(ref.Get());
        return out;
    }

    // The player object of `player` as `seenBy` has it.
    PlayerSpawner* SpawnerOf(Phone& seenBy, net::PlayerRef player) {
        for (PlayerSpawner* s : Spawners(seenBy))
            if (s->InputAuthority() == player) return s;
        return nullptr;
    }
    ThirdPersonController* ControllerOf(Phone& seenBy, net::PlayerRef player) {
        PlayerSpawner* s = SpawnerOf(seenBy, player);
        return s ? s->GetController(s->NetworkedPlayerState()) : nullptr;
    }
    Vector3 PositionOf(Phone& seenBy, net::PlayerRef player) {
        PlayerSpawner* s = SpawnerOf(seenBy, player);
        return s ? s->transform()->position() : Vector3::positiveInfinity;
    }

    void Press(Phone& phone, engine::KeyCode key) { phone.world->input().PressKey(key); }
    void Release(Phone& phone, engine::KeyCode key) { phone.world->input().ReleaseKey(key); }
    void Look(Phone& phone, float yaw, float pitch = 0) {
        phone.camera->aim.yaw = yaw;
        phone.camera->aim.pitch = pitch;
    }

    // Host: puts a player's character somewhere, standing still.
    void Place(net::PlayerRef player, Vector3 position, float yaw = 0) {
        engine::WorldScope scope(*HostPhone().world);
        ThirdPersonController* controller = ControllerOf(HostPhone(), player);
        ASSERT_NE(controller, nullptr);
        controller->TeleportTo(position, Quaternion::AngleAxis(yaw, Vector3::up));
    }

    // From now on every record `phone` sends is `record` (tick by tick, as
    // `edit` makes it from the game's own).
    void Script(Phone& phone, std::function<void(PlayerNetworkInput&)> edit) {
        engine::WorldScope scope(*phone.world);
        net::NetworkRunner* runner = FusionRoomFlow::Instance()->Runner();
        ASSERT_NE(runner, nullptr);
        if (!phone.script.edit) runner->AddCallbacks(&phone.script);
        phone.script.edit = std::move(edit);
    }
    void Send(Phone& phone, PlayerNetworkInput record) {
        Script(phone, [record](PlayerNetworkInput& r) { r = record; });
    }
    static PlayerNetworkInput Record(Vector2 move, float yaw, std::initializer_list<PlayerInputButton> buttons = {}) {
        PlayerNetworkInput r;
        r.Move = move;
        r.CameraYaw = yaw;
        for (PlayerInputButton b : buttons) r.Set(b, true);
        return r;
    }

    void Seconds(double seconds) { sim.StepFrames(static_cast<int>(seconds * 60.0 + 0.5), kFrame); }

    template <class F>
    auto In(Phone& phone, F&& f) {
        engine::WorldScope scope(*phone.world);
        return f();
    }

    ~MovementRoom() override {
        for (auto& phone : phones) {
            engine::WorldScope scope(*phone->world);
            if (FusionRoomFlow* flow = FusionRoomFlow::Instance(); flow && flow->Runner())
                flow->Runner()->RemoveCallbacks(&phone->script);
        }
    }

    testsupport::SimPhones harness;
    engine::testing::Sim& sim = harness.sim;
    std::vector<std::unique_ptr<Phone>> phones;
};

}  // namespace hs::movement_test
