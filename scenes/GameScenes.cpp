/*
 * Registers the game's three scenes with a world and builds the objects each one holds when it
 * loads. The main menu build makes the toast, sound, vibration and room flow objects first, then
 * the menu, whose panels it hands on to RoomPanelsScene. The lobby build places the scenery, the
 * interface and a ring of spawn points, then passes the active scene to BuildMatch. The builders
 * ignore their scene argument and work on World::Current(), so the world being loaded must be the
 * current one.
 */
#include "scenes/GameScenes.h"

#include <cmath>
#include <numbers>
#include <string>

#include "foundation/AudioManager.h"
#include "foundation/ToastManager.h"
#include "foundation/ToastMessage.h"
#include "foundation/VibrationsManager.h"
#include "frontend/RefreshScene.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioClip.h"
#include "platform/ui/Label.h"
#include "player/InputManager.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSpawnPoint.h"
#include "rooms/LoadingCanvasHandler.h"
#include "scenes/GameNetworkTemplates.h"
#include "scenes/GameplayPanelScene.h"
#include "scenes/LobbyGeometry.h"
#include "scenes/MainMenuScene.h"
#include "scenes/NamePlateScene.h"
#include "scenes/PaintInterfaceScene.h"
#include "scenes/RoomPanelsScene.h"
#include "scenes/SpectatingScene.h"

namespace hs {

namespace {

engine::GameObject* Create(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine::World::Current().CreateGameObject(name, parent ? parent->transform() : nullptr);
}

engine::ObjectTemplate ToastTemplate(const std::string& name, float animationSeconds) {
    // The lambda can run long after ToastTemplate has returned, so the length is captured by
    // value; a reference would point at a parameter that no longer exists.
    return engine::ObjectTemplate(name, [animationSeconds](engine::GameObject& root) {
        auto* toast = root.AddComponent<ToastMessage>();
        auto* text = Create("Text", &root)->AddComponent<ui::Label>();
        // Toasts may carry player names: never read as markup.
        text->SetRichText(false);
        toast->_messageText = text;
        toast->animationLength = animationSeconds;
    });
}

void BuildToasts() {
    engine::GameObject* object = Create("ToastManager");
    auto* toasts = object->AddComponent<ToastManager>();
    toasts->_normalToast = ToastTemplate("NormalToast", 2.5f);
    toasts->_gameplayToast = ToastTemplate("GameplayToast", 2.5f);
    toasts->_successToast = ToastTemplate("SuccessToast", 2.5f);
    // Errors and plain messages run half a second longer than the other three toasts.
    toasts->_errorToast = ToastTemplate("ErrorToast", 3.0f);
    toasts->_message = ToastTemplate("Message", 3.0f);
    toasts->_toastParent = Create("Toasts", object)->transform();
    // Unlike the toasts above, this is a live object and not a template, so it is switched off
    // until it is wanted.
    engine::GameObject* buried = Create("BuriedMessage", object);
    toasts->_buriedMessage = buried->AddComponent<ui::Label>();
    buried->SetActive(false);
}

AudioManager::Sound MakeSound(engine::World& world, const char* id, float lengthSeconds, bool loop = false,
                              float volume = 1) {
    AudioManager::Sound sound;
    sound.id = id;
    // Sound and clip share one id, and the clip's length is the one stated by the caller.
    sound.clip = media::AudioClipTable::Of(world).Add(id, lengthSeconds);
    sound.loop = loop;
    sound.volume = volume;
    return sound;
}

void BuildSound(engine::World& world) {
    engine::GameObject* object = Create("AudioManager");
    auto* audio = object->AddComponent<AudioManager>();
    audio->simpleClick = MakeSound(world, "SimpleClick", 0.1f);
    audio->close = MakeSound(world, "Close", 0.15f);
    audio->failure = MakeSound(world, "Failure", 0.6f);
    audio->success = MakeSound(world, "Success", 0.8f);
    audio->huntersAreComing = MakeSound(world, "HuntersAreComing", 2.0f);
    audio->timesUp = MakeSound(world, "TimesUp", 1.5f);
    audio->tick = MakeSound(world, "Tick", 0.1f);
    audio->tack = MakeSound(world, "Tack", 0.1f);
    // Only this music and the paint sound loop; the other sounds play through once.
    audio->hideMusic = MakeSound(world, "HideMusic", 95.0f, true, 0.6f);
    audio->winMusic = MakeSound(world, "WinMusic", 6.0f, false, 0.7f);
    audio->loseMusic = MakeSound(world, "LoseMusic", 6.0f, false, 0.7f);
    audio->shoot = MakeSound(world, "Shoot", 0.4f);
    audio->isCaught = MakeSound(world, "IsCaught", 0.9f);
    audio->footstep = MakeSound(world, "Footstep", 0.25f, false, 0.5f);
    audio->paint = MakeSound(world, "Paint", 1.2f, true, 0.5f);

    Create("VibrationsManager")->AddComponent<VibrationsManager>();
}

void BuildRoomFlow(engine::World& world) {
    engine::GameObject* object = Create("FusionRoomFlow");
    auto* flow = object->AddComponent<FusionRoomFlow>();
    const GameNetworkTemplates& templates = GameNetworkTemplates::Of(world);
    flow->roomStatePrefab = templates.roomState;
    flow->playerPrefab = templates.player;
    flow->spectatorPlayerPrefab = templates.lateJoinSpectator;
    flow->lobbySceneBuildIndex = GameScenes::LobbyBuildIndex;
    // The flow is given the addresses of these two objects, so both must outlive it.
    flow->inputManagerSource = &InputManager::RoomSource();
    flow->localCameraBindings = &NetworkCameraInputProvider::RoomBindings();

    // Under the flow's kept object, so that it lives across the room scene.
    engine::GameObject* overlayObject = Create("LoadingCanvas", object);
    auto* overlay = overlayObject->AddComponent<LoadingCanvasHandler>();
    overlay->loadingMessage = Create("LoadingMessage", overlayObject)->AddComponent<ui::Label>();
    // Switched off once its handler and label are in place. The flow keeps the handler, so it can
    // still reach the overlay while it is hidden.
    overlayObject->SetActive(false);
    flow->loadingCanvasHandler = overlay;
}

}  // namespace

void GameScenes::Register(engine::World& world) {
    world.RegisterScene(std::string(MainMenu), MainMenuBuildIndex, &BuildMainMenu);
    // The room flow's lobbySceneBuildIndex is set from the same constant, so the number a session
    // loads is the one registered here.
    world.RegisterScene(std::string(Lobby), LobbyBuildIndex, &BuildLobby);
    world.RegisterScene(std::string(Refresh), RefreshBuildIndex, &BuildRefresh);
}

void GameScenes::BuildMainMenu(engine::Scene&) {
    engine::World& world = engine::World::Current();
    // A copy built by a later load of the menu finds the live ones and
    // removes itself.
    BuildToasts();
    BuildSound(world);
    BuildRoomFlow(world);
    RoomPanelsScene::Build(MainMenuScene::Build());
}

void GameScenes::BuildLobby(engine::Scene&) {
    LobbyGeometry::Build();
    PaintInterfaceScene::BuildLobbyColours();
    NamePlateScene::BuildCanvas();
    // The inner call runs first, so the gameplay canvas and its spectate button exist before the
    // spectating scene is given that button.
    SpectatingScene::Build(GameplayPanelScene::Build());
    PaintInterfaceScene::Build();
    engine::GameObject* points = Create("SpawnPoints");
    for (int i = 0; i < LobbySpawnPointCount; ++i) {
        // Splits the circle evenly, starting at +z and turning toward +x. With 16 points and a
        // radius of 6, i = 0 gives (0, 0, 6) and i = 4, a quarter turn, gives (6, 0, 0). The names
        // count from 1, so i = 0 is SpawnPoint1.
        float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / LobbySpawnPointCount;
        engine::GameObject* point = Create("SpawnPoint" + std::to_string(i + 1), points);
        point->AddComponent<FusionSpawnPoint>();
        Vector3 position(LobbySpawnRadius * std::sin(angle), 0, LobbySpawnRadius * std::cos(angle));
        point->transform()->SetPosition(position);
        // A point at (6, 0, 0) looks along (-6, 0, 0), toward the middle. The radius must stay
        // above zero, because a zero vector has no direction to look in.
        point->transform()->SetRotation(Quaternion::LookRotation(-position));
    }
    // Comes last, so the scenery, the panels and the spawn points are there when the match objects
    // are built.
    BuildMatch(engine::World::Current().GetActiveScene());
}

void GameScenes::BuildRefresh(engine::Scene&) { Create("Refresh")->AddComponent<RefreshScene>(); }

}  // namespace hs
