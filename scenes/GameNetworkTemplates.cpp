/*
 * Registers the game's three networked templates in a World and remembers their references in a
 * slot of that same World. The first call to Of does the registering; later calls return the
 * stored set, so nothing is registered twice.
 */
#include "scenes/GameNetworkTemplates.h"

#include <optional>

#include "platform/engine/GameObject.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/net/NetworkTemplateTable.h"
#include "rooms/RoomNetworkState.h"
#include "scenes/PlayerTemplate.h"
#include "scenes/SpectatingScene.h"

namespace hs {

namespace {

// An empty optional means that this World has not registered its templates yet.
struct TemplatesSlot {
    std::optional<GameNetworkTemplates> templates;
};

}  // namespace

const GameNetworkTemplates& GameNetworkTemplates::Of(engine::World& world) {
    TemplatesSlot& slot = world.Slot<TemplatesSlot>();
    if (slot.templates) return *slot.templates;
    net::NetworkTemplateTable& table = net::NetworkTemplateTable::Of(world);
    GameNetworkTemplates templates;
    // Moving, adding or removing a Register call shifts the order that peers must share.
    templates.roomState = table.Register(engine::ObjectTemplate("RoomNetworkState", [](engine::GameObject& root) {
        root.AddComponent<net::NetworkObject>();
        root.AddComponent<RoomNetworkState>();
    }));
    templates.player = table.Register(engine::ObjectTemplate("Player", &PlayerTemplate::Build));
    templates.lateJoinSpectator =
        table.Register(engine::ObjectTemplate("LateJoinSpectator", &SpectatingScene::BuildLateJoinSpectator));
    slot.templates = templates;
    return *slot.templates;
}

}  // namespace hs
