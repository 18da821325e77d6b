#include "scenes/GameNetworkTemplates.h"

#include <optional>

#include "platform/engine/GameObject.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/net/NetworkTemplateTable.h"
#include "platform/physics/CharacterController.h"
#include "player/PlayerSpawner.h"
#include "rooms/RoomNetworkState.h"

namespace hs {

namespace {

struct TemplatesSlot {
    std::optional<GameNetworkTemplates> templates;
};

}  // namespace

const GameNetworkTemplates& GameNetworkTemplates::Of(engine::World& world) {
    TemplatesSlot& slot = world.Slot<TemplatesSlot>();
    if (slot.templates) return *slot.templates;
    net::NetworkTemplateTable& table = net::NetworkTemplateTable::Of(world);
    GameNetworkTemplates templates;
    templates.roomState = table.Register(engine::ObjectTemplate("RoomNetworkState", [](engine::GameObject& root) {
        root.AddComponent<net::NetworkObject>();
        root.AddComponent<RoomNetworkState>();
    }));
    templates.player = table.Register(engine::ObjectTemplate("Player", [](engine::GameObject& root) {
        root.AddComponent<net::NetworkObject>();
        root.AddComponent<PlayerSpawner>();
        // The character: moved by teleports onto maps and back to the lobby.
        root.AddComponent<net::NetworkCharacterController>();
        // Standing on the object's origin, two metres tall.
        root.GetComponent<physics::CharacterController>()->SetCenter(Vector3(0, 1, 0));
    }));
    slot.templates = templates;
    return *slot.templates;
}

}  // namespace hs
