/*
 * Builds the name-plate parts of a room scene: a canvas that carries the plate template, and two
 * anchor transforms handed to the player's spawner. BuildCanvas only registers BuildPlate as the
 * template's builder; a plate's objects come into being when the template is instantiated, in the
 * World current at that moment.
 */
#include "scenes/NamePlateScene.h"

#include <memory>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "player/PlayerNameScreenUI.h"
#include "player/PlayerNamesScreenCanvas.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {

void BuildPlate(engine::GameObject& root) {
    engine::World& world = engine::World::Current();
    auto* plate = root.AddComponent<PlayerNameScreenUI>();
    engine::GameObject* text = world.CreateGameObject("_Username", root.transform());
    text->AddComponent<ui::RectTransform>();
    auto* label = text->AddComponent<ui::Label>();
    label->SetAlignment(ui::TextAlignment::Center);
    plate->nameText = label;
    engine::GameObject* host = world.CreateGameObject("HostIndicator", root.transform());
    // Hidden from the start; the plate keeps the reference, so it can still be shown later.
    host->SetActive(false);
    plate->hostIndicator = host;
}

// The height is local to the root, so the anchor follows the player.
engine::Transform* Anchor(engine::GameObject& root, const char* name, float height) {
    engine::GameObject* anchor = engine::World::Current().CreateGameObject(name, root.transform());
    anchor->transform()->SetLocalPosition({0, height, 0});
    return anchor->transform();
}

}  // namespace

void NamePlateScene::BuildCanvas() {
    engine::GameObject* go = engine::World::Current().CreateGameObject("PlayerNamesCanvas");
    go->AddComponent<ui::Canvas>();
    auto* names = go->AddComponent<PlayerNamesScreenCanvas>();
    names->playerNamePrefab = std::make_shared<engine::ObjectTemplate>("PlayerNameScreenUI", &BuildPlate);
}

void NamePlateScene::BuildAnchors(engine::GameObject& root, PlayerSpawner& spawner) {
    // Both anchors are made whatever the role, since one template serves hiders (1.2 up) and
    // hunters (2.1 up).
    spawner.nameAnchor = Anchor(root, "NameAnchor", HiderAnchorHeight);
    spawner.hunterNameAnchor = Anchor(root, "HunterNameAnchor", HunterAnchorHeight);
}

}  // namespace hs
