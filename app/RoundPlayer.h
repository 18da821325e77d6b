#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Random.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "player/LocalCameraAim.h"

namespace hs {

class PlayerSpawner;

// A person at the controls of one phone during a round of the headless
// room: it walks with the keys, looks with the camera's yaw and, as a
// hunter, fires the shoot button at a hider it can see. Seeded, so a run
// replays. (The lobby's own play is ScriptedPlayer's.)
//
// A hider wanders: now and then it picks a heading and walks or stands.
// A hunter walks towards the nearest alive hider and fires when the line
// from its eyes to the hider is clear and the cooldown has passed.
class RoundPlayer final : public engine::Behaviour, public ILocalCameraAimSource {
public:
    std::uint64_t seed = 1;
    // Told each time it presses the shoot button, with the target's name.
    std::function<void(const std::string&)> onFire;

    LocalCameraAim GetLocalCameraAim() const override { return aim; }

protected:
    void Awake() override { random.InitState(static_cast<std::int32_t>(seed)); }
    void Update() override;
    void OnDisable() override { Release(); }

private:
    void Release();
    void Hunt(PlayerSpawner& me, Vector3 eye);
    void Wander();
    bool CanSee(Vector3 eye, PlayerSpawner& target) const;

    Random random{1};
    LocalCameraAim aim;
    double nextHeadingAt = 0;
    double nextShotAt = 0;
    bool walking = false;
};

}  // namespace hs
