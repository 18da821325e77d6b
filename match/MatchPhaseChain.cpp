/*
 * Links the match phases by hanging listeners on the timers' start and finish events: a finished
 * phase moves players and starts the next timer, and the last ones hand over to the result
 * manager. Wire adds listeners without looking for earlier ones, so a second call on the same
 * timers would run the steps twice.
 */
#include "match/MatchPhaseChain.h"

#include <functional>
#include <string>

#include "match/GameResultManager.h"
#include "match/MapPlayerMover.h"
#include "match/TimerManager.h"
#include "platform/engine/Ref.h"

namespace hs {

void MatchPhaseChain::Wire(TimerManager& timers, MapPlayerMover& mover, GameResultManager& result) {
    engine::Ref<TimerManager> t(timers);
    engine::Ref<MapPlayerMover> m(mover);
    engine::Ref<GameResultManager> r(result);
    // The authority test runs when the event fires, not while wiring, so a peer that becomes host
    // later takes over the steps. It also lets the steps use t without a null test of their own.
    auto onHost = [t](std::function<void()> step) {
        return [t, step = std::move(step)] {
            if (t && t->IsSpawned() && t->HasStateAuthority()) step();
        };
    };
    auto timer = [&](const char* id) -> TimerManager::TimerData* {
        const int index = timers.GetTimerIndexById(id);
        return index >= 0 ? &timers.timers[static_cast<std::size_t>(index)] : nullptr;
    };
    if (auto* selecting = timer(SelectingHunters))
        selecting->onTimerFinished.AddPersistentListener(onHost([t, m] {
            if (m) m->MoveSelectedPlayersToTheMap();
            t->StartTimerById(HuntersAreComming);
        }));
    if (auto* coming = timer(HuntersAreComming))
        coming->onTimerFinished.AddPersistentListener(onHost([t, m] {
            if (m) m->MoveTheRestOfPlayers();
            t->StartTimerById(GameplaySearch);
        }));
    if (auto* search = timer(GameplaySearch)) {
        // Hung on the timer's start, so monitoring begins whichever caller starts the search
        // timer.
        search->onTimerStart.AddPersistentListener(onHost([r] {
            if (r) r->StartMonitoringRound();
        }));
        search->onTimerFinished.AddPersistentListener(onHost([r] {
            if (r) r->HandleSearchTimerFinished();
        }));
    }
    if (auto* reveal = timer(RevealOtherHiders))
        reveal->onTimerFinished.AddPersistentListener(onHost([r] {
            if (r) r->HandleSearchTimerFinished();
        }));
}

}  // namespace hs
