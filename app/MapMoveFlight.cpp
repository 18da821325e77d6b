/*
 * Works out the flight's phase by looking at the phone's state on each call: whether the
 * transition camera is active, whose look is showing and how far the fly value has come. Step
 * compares that phase with the stored one and gives a line when it changed, or when a lock that
 * outlasted the flight ends. Settled judges the end state from the phase Step last stored together
 * with the live interface, look and lock, so Step must have been kept up to date before it is
 * asked.
 */
#include "app/MapMoveFlight.h"

#include "match/GameplayManager.h"
#include "platform/core/Format.h"
#include "platform/render/Volume.h"
#include "player/PlayerSpawner.h"
#include "player/TransitionManager.h"

namespace hs {

namespace {

std::string LookOf(const engine::World& world) {
    const render::VolumeProfile* look = render::Volume::ActiveProfile(world);
    return look ? look->name : std::string("none");
}

bool InterfaceShown(const GameplayManager& gameplay) {
    // A group that is not set is passed over, so it cannot make the interface count as hidden.
    for (const ui::CanvasGroup* group : {gameplay.GameCanvaGroup.Get(), gameplay.UsernamesCanvaGroup.Get()})
        if (group && (group->alpha() < 1 || !group->interactable() || !group->blocksRaycasts())) return false;
    return true;
}

}  // namespace

GameplayManager* MapMoveFlightView::Gameplay(engine::World& world) const {
    GameplayManager* gameplay = gameplay_.Get();
    // The world is compared too, so a view asked about another world does not answer from the
    // former one's manager.
    if (!gameplay || &gameplay->world() != &world) gameplay_ = gameplay = world.FindObjectOfType<GameplayManager>(true);
    return gameplay;
}

bool MapMoveFlightView::Step(engine::World& world, std::string& line) {
    GameplayManager* gameplay = Gameplay(world);
    PlayerSpawner* me = gameplay ? gameplay->GetMyPlayer() : nullptr;
    TransitionManager* flight = me ? me->GetTransitionManager() : nullptr;
    if (!flight) return false;
    const bool camera = flight->transitionCamera && flight->transitionCamera->activeSelf();
    const std::string look = LookOf(world);
    Phase next = Phase::Ground;
    if (camera) {
        // The camera alone cannot tell flying from landing. While it is on, any look but the
        // game's means flight, with fly 1 dividing take-off from the air; the game's look back
        // under the same camera means landing.
        if (look != (gameplay->gameVolumeProfile ? gameplay->gameVolumeProfile->name : std::string()))
            next = flight->Fly() >= 1 ? Phase::InTheAir : Phase::TakingOff;
        else next = Phase::Landing;
    }
    if (next == phase) {
        // A client's lock ends when the host has its request.
        if (next != Phase::Ground || !awaitingRelease || me->IsMapMoveTransitionLocked()) return false;
        awaitingRelease = false;
        line = "flight: free to move";
        return true;
    }
    // Must be worked out before `phase` is overwritten: going from InTheAir to Ground is cut
    // short, from Landing to Ground is not.
    const bool cutShort = next == Phase::Ground && phase != Phase::Landing;
    phase = next;
    const char* ui = InterfaceShown(*gameplay) ? "shown" : "hidden";
    switch (next) {
        case Phase::TakingOff:
            ++flights;
            line = Format("flight: takes off (look {0}, interface {1}, music {2})", look, ui,
                          flight->transitionMusic && flight->transitionMusic->isPlaying() ? "on" : "off");
            break;
        case Phase::InTheAir:
            line = Format("flight: in the air (fly {0:F1}, overlay {1:F1})", flight->Fly(), flight->Opacity());
            break;
        case Phase::Landing: line = Format("flight: landing (fly {0:F2}, look {1})", flight->Fly(), look); break;
        case Phase::Ground:
            // The lock may outlast the flight, in which case a later call says "free to move" once
            // it is gone.
            awaitingRelease = me->IsMapMoveTransitionLocked();
            // Only the room's return to the lobby ends a flight without its landing.
            line = Format("flight: {0} (look {1}, interface {2}{3})",
                          cutShort ? "ended at once by the return to the lobby" : "landed", look, ui,
                          awaitingRelease ? ", asks the host to end its lock" : ", free to move");
            break;
    }
    return true;
}

bool MapMoveFlightView::Settled(engine::World& world, std::string& why) const {
    GameplayManager* gameplay = Gameplay(world);
    PlayerSpawner* me = gameplay ? gameplay->GetMyPlayer() : nullptr;
    // A phone without a player of its own has nothing to settle.
    if (!me) return true;
    // The tests run in order and `why` names just the first that fails; it is left untouched on
    // success.
    if (phase != Phase::Ground || gameplay->IsMapMoveTransitionActive()) why = "is still in its map-move flight";
    else if (!InterfaceShown(*gameplay)) why = "has its interface hidden";
    else if (gameplay->gameVolumeProfile && LookOf(world) != gameplay->gameVolumeProfile->name)
        why = "shows the flight's look";
    else if (me->IsMapMoveTransitionLocked()) why = "has its player locked by the map move";
    else return true;
    return false;
}

}  // namespace hs
