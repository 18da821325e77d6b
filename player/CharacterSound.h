#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animator.h"

namespace hs {

class Network3DAudioPlayer;
class PosesHandler;
class ThirdPersonController;

// Footsteps of a character set while it walks or runs, on the animation's
// step events; the owner's copy asks the host, which plays them for all.
class CharacterSound final : public engine::Behaviour, public media::IAnimationEventReceiver {
public:
    engine::Ref<Network3DAudioPlayer> networkAudio;
    // Where steps sound; this object when not set.
    engine::Ref<engine::Transform> footstepPoint;
    float walkStepInterval = 0.45f;
    float runStepInterval = 0.25f;
    float footstepVolume = 0.6f;
    float minMoveSpeed = 0.1f;
    float runSpeedThreshold = 3.5f;

    void PlayFootstepSound();
    bool IsWalkingOrRunning() const;
    float GetCurrentStepInterval() const;
    // Horizontal metres a second over the last frame.
    float CurrentMoveSpeed() const { return currentMoveSpeed; }
    // Sets the speed the last frame measured (tests, and a frame without time).
    void SetMoveSpeedForFrame(float metres, float deltaTime);

    bool OnAnimationEvent(std::string_view functionName) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<ThirdPersonController> controller;
    engine::Ref<PosesHandler> posesHandler;
    double nextFootstepTime = 0;
    Vector3 lastPosition;
    std::uint64_t lastPoseVersion = 0;
    float currentMoveSpeed = 0;
};

}  // namespace hs
