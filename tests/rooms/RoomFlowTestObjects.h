#pragma once

#include <filesystem>

#include "foundation/AssetsDirectory.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/ui/Label.h"
#include "rooms/LoadingCanvasHandler.h"

namespace hs::test {

// The game's own string table, so that texts read as players see them.
inline void LoadRuntimeText(engine::World& world) {
    locale::LocalizationSettings::Of(world).LoadTableFile(DefaultAssetsDirectory() / "Runtime_Text.json");
}

class FlowOwner : public engine::Behaviour {};

// A kept object standing for the room flow, with the hidden loading overlay
// under it, as the main menu builds them.
struct FlowObjects {
    FlowOwner* owner = nullptr;
    LoadingCanvasHandler* overlay = nullptr;
    ui::Label* label = nullptr;

    explicit FlowObjects(engine::World& world) {
        engine::WorldScope scope(world);
        engine::GameObject* root = world.CreateGameObject("RoomFlow");
        owner = root->AddComponent<FlowOwner>();
        engine::GameObject* overlayObject = world.CreateGameObject("LoadingCanvas", root->transform());
        label = world.CreateGameObject("Message", overlayObject->transform())->AddComponent<ui::Label>();
        overlay = overlayObject->AddComponent<LoadingCanvasHandler>();
        overlay->loadingMessage = label;
        overlayObject->SetActive(false);
        world.DontDestroyOnLoad(root);
    }
};

}  // namespace hs::test
