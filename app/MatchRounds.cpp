/*
 * Plays whole rounds from the host's settings panel and judges them by what each phone's own world
 * shows. The constructor gives every world a RoundPlayer and a Watch; from then on event listeners
 * and a hook after each world's frame fill the Watch while the sim steps. PlayRound notes the
 * Watch's state, starts the round through StartRound, steps until every phone has returned to the
 * lobby, then reads winner and flight back. The first phone has to be the host's, as StartRound
 * works its panel there.
 */
#include "app/MatchRounds.h"

#include <algorithm>
#include <cmath>

#include "app/MapMoveFlight.h"
#include "app/RoundPlayer.h"
#include "app/SettingsPanelPlay.h"
#include "app/ShotSightings.h"
#include "match/GameResultManager.h"
#include "match/GameplayManager.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/RoomGuardHandler.h"
#include "match/TimerManager.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Format.h"
#include "platform/engine/GameObject.h"
#include "player/PlayerSpawner.h"
#include "scenes/MapTemplates.h"

namespace hs {

// What one phone has seen so far.
struct MatchRounds::Watch {
    Phone phone;
    engine::Ref<RoundPlayer> player;
    // Stays false until the scene's managers have been found, and Observe tries again each frame
    // until then.
    bool attached = false;
    // The map last seen; -1 stands for none.
    int visibleMap = -1;
    struct Seen {
        PlayerEnsemble role = PlayerEnsemble::Hider;
        PlayerLifeState life = PlayerLifeState::Alive;
        bool pending = false;
    };
    std::map<const PlayerSpawner*, Seen> players;
    // Set by the result listener and put back to None as each round begins.
    GameplayRoundResult winner = GameplayRoundResult::None;
    // Only counts up; PlayRound compares it with the number it noted before the start.
    int lobbyReturns = 0;
    MapMoveFlightView flight;
};

namespace {

template <class F>
auto In(engine::World& world, F&& f) {
    // The scope covers the whole call of `f`, so lookups in it that name no world find this one's
    // objects.
    engine::WorldScope scope(world);
    return f();
}

}  // namespace

MatchRounds::MatchRounds(engine::testing::Sim& s, std::vector<Phone> phones, Settings st) : sim(s), settings(st) {
    std::uint64_t index = 0;
    for (Phone& phone : phones) {
        auto watch = std::make_unique<Watch>();
        watch->phone = std::move(phone);
        // The Watch lives on the heap, so this address, which the listeners keep, stays the same
        // when `watches` grows.
        Watch* raw = watch.get();
        In(*raw->phone.world, [&] {
            engine::GameObject* object = raw->phone.world->CreateGameObject("RoundPlayer");
            // Keeps the player through scene loads, which would otherwise destroy it with the
            // scene.
            raw->phone.world->DontDestroyOnLoad(object);
            // Kept inactive while the component is added, so that it does not wake before its
            // seed, style and voice are set.
            object->SetActive(false);
            auto* player = object->AddComponent<RoundPlayer>();
            // Gives each phone its own seed: settings seed 7 makes 7001 for the first phone and
            // 7002 for the second.
            player->seed = settings.seed * 1000 + (++index);
            player->hiderStyle = settings.hiderStyle;
            player->say = raw->phone.say;
            object->SetActive(true);
            raw->player = player;
            AttachWatchers(*raw);
            return 0;
        });
        watches.push_back(std::move(watch));
    }
    hook = sim.AddAfterWorldFrameHook([this](engine::World& world) {
        // The hook runs for every world in the sim, so only the Watch belonging to the one just
        // stepped is updated.
        for (auto& watch : watches)
            if (watch->phone.world == &world) Observe(*watch);
    });
}

MatchRounds::~MatchRounds() {
    // Goes first, so that no frame can call Observe on this object once the players are being
    // taken down.
    sim.RemoveHook(hook);
    for (auto& watch : watches)
        In(*watch->phone.world, [&] {
            if (watch->player) engine::Destroy(watch->player->gameObject());
            return 0;
        });
}

void MatchRounds::AttachWatchers(Watch& watch) {
    engine::World& world = *watch.phone.world;
    auto* timers = world.FindObjectOfType<TimerManager>(true);
    auto* result = world.FindObjectOfType<GameResultManager>(true);
    auto* gameplay = world.FindObjectOfType<GameplayManager>(true);
    // All or nothing: leaving before any listener is added means that a later try cannot add one
    // twice.
    if (!timers || !result || !gameplay) return;
    watch.attached = true;
    Watch* w = &watch;
    engine::Ref<TimerManager> t(timers);
    for (std::size_t i = 0; i < timers->timers.size(); ++i) {
        const std::string id = timers->timers[i].timerId;
        const int index = static_cast<int>(i);
        timers->timers[i].onTimerStart.AddListener([w, t, id, index] {
            // The timer's length is read when the phase starts, not when the listener is added, so
            // a length chosen at the panel in between is the one said.
            w->phone.say(Format("phase {0} ({1:F0} s)", id, t ? t->GetTimerDuration(index) : 0.0f));
        });
    }
    result->onRoundResult.AddListener([w](GameplayRoundResult r) {
        w->winner = r;
        w->phone.say(r == GameplayRoundResult::HuntersWin ? "winner: the hunters" : "winner: the hiders");
    });
    engine::Ref<RoomGuardHandler> prompt(world.FindObjectOfType<RoomGuardHandler>(true));
    gameplay->OnReturnToLobby.AddListener([w, prompt] {
        ++w->lobbyReturns;
        w->phone.say("back in the lobby");
        // The question is read out only if its panel is already open at the moment of the return.
        if (prompt && prompt->roomGuardUI && prompt->roomGuardUI->activeSelf())
            if (ui::Label* question = prompt->ResolvePromptText()) w->phone.say("asked: " + question->text());
    });
    if (w->phone.host)
        gameplay->OnHunterShotResolved.AddListener([w](GameplayManager::ShotRecord shot) {
            std::string shooter = "?", hit;
            for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
                if (!ref) continue;
                if (ref->InputAuthority() == shot.shooter) shooter = ref->PlayerName();
                // `hit` stays empty when the shot met nobody, and the line below then says
                // "missed".
                if (!shot.hit.IsNone() && ref->InputAuthority() == shot.hit) hit = ref->PlayerName();
            }
            w->phone.say("shot by " + shooter + ": " +
                         (hit.empty() ? std::string("missed")
                                      : "hit " + hit + (shot.caughtStarted ? ", caught" : ", already caught")));
        });
}

void MatchRounds::Observe(Watch& watch) {
    engine::World& world = *watch.phone.world;
    if (!watch.attached) AttachWatchers(watch);
    watch.flight.Observe(world, watch.phone.say);
    if (MapsManager* maps = MapsManager::Instance()) {
        const int visible = maps->CurrentVisibleMapIndex();
        // A hidden map is stored but not announced, so going from map 2 to -1 and back to 2 says
        // the map twice. An index past the known names is said as a number.
        if (visible != watch.visibleMap) {
            watch.visibleMap = visible;
            const auto& names = MapTemplates::Of(world);
            if (visible >= 0)
                watch.phone.say("map: " + (visible < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(visible)].name
                                                                                   : std::to_string(visible)));
        }
    }
    // Updated in place: this runs after every frame of every phone.
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        if (p == nullptr || !p->IsNetworkObjectValid()) continue;
        const Watch::Seen seen{p->NetworkedPlayerState(), p->NetworkedLifeState(), p->IsPendingCaught()};
        // A player seen for the first time is stored without comparison, so somebody who is
        // already a hunter is not announced as becoming one.
        auto [it, added] = watch.players.try_emplace(p, seen);
        Watch::Seen& before = it->second;
        // Once per entry in the map, since this runs every frame.
        if (added) ShotSightings::Watch(*p, watch.phone.say);
        if (!added) {
            if (seen.role == PlayerEnsemble::Hunter && before.role != PlayerEnsemble::Hunter)
                watch.phone.say("sees " + p->PlayerName() + " become a hunter");
            if (seen.pending && !before.pending) watch.phone.say("sees " + p->PlayerName() + " caught");
            if (seen.life == PlayerLifeState::Spectator && before.life != PlayerLifeState::Spectator)
                watch.phone.say("sees " + p->PlayerName() + " out of the round, watching");
            // Has to follow the comparisons, which need the previous frame's values.
            before = seen;
        }
    }
    // Comparing sizes spares the search in ordinary frames. Entries of players who left must go
    // because the key is an address: a new player created at the same one would be compared with
    // the old one's state.
    if (watch.players.size() > PlayerSpawner::ActiveSpawners().size())
        std::erase_if(watch.players, [](const auto& entry) {
            const auto& active = PlayerSpawner::ActiveSpawners();
            return std::none_of(active.begin(), active.end(), [&](const auto& r) { return r.Get() == entry.first; });
        });
}

// The host sets the round up at its settings panel; once the board has
// reached everyone each phone reads it out, then the host presses start.
bool MatchRounds::StartRound(int round, std::string& failure) {
    Watch& host = *watches.front();
    engine::World& world = *host.phone.world;
    auto choice = SettingsPanelPlay::ForRound(world, round, static_cast<int>(watches.size()));
    choice.hunterWaitMinutes = settings.hunterWaitMinutes;
    choice.searchMinutes = settings.searchMinutes;
    // Kept for PlayRound's time limit; half a minute becomes 30 seconds.
    waitSeconds = choice.hunterWaitMinutes * 60;
    searchSeconds = choice.searchMinutes * 60;
    // SetUp is called again after each step until it succeeds, for at most five seconds.
    if (!sim.RunUntil([&] { return In(world, [&] { return SettingsPanelPlay::SetUp(world, choice, host.phone.say, failure); }); },
                      5, settings.frameSeconds))
        return false;
    // Earlier tries may have left a reason behind although the last one succeeded.
    failure.clear();
    // The condition is never met, so this simply runs half a second for the board to reach the
    // other phones.
    sim.RunUntil([] { return false; }, 0.5, settings.frameSeconds);
    for (auto& watch : watches) watch->phone.say("board: " + SettingsPanelPlay::BoardAsShown(*watch->phone.world));
    return SettingsPanelPlay::PressStart(world, host.phone.say, failure);
}

bool MatchRounds::PlayRound(int round, std::string& failure) {
    for (auto& watch : watches) {
        // Cleared before the start, so that the last round's winner cannot pass for this one's.
        watch->winner = GameplayRoundResult::None;
        watch->phone.say(Format("round {0} of {1}", round, settings.rounds));
    }
    std::vector<int> returnsBefore;
    // Noted before the start, so that a return counts however early it comes.
    for (auto& watch : watches) returnsBefore.push_back(watch->lobbyReturns);
    const double started = sim.clock().NowSeconds();
    if (!StartRound(round, failure)) {
        failure = Format("round {0} could not start: {1}", round, failure);
        return false;
    }
    // Selection, the hunters' wait, the search, the reveal and the return.
    const double limit = 30 + waitSeconds + searchSeconds + 30;
    auto allBack = [&] {
        // Every phone must have returned at least once more than before; one that lags keeps the
        // round going.
        for (std::size_t i = 0; i < watches.size(); ++i)
            if (watches[i]->lobbyReturns <= returnsBefore[i]) return false;
        return true;
    };
    // Gives up at the limit: a wait of 30 s and a search of 120 s allow 30 + 30 + 120 + 30 = 210
    // s.
    const bool back = sim.RunUntil(allBack, limit, settings.frameSeconds);
    // Includes the time spent at the settings panel, and counts a round that fails below as well.
    roundSeconds += sim.clock().NowSeconds() - started;
    for (auto& watch : watches) {
        // Tested before `back`, so a round that ran out of time with no result is reported as
        // lacking a winner, the earlier cause.
        if (watch->winner == GameplayRoundResult::None) {
            failure = Format("round {0} ended without a winner on {1}'s phone", round, watch->phone.name);
            return false;
        }
    }
    if (!back) {
        failure = Format("round {0} did not bring every phone back to the lobby", round);
        return false;
    }
    for (auto& watch : watches) {
        std::string why;
        // Settled reads the phone's live objects, hence the call inside its world.
        if (!In(*watch->phone.world, [&] { return watch->flight.Settled(*watch->phone.world, why); })) {
            failure = Format("after round {0} {1}'s phone {2}", round, watch->phone.name, why);
            return false;
        }
    }
    // Reached only when every check has passed, so failed rounds are not counted.
    ++roundsPlayed;
    return true;
}

bool MatchRounds::Play(std::string& failure) {
    // Rounds count from 1, and the first failure ends the play with its reason in `failure`.
    for (int round = 1; round <= settings.rounds; ++round)
        if (!PlayRound(round, failure)) return false;
    return true;
}

}  // namespace hs
