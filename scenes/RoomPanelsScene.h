#pragma once

#include <string_view>

#include "frontend/CreateRoomPanelHandler.h"
#include "frontend/JoinRoomPanelHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectTemplate.h"
#include "scenes/MainMenuScene.h"

namespace hs {

// The main menu's room panels: create a room or join one by its code, and
// the public room list. Each fills the panel root the menu shows and hides.
class RoomPanelsScene {
public:
    // Wide enough for 16 characters of the row's font; longer names scroll.
    static constexpr float RoomNameWidth = 288;

    static void Build(const MainMenuScene::Panels& menu);
    static CreateRoomPanelHandler* BuildCreateRoomPanel(engine::GameObject& root);
    static JoinRoomPanelHandler* BuildJoinRoomPanel(engine::GameObject& root);
    static engine::ObjectTemplate RoomItemTemplate();
};

}  // namespace hs
