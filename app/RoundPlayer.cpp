#include "app/RoundPlayer.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/InputManager.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

constexpr float kEyeHeight = 0.9f;
constexpr float kShotRange = 40;
constexpr double kShotInterval = 0.6;

float YawTowards(Vector3 from, Vector3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * 180.0f / std::numbers::pi_v<float>;
}

PlayerSpawner* LocalPlayer() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    net::NetworkObject* mine = flow ? flow->MyPlayer() : nullptr;
    return mine ? mine->GetComponentInChildren<PlayerSpawner>(true) : nullptr;
}

Vector3 PositionOf(const PlayerSpawner& p) {
    if (ThirdPersonController* c = p.CurrentController()) return c->transform()->position();
    return p.transform()->position();
}

}  // namespace

void RoundPlayer::Release() {
    engine::InputState& in = world().input();
    in.ReleaseKey(engine::KeyCode::W);
    walking = false;
}

void RoundPlayer::Update() {
    InputManager* input = InputManager::Instance();
    PlayerSpawner* me = LocalPlayer();
    if (input == nullptr || me == nullptr || !me->IsNetworkObjectValid()) return;
    input->SetCameraAimSource(this);
    if (me->NetworkedLifeState() != PlayerLifeState::Alive || me->IsMovementLocked()) {
        Release();
        return;
    }
    const Vector3 eye = PositionOf(*me) + Vector3(0, kEyeHeight, 0);
    aim.hasAimRay = false;
    if (me->NetworkedPlayerState() == PlayerEnsemble::Hunter) Hunt(*me, eye);
    else Wander();
}

void RoundPlayer::Wander() {
    const double now = world().time().time;
    if (now < nextHeadingAt) return;
    nextHeadingAt = now + random.Range(1.5f, 4.0f);
    aim.yaw = random.Range(-180.0f, 180.0f);
    walking = random.value() < 0.6f;
    engine::InputState& in = world().input();
    if (walking) in.PressKey(engine::KeyCode::W);
    else in.ReleaseKey(engine::KeyCode::W);
}

void RoundPlayer::Hunt(PlayerSpawner& me, Vector3 eye) {
    PlayerSpawner* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        if (p == nullptr || p == &me || !p->IsNetworkObjectValid() || p->IsPendingCaught() ||
            p->NetworkedLifeState() != PlayerLifeState::Alive || p->NetworkedPlayerState() != PlayerEnsemble::Hider)
            continue;
        const float d = (PositionOf(*p) - eye).sqrMagnitude();
        if (d < best) {
            best = d;
            target = p;
        }
    }
    engine::InputState& in = world().input();
    if (target == nullptr) {
        Wander();
        return;
    }
    const Vector3 chest = PositionOf(*target) + Vector3(0, kEyeHeight, 0);
    aim.yaw = YawTowards(eye, chest);
    // Close in, but not onto the hider.
    if (std::sqrt(best) > 2.5f) in.PressKey(engine::KeyCode::W);
    else in.ReleaseKey(engine::KeyCode::W);
    const double now = world().time().time;
    if (now < nextShotAt || std::sqrt(best) > kShotRange || !CanSee(eye, *target)) return;
    nextShotAt = now + kShotInterval;
    // A hand that is not perfectly steady.
    const Vector3 wobble(random.Range(-0.02f, 0.02f), random.Range(-0.02f, 0.02f), 0);
    aim.hasAimRay = true;
    aim.aimRayOrigin = eye;
    aim.aimRayDirection = ((chest - eye).normalized() + wobble).normalized();
    if (InputManager* input = InputManager::Instance()) input->Shoot();
    if (onFire) onFire(target->PlayerName());
}

bool RoundPlayer::CanSee(Vector3 eye, PlayerSpawner& target) const {
    const Vector3 to = PositionOf(target) + Vector3(0, kEyeHeight, 0) - eye;
    physics::RaycastHit hit;
    if (!physics::Physics::Raycast(eye, to.normalized(), hit, to.magnitude() + 1.0f, physics::Physics::AllLayers,
                                   physics::QueryTriggerInteraction::Ignore))
        return false;
    return hit.collider && hit.collider->gameObject()->GetComponentInParent<PlayerSpawner>(true) == &target;
}

}  // namespace hs
