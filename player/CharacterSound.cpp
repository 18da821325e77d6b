/*
 * Measures horizontal speed per frame and uses it to decide whether an animation step event makes
 * a sound. Update turns the change of position into currentMoveSpeed; a PlayFootstepSound event
 * must then pass the walking check and a minimum gap before the audio player is asked to play.
 */
#include "player/CharacterSound.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "player/CharacterAnimation.h"
#include "player/Network3DAudioPlayer.h"
#include "player/PosesHandler.h"
#include "player/ThirdPersonController.h"

namespace hs {

void CharacterSound::Awake() {
    if (const CharacterAnimation* animation = GetComponent<CharacterAnimation>())
        controller = animation->Controller();
    // The parent search is only a fallback for when the animation on this object supplies no
    // controller.
    if (!controller) controller = GetComponentInParent<ThirdPersonController>(true);
    posesHandler = GetComponentInParent<PosesHandler>(true);
}

void CharacterSound::Start() {
    // Sets the starting point, so the first Update does not measure the distance from the origin
    // as movement.
    lastPosition = transform()->position();
    lastPoseVersion = transform()->poseVersion();
}

// A body whose pose has not changed since the last frame stands where it
// stood: its speed is 0 without reading its world position.
void CharacterSound::Update() {
    const std::uint64_t version = transform()->poseVersion();
    if (version == lastPoseVersion) {
        SetMoveSpeedForFrame(0, engine::Time::deltaTime());
        return;
    }
    lastPoseVersion = version;
    const Vector3 now = transform()->position();
    const float dx = now.x - lastPosition.x;
    const float dz = now.z - lastPosition.z;
    // Height is left out, so falling adds no speed. Moving 0.03 m in x and 0.04 m in z over 0.02 s
    // is 0.05 m, or 2.5 m/s.
    SetMoveSpeedForFrame(std::sqrt(dx * dx + dz * dz), engine::Time::deltaTime());
    lastPosition = now;
}

// A frame without time (paused, or the first) keeps the last speed.
void CharacterSound::SetMoveSpeedForFrame(float metres, float deltaTime) {
    if (deltaTime > 0 && std::isfinite(metres)) currentMoveSpeed = metres / deltaTime;
}

bool CharacterSound::IsWalkingOrRunning() const {
    const ThirdPersonController* c = controller.Get();
    const PosesHandler* poses = posesHandler.Get();
    // Needs both real movement and stick input: a body pushed without input is silent, and so is
    // one held still by a wall. A missing poses handler counts as not posing.
    return c != nullptr && c->MovementState() == ThirdPersonController::State::Normal && !c->IsCrouching() &&
           !c->IsAirborne() && !(poses && poses->IsPosing()) && currentMoveSpeed >= minMoveSpeed && c->GetInputVector().sqrMagnitude() > 0;
}

float CharacterSound::GetCurrentStepInterval() const {
    return currentMoveSpeed >= runSpeedThreshold ? runStepInterval : walkStepInterval;
}

void CharacterSound::PlayFootstepSound() {
    if (!IsWalkingOrRunning()) return;
    const double now = engine::Time::time();
    // An early event is dropped, not queued. After a walking step at 10.0 with the default
    // interval, events before 10.45 make no sound, even if the character starts running meanwhile.
    if (now < nextFootstepTime) return;
    nextFootstepTime = now + GetCurrentStepInterval();
    const engine::Transform* point = footstepPoint ? footstepPoint.Get() : transform();
    if (Network3DAudioPlayer* audio = networkAudio.Get()) audio->Play3DAudio("Footstep", point->position(), footstepVolume);
}

bool CharacterSound::OnAnimationEvent(std::string_view functionName) {
    if (functionName != "PlayFootstepSound") return false;
    PlayFootstepSound();
    // The event counts as handled even when the step was silent.
    return true;
}

}  // namespace hs
