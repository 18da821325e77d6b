#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/HiderPlan.h"
#include "platform/core/Random.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "player/LocalCameraAim.h"

namespace hs {

class PlayerSpawner;
class TimerManager;

// How a scripted hider plays: it hides (to a spot in the hide phase, then
// still, running only from a hunter close in sight), or it wanders the
// whole round (every character walking: the heaviest round to simulate).
enum class HiderStyle { Hide, Wander };

// A person at the controls of one phone during a round of the headless
// room: it walks with the keys, looks with the camera's yaw and, as a
// hunter, fires the shoot button at a hider it can see. Seeded, so a run
// replays. (The lobby's own play is ScriptedPlayer's.)
//
// A hider plays its HiderPlan, or wanders: now and then it picks a heading
// and walks or stands. A hunter walks towards the nearest alive hider,
// stepping aside when blocked, and fires at the nearest one the line from
// its eyes reaches clear once the cooldown has passed.
class RoundPlayer final : public engine::Behaviour, public ILocalCameraAimSource {
public:
    std::uint64_t seed = 1;
    HiderStyle hiderStyle = HiderStyle::Hide;
    // Told what its player does that a watcher would see: "fires at Ben",
    // "hides at (3, 104)", "runs from Ben".
    std::function<void(const std::string&)> say;

    LocalCameraAim GetLocalCameraAim() const override { return aim; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override { Release(); }

private:
    void Release();
    void Hunt(PlayerSpawner& me, Vector3 eye);
    void Approach(Vector3 eye, PlayerSpawner& target, float distance, double now);
    void Fire(Vector3 eye, PlayerSpawner& target);
    void Wander();
    void Hide(PlayerSpawner& me, Vector3 eye);
    void NotePhase(double now);
    bool StandsOnMap(Vector3 eye) const;
    Vector3 ChooseSpot(Vector3 feet, Vector3 eye);
    PlayerSpawner* HunterInSight(PlayerSpawner& me, Vector3 eye) const;
    void Walk(bool walk);
    bool CanSee(Vector3 eye, PlayerSpawner& target) const;
    void Say(const std::string& line) const;

    Random random{1};
    HiderPlan plan{1};
    LocalCameraAim aim;
    double nextHeadingAt = 0;
    double nextShotAt = 0;
    double nextThreatCheckAt = 0;
    WalkProgress approach;
    double detourUntil = 0;
    float detourYaw = 0;
    engine::Ref<TimerManager> timers;
    int seenPhase = -1;
    bool searchPhase = false;
    bool spotDue = false;
    engine::Ref<PlayerSpawner> runningFrom;
};

}  // namespace hs
