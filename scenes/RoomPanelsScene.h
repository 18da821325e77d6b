#pragma once

#include <string_view>

#include "frontend/CreateRoomPanelHandler.h"
#include "frontend/JoinRoomPanelHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectTemplate.h"

namespace hs {

// The main menu's room panels: create a room or join one by its code, and
// the public room list. Each fills a panel root, which the menu finds by
// name and shows or hides.
class RoomPanelsScene {
public:
    static constexpr std::string_view CreateRoomPanelName = "CreateRoomPanel";
    static constexpr std::string_view JoinRoomPanelName = "JoinRoomPanel";
    // Wide enough for 16 characters of the row's font; longer names scroll.
    static constexpr float RoomNameWidth = 288;

    // Fills the named roots under `menu` (made, inactive, when missing).
    static void Place(engine::Transform* menu);
    static CreateRoomPanelHandler* BuildCreateRoomPanel(engine::GameObject& root);
    static JoinRoomPanelHandler* BuildJoinRoomPanel(engine::GameObject& root);
    static engine::ObjectTemplate RoomItemTemplate();
};

}  // namespace hs
