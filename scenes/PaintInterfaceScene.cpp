/*
 * Adds paint mode to a gameplay panel that already exists. Build hangs the handler and the painter
 * on the panel's paint UI, then connects slider, palette and buttons to the handler or the panel
 * through listeners, and last creates the indicator, picker and painting manager as objects
 * outside the panel. The listeners hold plain pointers, so the handler and the panel must live as
 * long as the controls that call them. BuildLobbyColours is a separate step that works on the
 * lobby geometry of the active scene.
 */
#include "scenes/PaintInterfaceScene.h"

#include <string>

#include "camouflage/IndicatorHandler.h"
#include "camouflage/LocalPaintTarget.h"
#include "camouflage/PaintModeHandler.h"
#include "camouflage/PaintingManager.h"
#include "camouflage/SceneColorDropPicker.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/ParticleSystem.h"
#include "platform/paint/HitScreen.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PointerMouse.h"
#include "platform/paint/PointerTouch.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ColorPalette.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "player/GameplayButtonsUI.h"
#include "scenes/GameLayers.h"
#include "scenes/UiGroup.h"

namespace hs {

namespace {

engine::GameObject* Create(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine::World::Current().CreateGameObject(name, parent ? parent->transform() : nullptr);
}

// Reuses the component when the object already has one, so a second call does not double it. An
// empty reference gives nullptr, which lets Build skip a control the panel lacks.
template <typename T>
T* On(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* go = object.Get();
    if (!go) return nullptr;
    if (T* existing = go->GetComponent<T>()) return existing;
    return go->AddComponent<T>();
}

// The first panel found is taken; with none, Build makes nothing and returns nullptr.
GameplayButtonsUI* Panel() {
    for (GameplayButtonsUI* panel : engine::World::Current().FindObjectsOfType<GameplayButtonsUI>(true)) return panel;
    return nullptr;
}

// The brush, its pointers and the screen painter, live only with the interface.
paint::HitScreen* BuildPainter(engine::GameObject& paintUi, PaintModeHandler& handler) {
    engine::GameObject* object = Create("Painter", &paintUi);
    auto* brush = object->AddComponent<paint::PaintDecal>();
    brush->radius = PaintInterfaceScene::BrushRadius;
    // A firm stamp: the middle takes the colour whole, the rim fades.
    brush->hardness = 4;
    auto* mouse = object->AddComponent<paint::PointerMouse>();
    object->AddComponent<paint::PointerTouch>();
    auto* painter = object->AddComponent<paint::HitScreen>();
    painter->brush = brush;
    // A mask has one bit for each layer, not the layer's number: layer 3 needs the value 8, while
    // a plain 3 would select layers 0 and 1.
    painter->layerMask = 1 << GameLayers::PaintTarget;
    painter->normalOffset = 0.01f;
    // The handler gets the very brush the painter stamps with, so a change made through one is
    // seen by the other.
    handler._CwPaintDecal = brush;
    handler._pointermouse = mouse;
    handler._hitScreenBase = painter;
    handler._hitScreenCoverage = object->AddComponent<paint::HitScreenCoverage>();
    return painter;
}

// The indicator is a root object, not a child of the paint UI, so hiding that panel does not hide
// it; its visibility has to be set on its own.
IndicatorHandler* BuildIndicator() {
    engine::GameObject* object = Create("PaintIndicator");
    auto* indicator = object->AddComponent<IndicatorHandler>();
    indicator->circleIndicator = Create("Circle", object)->AddComponent<render::SpriteRenderer>();
    indicator->iconIndicator = Create("Icon", object)->AddComponent<render::SpriteRenderer>();
    indicator->indicatorSprites = {std::make_shared<render::Sprite>(render::Sprite{"PaintIcon", nullptr}),
                                   std::make_shared<render::Sprite>(render::Sprite{"PickColorIcon", nullptr})};
    engine::GameObject* effect = Create("PaintingEffect", object);
    auto* particles = effect->AddComponent<media::ParticleSystem>();
    auto* renderer = effect->AddComponent<render::MeshRenderer>();
    auto material = render::Material::Create(nullptr, "PaintParticles");
    material->SetColor("_BaseColor", Color::white);
    renderer->SetSharedMaterial(material);
    indicator->paintingEffect = effect;
    indicator->paintingParticles = {particles};
    // Both calls come after the renderers, sprites and particles are filled in. The indicator is
    // left in the paint state but hidden.
    indicator->SetIndicatorState(IndicatorHandler::indicatorState::Paint);
    indicator->SetIndicatorVisable(false);
    return indicator;
}

// The layer mask is built by exclusion: four bits are set and the whole is inverted, so a layer
// introduced later can be picked from until it is named here.
void BuildPicker() {
    auto* picker = Create("SceneColorDropPicker")->AddComponent<SceneColorDropPicker>();
    // A pick gesture ends with its release, so paint mode can paint again.
    picker->autoDisableWhenMouseReleased = true;
    // Scenery only: not the characters' capsules, nor the body being painted.
    picker->pickableLayers = ~((1 << GameLayers::IgnoreRaycast) | (1 << GameLayers::Player) |
                               (1 << GameLayers::LocalWeapon) | (1 << GameLayers::PaintTarget));
}

// Each call makes a new material, so recolouring one object leaves the others as they are.
std::shared_ptr<render::Material> Coloured(const std::string& name, Color color) {
    auto material = render::Material::Create(nullptr, name);
    material->SetColor("_BaseColor", color);
    return material;
}

// Adds a renderer without looking for an existing one, so the lobby is to be coloured once only.
void Decorate(engine::GameObject& object, std::shared_ptr<render::Material> material) {
    object.AddComponent<render::MeshRenderer>()->SetSharedMaterial(std::move(material));
}

}  // namespace

// Row 0 runs through tiles 0, 1, 2, 3 and row 1 through 2, 3, 0, 1, so tiles that share an edge
// differ in colour. Both arguments must be zero or more: x = -1 with z = 0 would give index -1.
Color PaintInterfaceScene::FloorTile(int x, int z) {
    static const Color tiles[] = {Color(0.35f, 0.55f, 0.2f), Color(0.6f, 0.45f, 0.25f), Color(0.45f, 0.45f, 0.5f),
                                  Color(0.8f, 0.75f, 0.55f)};
    return tiles[(x + 2 * z) % 4];
}

PaintModeHandler* PaintInterfaceScene::Build() {
    GameplayButtonsUI* panel = Panel();
    engine::GameObject* paintUi = panel ? panel->paintUI.Get() : nullptr;
    if (!paintUi) return nullptr;

    auto* handler = paintUi->AddComponent<PaintModeHandler>();
    handler->_canvasGroup = paintUi->AddComponent<ui::CanvasGroup>();
    paint::HitScreen* painter = BuildPainter(*paintUi, *handler);
    // This layer has to be the one in the painter's layerMask, or strokes would pass the body by.
    paintUi->AddComponent<LocalPaintTarget>()->layer = GameLayers::PaintTarget;

    if (auto* slider = On<ui::Slider>(panel->brushSlider)) {
        slider->SetRange(MinBrushSize, MaxBrushSize);
        // The value 1 lies within the range set just before. It is set silently and ahead of the
        // listener, so SetBrushSize does not run while the handler still has no slider.
        slider->SetValueWithoutNotify(1);
        slider->onValueChanged.AddPersistentListener([handler](float) { handler->SetBrushSize(); });
        handler->brushSizeSlider = slider;
    }
    if (auto* palette = On<ui::ColorPalette>(panel->ColorPicker)) {
        handler->_ColorPicker = palette;
        handler->previewImages = {UiGroup(*palette->gameObject(), "ColorPreview")->AddComponent<ui::Image>()};
    }
    if (auto* eyedropper = On<ui::Button>(panel->EyeDropper))
        eyedropper->onClick.AddPersistentListener([handler] { handler->ActivateDropColorPicker(); });
    // A matching pair: the sound started with a stroke is stopped by the end of it.
    handler->onPaintingStarted.AddPersistentListener([handler] { handler->PlayStopPaintMusic(true); });
    handler->onPaintingEnded.AddPersistentListener([handler] { handler->PlayStopPaintMusic(false); });

    GameplayButtonsUI* buttons = panel;
    // With the hider's buttons for standing: a hider on a wall has no body
    // as it stands to paint.
    if (engine::GameObject* standing = panel->hiderButtonsNormal.Get())
        UiGroup(*standing, PaintButtonName)->AddComponent<ui::Button>()->onClick.AddPersistentListener(
            [buttons] { buttons->TE_PaintButtonClicked(); });
    // Closing goes through the panel, as opening does, not straight to the handler. This button
    // sits inside the paint UI, while the opening one stays with the standing buttons and is left
    // out when those are absent.
    UiGroup(*paintUi, CloseButtonName)->AddComponent<ui::Button>()->onClick.AddPersistentListener(
        [buttons] { buttons->TE_PaintUIClosed(); });

    handler->_indicatorHandler = BuildIndicator();
    BuildPicker();
    Create("PaintingManager")->AddComponent<PaintingManager>()->cwHitScreen = painter;
    // Added only when the World has none, so a scene that brought its own does not end up with
    // two.
    if (engine::World::Current().FindObjectsOfType<ui::EventSystem>(true).empty())
        Create("EventSystem")->AddComponent<ui::EventSystem>();
    return handler;
}

// Colours the direct children of the root named LobbyGeometry; deeper objects are not visited.
// Without such a root nothing happens.
void PaintInterfaceScene::BuildLobbyColours() {
    engine::World& world = engine::World::Current();
    engine::GameObject* root = nullptr;
    // The loop has no early exit, so with several roots of that name the last one wins.
    for (engine::GameObject* object : world.GetActiveScene().GetRootGameObjects())
        if (object->name() == "LobbyGeometry") root = object;
    if (!root) return;
    for (int i = 0; i < root->transform()->childCount(); ++i) {
        engine::GameObject& object = *root->transform()->GetChild(i)->gameObject();
        if (object.name() != "Floor") {
            Decorate(object, Coloured(object.name(), Color(0.7f, 0.72f, 0.78f)));
            continue;
        }
        // Tiles to pick from: the floor's box maps its top face onto the whole image.
        auto tiles = render::Texture2D::Create(FloorTiles, FloorTiles);
        tiles->name = "FloorTiles";
        // One pixel for each tile, so the image is 4 by 4 and a pixel's coordinates are those of
        // its tile.
        for (int z = 0; z < FloorTiles; ++z)
            for (int x = 0; x < FloorTiles; ++x) tiles->SetPixel(x, z, FloorTile(x, z));
        // The base colour usually multiplies the base map, so white leaves the tile colours
        // unchanged.
        auto material = Coloured("Floor", Color::white);
        material->SetTexture("_BaseMap", tiles);
        Decorate(object, material);
    }
}

}  // namespace hs
