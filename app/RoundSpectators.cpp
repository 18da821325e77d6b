/*
 * Follows each phone's World after its frame and turns what it finds into spoken lines and a pass
 * or fail result. The hook picks the Watch whose World just ran, attaches a listener to that
 * World's SpectatingManager, and for spectator phones also advances a small state machine:
 * Waiting, Joining, InRoom, Leaving and back to Waiting. The host's World is consulted only to
 * learn whether a round is running and which session to join. The counters and the failure text
 * gathered on the way are what Finish judges once the rounds are over.
 */
#include "app/RoundSpectators.h"

#include "app/MenuJourney.h"

#include <optional>

#include "match/GameplayManager.h"
#include "match/LateJoinSpectatorController.h"
#include "match/SpectatingManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "scenes/GameScenes.h"

namespace hs {

namespace {

// Runs f with `world` as the current World, so that Instance() lookups inside it resolve there.
// The scope ends on return, which puts only the call itself under that World.
template <class F>
auto In(engine::World& world, F&& f) {
    engine::WorldScope scope(world);
    return f();
}

// The menu keeps a runner for the room list; in the menu means its scene.
bool InMainMenu(engine::World& world, FusionRoomFlow& flow) {
    return world.GetActiveScene().name() == GameScenes::MainMenu && !flow.Presentation()->IsReturningToMainMenu();
}

}  // namespace

// One per phone, held by unique_ptr so its address stays fixed for the listener that captures it.
// For a phone that is not a spectator, stage stays Waiting and joins stays 0.
struct RoundSpectators::Watch {
    enum class Stage { Waiting, Joining, InRoom, Leaving };
    Phone phone;
    Stage stage = Stage::Waiting;
    std::optional<tasks::Task<bool>> join;
    // A public room's round is picked from the menu's room list.
    std::unique_ptr<MenuJourney> menu;
    engine::Ref<SpectatingManager> manager;
    engine::ListenerId listener;
    engine::Ref<LateJoinSpectatorController> object;
    bool spectatingSaid = false;
    int joins = 0;
    int targetsSeen = 0;
    std::string failure;
};

RoundSpectators::RoundSpectators(engine::testing::Sim& s, std::vector<Phone> phones, engine::World& h)
    : sim(s), host(h) {
    for (Phone& phone : phones) {
        auto watch = std::make_unique<Watch>();
        watch->phone = std::move(phone);
        watches.push_back(std::move(watch));
    }
    hook = sim.AddAfterWorldFrameHook([this](engine::World& world) {
        for (auto& watch : watches)
            if (watch->phone.world == &world) Observe(*watch);
    });
}

RoundSpectators::~RoundSpectators() {
    // The hook goes first, since its callback captures this. The listeners go next, while the
    // Watch objects they point to still exist.
    sim.RemoveHook(hook);
    for (auto& watch : watches)
        if (SpectatingManager* m = watch->manager.Get()) m->OnTargetChanged.RemoveListener(watch->listener);
}

bool RoundSpectators::HostRoundRunning() const {
    return In(host, [&] {
        auto* gameplay = host.FindObjectOfType<GameplayManager>(true);
        return gameplay && gameplay->CurrentGameState() == GameState::GameInProgress;
    });
}

void RoundSpectators::AttachManager(Watch& watch) {
    SpectatingManager* manager = watch.phone.world->FindObjectOfType<SpectatingManager>(true);
    // This runs after every frame of the phone's World, so an unchanged manager must return here,
    // or each frame would add another listener.
    if (manager == watch.manager.Get()) return;
    watch.manager = manager;
    // A different manager means a fresh start: its first target is announced with the full opening
    // line, not as a change.
    watch.spectatingSaid = false;
    if (manager == nullptr) return;
    Watch* w = &watch;
    watch.listener = manager->OnTargetChanged.AddListener([w](PlayerSpawner* target) {
        const std::string whom = target ? target->GetSpectatingDisplayName() : std::string();
        // Counted before the filter below, so a target counts even when nothing is said about it.
        if (target) ++w->targetsSeen;
        PlayerSpawner* self = w->manager ? w->manager->LocalPlayer() : nullptr;
        const bool caught = self && self->NetworkedLifeState() == PlayerLifeState::Spectator;
        // A phone speaks if it joined as a spectator or if its own player's life state is
        // Spectator; target changes on other phones stay silent.
        if (!w->phone.spectator && !caught) return;
        if (!w->spectatingSaid && target) {
            w->spectatingSaid = true;
            w->phone.say(w->phone.spectator ? "spectating, watches " + whom
                                            : "out of the round, spectating: watches " + whom);
            return;
        }
        if (target) w->phone.say("now watches " + whom);
        else if (w->manager && w->manager->IsSpectating()) w->phone.say("watches nobody: no player is alive");
        else w->phone.say("stops spectating");
        // Losing the target re-arms the opening line. Targets A, B, none, C give "spectating,
        // watches A", "now watches B", a line for none, then "spectating, watches C".
        if (!target) w->spectatingSaid = false;
    });
}

void RoundSpectators::Observe(Watch& watch) {
    AttachManager(watch);
    if (watch.phone.spectator) ObserveSpectator(watch);
}

// Does at most one stage's work per frame and never blocks: a condition not yet met returns, and
// the next frame tries again from the same stage.
void RoundSpectators::ObserveSpectator(Watch& watch) {
    engine::World& world = *watch.phone.world;
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    if (flow == nullptr) return;
    switch (watch.stage) {
        case Watch::Stage::Waiting: {
            if (!InMainMenu(world, *flow) || !HostRoundRunning()) return;
            const std::string session = In(host, [&] {
                net::NetworkRunner* runner = FusionRoomFlow::Instance()->Runner();
                return runner ? runner->SessionInfo().Name() : std::string();
            });
            // Without a runner on the host there is no name to join by, so it stays in Waiting.
            if (session.empty()) return;
            if (In(host, [] { return FusionRoomFlow::Instance()->CurrentRoomIsPublic(); })) {
                // Created on the first public round and kept, because the room may take several
                // frames to show in the list and Joining reads the outcome from the same object.
                if (!watch.menu) watch.menu = std::make_unique<MenuJourney>(world, watch.phone.say);
                watch.menu->OpenRoomList();
                if (!watch.menu->ListShows(session, true)) return;
                watch.phone.say("joins the running round as a spectator");
                watch.menu->TapRoom(session);
            } else {
                watch.phone.say("joins the running round as a spectator");
                watch.join = flow->JoinPublicRoomByNameAsSpectator(session);
            }
            watch.stage = Watch::Stage::Joining;
            // Counts attempts, not successes; a refused join is told apart by the failure text.
            ++watch.joins;
            return;
        }
        case Watch::Stage::Joining: {
            bool joined = false;
            // A held task means the join went by name; otherwise the menu journey carries the
            // outcome. Both reduce to one joined flag.
            if (watch.join) {
                if (!watch.join->IsCompleted()) return;
                joined = watch.join->IsCompletedSuccessfully() && watch.join->Result();
            } else {
                const MenuJourney::Outcome outcome = watch.menu->Result();
                if (outcome == MenuJourney::Outcome::Pending) return;
                joined = outcome == MenuJourney::Outcome::InRoom;
            }
            if (!joined) {
                // Kept for Finish and not cleared by later rounds, so one refused join fails the
                // whole run even if a later one works.
                watch.failure = watch.phone.name + " could not join as a spectator: " +
                                flow->GetLastRoomStartFailureMessage(RoomJoinMode::Spectator);
                watch.phone.say("could not join: " + flow->GetLastRoomStartFailureMessage(RoomJoinMode::Spectator));
                watch.stage = Watch::Stage::Leaving;
                return;
            }
            // Dropped so that the next public round is judged by the menu's outcome and not by
            // this finished task.
            watch.join.reset();
            watch.stage = Watch::Stage::InRoom;
            return;
        }
        case Watch::Stage::InRoom:
            if (!watch.object) {
                if (LateJoinSpectatorController* own = LateJoinSpectatorController::FindLocal()) {
                    watch.object = own;
                    watch.phone.say("has its spectator object " + own->gameObject()->name());
                }
            }
            // Either sign ends the round here: the spectator object has begun its exit, or the
            // phone is already back in the menu, which also covers a phone that never found its
            // object.
            if ((watch.object && watch.object->PostMatchExitStarted()) || InMainMenu(world, *flow)) {
                watch.phone.say("the round is over: leaves its spectator object for the main menu");
                watch.object.Reset();
                watch.stage = Watch::Stage::Leaving;
            }
            return;
        case Watch::Stage::Leaving:
            if (!InMainMenu(world, *flow)) return;
            watch.phone.say("back in the main menu");
            watch.stage = Watch::Stage::Waiting;
            return;
    }
}

// Waiting is both the first and the last stage, so a spectator that never joined counts as settled
// at once; the joins check below is what catches it. Reasons tied to one phone are reported ahead
// of the general one about not coming back.
bool RoundSpectators::Finish(double frameSeconds, std::string& failure) {
    auto settled = [&] {
        for (auto& watch : watches)
            if (watch->phone.spectator && watch->stage != Watch::Stage::Waiting) return false;
        return true;
    };
    const bool back = sim.RunUntil(settled, 30, frameSeconds);
    for (auto& watch : watches) {
        if (!watch->phone.spectator) continue;
        if (!watch->failure.empty()) {
            failure = watch->failure;
            return false;
        }
        if (watch->joins == 0) {
            failure = watch->phone.name + " never joined a running round";
            return false;
        }
        if (watch->targetsSeen == 0) {
            failure = watch->phone.name + " watched nobody";
            return false;
        }
    }
    if (!back) {
        failure = "a spectator did not come back to the main menu after the round";
        return false;
    }
    return true;
}

}  // namespace hs
