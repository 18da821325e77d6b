#include "app/ScriptedPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Mathf.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/InputManager.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"

namespace hs {

using engine::KeyCode;

namespace {
constexpr float kTurnSpeed = 240;  // degrees a second: a thumb dragging the view
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// A delay a person does not notice: below it the player acts as it always
// did, so a run on a good network plays the same.
constexpr float kNoticeableLag = 0.15f;

float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

ScriptedPlayer* ScriptedPlayer::AddTo(engine::World& world, const Settings& settings) {
    engine::WorldScope scope(world);
    engine::GameObject* object = world.CreateGameObject("ScriptedPlayer");
    world.DontDestroyOnLoad(object);
    auto* player = object->AddComponent<ScriptedPlayer>();
    player->settings = settings;
    player->random.seed(settings.seed);
    return player;
}

LocalCameraAim ScriptedPlayer::GetLocalCameraAim() const {
    LocalCameraAim aim;
    aim.yaw = yaw;
    aim.pitch = pitch;
    return aim;
}

PlayerSpawner* ScriptedPlayer::LocalPlayer() {
    for (const auto& ref : PlayerSpawner::ActiveSpawners())
        if (ref && ref->IsNetworkObjectValid() && ref->HasInputAuthority()) return ref.Get();
    return nullptr;
}

ThirdPersonController* ScriptedPlayer::Controller() {
    PlayerSpawner* me = LocalPlayer();
    return me ? me->GetController(me->GetEnsemble()) : nullptr;
}

bool ScriptedPlayer::IsClinging() {
    ThirdPersonController* controller = Controller();
    CharacterMovementStateHandler* handler = controller ? controller->MovementStateHandler() : nullptr;
    return handler && handler->CurrentState() == CharacterMovementStateHandler::State::Attached;
}

float ScriptedPlayer::Random(float from, float to) {
    return std::uniform_real_distribution<float>(from, to)(random);
}

void ScriptedPlayer::Hold(KeyCode key, bool down) {
    bool& is = held[static_cast<int>(key)];
    if (is == down) return;
    is = down;
    if (key == KeyCode::W) {
        // Pressed from a standstill, it times how long until it sees itself move.
        timingLag = down && stillFor > 0.2f;
        pressedAt = sinceStart;
        pressedFrom = seenAt;
    }
    if (down) world().input().PressKey(key);
    else world().input().ReleaseKey(key);
}

// Down and up before the next frame, which shows it as one press.
void ScriptedPlayer::Tap(KeyCode key) {
    world().input().PressKey(key);
    world().input().ReleaseKey(key);
    held[static_cast<int>(key)] = false;
}

void ScriptedPlayer::ReleaseAll() {
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) Hold(static_cast<KeyCode>(k), false);
}

void ScriptedPlayer::Begin(Step next, float seconds, std::string what) {
    step = next;
    left = seconds;
    stepUntil = settleFrom = -1;
    doing = std::move(what);
}

bool ScriptedPlayer::WalkToward(Vector3 point, float within) {
    if (Lag() > 0 && step >= Step::ToWallApproach) return ApproachUnderLag(point, within);
    PlayerSpawner* me = LocalPlayer();
    if (me == nullptr) return true;
    const Vector3 at = me->transform()->position();
    const float dx = point.x - at.x, dz = point.z - at.z;
    if (dx * dx + dz * dz <= within * within) {
        Hold(KeyCode::W, false);
        return true;
    }
    yawTarget = std::atan2(dx, dz) * kDegrees;
    // Walks once it roughly faces the way, as a person turns, then goes;
    // stuck against something (a step, another player), it jumps.
    const bool walking = std::abs(Mathf::DeltaAngle(yaw, yawTarget)) < 45;
    Hold(KeyCode::W, walking);
    stuckFor = walking && Vector3::Distance(at, lastAt) < 0.02f ? stuckFor + engine::Time::deltaTime() : 0;
    lastAt = at;
    if (stuckFor > 0.3f + Lag()) {
        Tap(KeyCode::Space);
        stuckFor = 0;
    }
    return false;
}

float ScriptedPlayer::Lag() const { return seenLag >= kNoticeableLag ? seenLag : 0; }

void ScriptedPlayer::NoteWhatItSees(Vector3 at, float dt) {
    // Its first sight of itself is of a player standing where it appeared.
    stillFor = !seenYet ? 1 : FlatDistance(at, seenAt) < 0.001f ? stillFor + dt : 0;
    seenYet = true;
    seenAt = at;
    if (!timingLag || FlatDistance(at, pressedFrom) < 0.05f) return;
    timingLag = false;
    const float sample = sinceStart - pressedAt;
    seenLag = seenLag == 0 ? sample : 0.7f * seenLag + 0.3f * sample;
}

// Walking by a picture that lags, a person overshoots: it walks a stretch
// as long as its walking speed makes the distance, waits until its phone
// shows it standing, and judges again from there.
bool ScriptedPlayer::ApproachUnderLag(Vector3 point, float within) {
    if (settleFrom >= 0) {
        Hold(KeyCode::W, false);
        if (sinceStart - settleFrom < Lag() || stillFor < 0.15f) return false;
        settleFrom = -1;
        stepBlocked = FlatDistance(seenAt, stepFrom) < 0.1f;
    }
    if (stepUntil >= 0) {
        // Steers on the way, by the picture, which lags but points the same way.
        if (held[static_cast<int>(KeyCode::W)])
            yawTarget = std::atan2(point.x - seenAt.x, point.z - seenAt.z) * kDegrees;
        // Walking a lag and more, its phone still shows it standing: blocked.
        const bool blocked = held[static_cast<int>(KeyCode::W)] && sinceStart - pressedAt > Lag() + 0.3f &&
                             stillFor > 0.3f;
        if (sinceStart < stepUntil && !blocked && std::abs(Mathf::DeltaAngle(yaw, yawTarget)) < 45) return false;
        stepUntil = -1;
        if (blocked) stepFrom = seenAt;
        Hold(KeyCode::W, false);
        Hold(KeyCode::D, false);
        settleFrom = sinceStart;
        return false;
    }
    const float distance = FlatDistance(point, seenAt);
    if (distance <= within) return true;
    yawTarget = std::atan2(point.x - seenAt.x, point.z - seenAt.z) * kDegrees;
    if (std::abs(Mathf::DeltaAngle(yaw, yawTarget)) > 5) return false;
    const ThirdPersonController* controller = Controller();
    const float speed = controller && controller->forwardSpeed > 0 ? controller->forwardSpeed : 1;
    stepFrom = seenAt;
    if (stepBlocked) {
        // The last stretch got it nowhere: something is in the way, so it
        // steps aside before it tries again.
        stepBlocked = false;
        stepUntil = sinceStart + 0.8f;
        Hold(KeyCode::D, true);
        return false;
    }
    stepUntil = sinceStart + distance / speed;
    Hold(KeyCode::W, true);
    return false;
}

void ScriptedPlayer::ChooseNext() {
    ReleaseAll();
    PlayerSpawner* me = LocalPlayer();
    const bool hider = me && me->GetEnsemble() == PlayerEnsemble::Hider;
    if (clingDue || (hider && sinceStart > settings.firstClingAfter && Random(0, 1) < 0.2f)) {
        clingDue = false;
        // Up from a crouch first: crouched, the way is twice as long.
        if (InputManager* input = InputManager::Instance(); input && input->IsCrouching()) Tap(KeyCode::C);
        Begin(Step::ToWallApproach, 8 + 10 * Lag(), "going to the wall");
        return;
    }
    const float roll = Random(0, 1);
    const float angle = Random(0, 2 * std::numbers::pi_v<float>);
    const float reach = Random(1, settings.roamRadius);
    target = Vector3{reach * std::sin(angle), 0, reach * std::cos(angle)};
    if (roll < 0.35f) {
        Begin(Step::Walk, 3, "walking");
    } else if (roll < 0.5f) {
        yawTarget = yaw + Random(-150, 150);
        pitch = Random(-20, 30);
        Begin(Step::Turn, 0.6f, "looking around");
    } else if (roll < 0.7f) {
        Hold(KeyCode::W, true);
        Tap(KeyCode::LeftShift);
        Begin(Step::Sprint, 2, "sprinting");
    } else if (roll < 0.85f) {
        Tap(KeyCode::C);
        Begin(Step::Crouch, 1.5f, "crouching");
    } else {
        Tap(KeyCode::Space);
        Begin(Step::Jump, 0.9f, "jumping");
    }
}

void ScriptedPlayer::OnDestroy() { ReleaseAll(); }

void ScriptedPlayer::Update() {
    const float dt = engine::Time::deltaTime();
    sinceStart += dt;
    if (InputManager* input = InputManager::Instance()) input->SetCameraAimSource(this);
    yaw = Mathf::MoveTowardsAngle(yaw, yawTarget, kTurnSpeed * dt);

    PlayerSpawner* me = LocalPlayer();
    if (me) NoteWhatItSees(me->transform()->position(), dt);
    if (me == nullptr || me->NetworkedLifeState() != PlayerLifeState::Alive) {
        ReleaseAll();
        step = Step::Choose;
        doing = "waiting";
        return;
    }
    // A hider's first visit to the wall comes when due, whatever it does.
    if (clings == 0 && !clingDue && sinceStart > settings.firstClingAfter && step < Step::ToWallApproach &&
        me->GetEnsemble() == PlayerEnsemble::Hider) {
        clingDue = true;
        step = Step::Choose;
    }
    left -= dt;
    // On the way to the wall it finds itself clinging to something else:
    // it lets go and goes on.
    if (Lag() > 0 && (step == Step::ToWallApproach || step == Step::ToWallSpot) && IsClinging() &&
        stillFor > Lag()) {
        ReleaseAll();
        Tap(KeyCode::LeftShift);
        stillFor = 0;
    }
    switch (step) {
        case Step::Choose:
            ChooseNext();
            break;
        case Step::Walk:
            if (WalkToward(target, 0.5f) || left <= 0) step = Step::Choose;
            break;
        case Step::Sprint:
            if (WalkToward(target, 0.5f) || left <= 0) step = Step::Choose;
            Hold(KeyCode::W, true);
            break;
        case Step::Crouch:
            WalkToward(target, 0.5f);
            if (left <= 0) {
                Hold(KeyCode::W, false);
                Tap(KeyCode::C);
                step = Step::Choose;
            }
            break;
        case Step::Turn:
        case Step::Jump:
            if (left <= 0) step = Step::Choose;
            break;
        case Step::ToWallApproach:
            if (WalkToward(settings.clingApproach, 0.4f)) Begin(Step::ToWallSpot, 5 + 10 * Lag(), "going to the wall");
            else if (left <= 0) step = Step::Choose;
            break;
        case Step::ToWallSpot:
            if (WalkToward(settings.clingSpot, 0.2f)) {
                yawTarget = settings.clingYaw;
                Begin(Step::FaceWall, 0.8f + Lag(), "facing the wall");
            } else if (left <= 0) {
                step = Step::Choose;
            }
            break;
        case Step::FaceWall:
            // Turned, it walks up against the wall, then jumps and holds
            // the button to cling.
            Hold(KeyCode::W, std::abs(Mathf::DeltaAngle(yaw, yawTarget)) < 10);
            if (left <= 0) {
                Hold(KeyCode::Space, true);
                leapsLeft = 3;
                Begin(Step::Leap, 1.2f + 2 * Lag(), "leaping at the wall");
            }
            break;
        case Step::Leap:
            if (IsClinging()) {
                ++clings;
                Hold(KeyCode::W, false);
                Begin(Step::Climb, 0.6f, "climbing");  // Space still held: climb up
            } else if (Lag() > 0 && !held[static_cast<int>(KeyCode::Space)]) {
                Hold(KeyCode::Space, true);
                Begin(Step::Leap, 1.2f + 2 * Lag(), "leaping at the wall");
            } else if (Lag() > 0 && leapsLeft > 0 && left < 1.2f + Lag() - 0.4f && Controller() &&
                       !Controller()->IsAirborne()) {
                // Its phone still shows it on the ground: the jump never
                // came through, so it lets go of the button and jumps again.
                --leapsLeft;
                Hold(KeyCode::Space, false);
            } else if (left <= 0) {
                step = Step::Choose;
            }
            break;
        case Step::Climb:
            if (left <= 0 || !IsClinging()) {
                Hold(KeyCode::Space, false);
                Hold(Random(0, 1) < 0.5f ? KeyCode::A : KeyCode::D, true);
                Begin(Step::Slide, 0.7f, "sliding along the wall");
            }
            break;
        case Step::Slide:
            if (left <= 0 || !IsClinging()) {
                ReleaseAll();
                Tap(KeyCode::LeftShift);  // let go
                leapsLeft = 2;
                Begin(Step::LetGo, 1, "letting go");
            }
            break;
        case Step::LetGo:
            // Still on the wall once its press had time to show: press again.
            if (Lag() > 0 && leapsLeft > 0 && left < 1 - Lag() - 0.2f && IsClinging()) {
                --leapsLeft;
                Tap(KeyCode::LeftShift);
                left = 1;
            }
            if (left <= 0) step = Step::Choose;
            break;
    }
}

}  // namespace hs
