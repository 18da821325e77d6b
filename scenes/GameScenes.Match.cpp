/*
 * Builds the objects that run a match and connects them to one another. BuildMatch first creates
 * the board, timers, result, maps, volunteers' zone and fallback points, then the gameplay manager
 * and the player mover, and only then fills in their pointers, because several of them refer to
 * each other. The looks, the phase chain and the lobby interface come last, since they work on
 * objects that must exist by then.
 */
#include <string>
#include <string_view>

#include "match/GameResultManager.h"
#include "match/GameplayManager.h"
#include "match/HuntersSelectorHandler.h"
#include "match/MapPlayerMover.h"
#include "match/MapPlayerSpawnPoints.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Volume.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/GameScenes.h"
#include "scenes/LobbyInterface.h"
#include "scenes/MapTemplates.h"

namespace hs {

namespace {

// Creates the object in the current World and gives it its NetworkObject before the caller adds a
// behaviour. Objects made with plain CreateGameObject, such as the mover, the volume and the
// fallback points, do not get one.
engine::GameObject* Networked(const std::string& name) {
    engine::GameObject* object = engine::World::Current().CreateGameObject(name);
    object->AddComponent<net::NetworkObject>();
    return object;
}

// The id is what identifies a timer, so it is taken from the MatchPhaseChain constants. A quiet
// countdown turns off the feedback of the final seconds.
void AddTimer(TimerManager& timers, const char* id, float seconds, bool quietCountdown = false) {
    TimerManager::TimerData& timer = timers.timers.emplace_back();
    timer.timerId = id;
    timer.duration = seconds;
    timer.disableFinalCountdownFeedback = quietCountdown;
}

// A group over the lobby canvas of that name, which the map move fades out.
ui::CanvasGroup* GroupOverCanvas(engine::World& world, std::string_view name) {
    // Takes the first canvas with a matching name and adds a new group to it, so calling this
    // twice for one canvas adds the component twice.
    for (ui::Canvas* canvas : world.FindObjectsOfType<ui::Canvas>(true))
        if (canvas->gameObject()->name() == name) return canvas->gameObject()->AddComponent<ui::CanvasGroup>();
    // Without such a canvas the caller stores null in the gameplay manager's field.
    return nullptr;
}

// The room's one global look, and the flight's: bloomier, darker at the
// edges and washed out while a player is moved onto a map.
void BuildLooks(engine::World& world, GameplayManager& gameplay) {
    auto* volume = world.CreateGameObject("PostProcessVolume")->AddComponent<render::Volume>();
    gameplay.gameVolumeProfile = render::VolumeProfile::Create(
        "GameLook", {{"Bloom.intensity", 0.5f}, {"Vignette.intensity", 0.2f}, {"ColorAdjustments.saturation", 0}});
    gameplay.transitionVolumeProfile =
        render::VolumeProfile::Create("TransitionLook", {{"Bloom.intensity", 2.0f},
                                                         {"Vignette.intensity", 0.45f},
                                                         {"ColorAdjustments.saturation", -40},
                                                         {"ChromaticAberration.intensity", 0.6f}});
    // The room starts with the game look. The gameplay manager holds both profiles and the volume,
    // which is what a switch between the looks needs.
    volume->SetProfile(gameplay.gameVolumeProfile);
    gameplay.volume = volume;
    // The lookup sees only canvases that exist at this moment, so the two lobby canvases have to
    // be built before BuildLooks runs.
    gameplay.GameCanvaGroup = GroupOverCanvas(world, "GameplayCanvas");
    gameplay.UsernamesCanvaGroup = GroupOverCanvas(world, "PlayerNamesCanvas");
}

}  // namespace

void GameScenes::BuildMatch(engine::Scene&) {
    engine::World& world = engine::World::Current();
    auto* board = Networked("WhiteBoard")->AddComponent<WhiteBoardNetwork>();

    auto* timers = Networked("TimerManager")->AddComponent<TimerManager>();
    // The hunter selection and the final reveal run with a quiet countdown; the two phases between
    // them keep the feedback.
    AddTimer(*timers, MatchPhaseChain::SelectingHunters, SelectingHuntersSeconds, true);
    AddTimer(*timers, MatchPhaseChain::HuntersAreComming, HuntersAreCommingSeconds);
    AddTimer(*timers, MatchPhaseChain::GameplaySearch, GameplaySearchSeconds);
    AddTimer(*timers, MatchPhaseChain::RevealOtherHiders, RevealOtherHidersSeconds, true);

    auto* result = Networked("GameResultManager")->AddComponent<GameResultManager>();
    auto* maps = Networked("MapsManager")->AddComponent<MapsManager>();
    // The manager gets the references of the map templates here, not finished maps.
    maps->mapPrefabs = MapTemplates::References(world);

    // The volunteers' zone: a circle on the lobby floor, off to one side.
    engine::GameObject* zone = Networked("HuntersSelector");
    // With the radius of 1.5 set below, the circle reaches from -7.5 to -4.5 in x and from -11.5
    // to -8.5 in z. The sphere's centre lies at height 0, so the circle on the floor has the full
    // radius.
    zone->transform()->SetPosition(Vector3(-6, 0, -10));
    auto* zoneSphere = zone->AddComponent<physics::SphereCollider>();
    zoneSphere->SetRadius(1.5f);
    // A trigger detects overlap without blocking, so players can walk into the circle.
    zoneSphere->SetIsTrigger(true);
    auto* selector = zone->AddComponent<HuntersSelectorHandler>();

    // Where players go when no map is shown: the lobby's own floor.
    engine::GameObject* fallback = world.CreateGameObject("MapFallbackPoints");
    auto* fallbackPoints = fallback->AddComponent<MapPlayerSpawnPoints>();
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* point = world.CreateGameObject("Fallback" + std::to_string(i + 1), fallback->transform());
        // The four points stand in a row 2 units apart: i from 0 to 3 gives x of -3, -1, 1 and 3,
        // all at z -2. Their names count from 1, Fallback1 to Fallback4.
        point->transform()->SetPosition(Vector3(-3.0f + 2.0f * static_cast<float>(i), 0, -2));
        fallbackPoints->PlayersPosition.emplace_back(point->transform());
    }

    auto* gameplay = Networked("GameplayManager")->AddComponent<GameplayManager>();
    auto* mover = world.CreateGameObject("MapPlayerMover")->AddComponent<MapPlayerMover>();
    // The mover starts out with the lobby's points, so it has somewhere to send players before a
    // map supplies its own.
    mover->mapPlayerSpawnPoints = fallbackPoints;
    mover->huntersSelectorHandler = selector;
    mover->whiteBoardNetwork = board;
    mover->gameplayManager = gameplay;
    // The mover and the gameplay manager point at each other, as do the result and gameplay
    // managers, so neither side could be completed before the other was created.
    gameplay->whiteBoardNetwork = board;
    gameplay->gameResultManager = result;
    gameplay->timerManager = timers;
    gameplay->mapPlayerMover = mover;
    gameplay->huntersSelectorHandler = selector;
    result->gameplayManager = gameplay;
    result->timerManager = timers;

    BuildLooks(world, *gameplay);

    // Wire receives the timers, mover and result by reference, so it runs after the four timers
    // were added and the pointers above were set.
    MatchPhaseChain::Wire(*timers, *mover, *result);
    LobbyInterface::Build(*board, *gameplay);
}

}  // namespace hs
