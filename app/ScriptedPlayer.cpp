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
        // Pressed from a standstill, it times how long until it sees itself
        // move; let go while it sees itself walk, until it sees itself stop.
        timingLag = down && stillFor > 0.2f;
        timingStop = !down && stillFor == 0;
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
    stepUntil = -1;
    walked.clear();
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

// The longest of its last few timings: a person goes by the worst it has seen.
float ScriptedPlayer::Lag() const {
    const float longest = *std::max_element(std::begin(lagSamples), std::end(lagSamples));
    return longest >= kNoticeableLag ? longest : 0;
}

void ScriptedPlayer::NoteLag(float sample) {
    lagSamples[nextLagSample] = sample;
    nextLagSample = (nextLagSample + 1) % static_cast<int>(std::size(lagSamples));
}

void ScriptedPlayer::NoteWhatItSees(Vector3 at, float dt) {
    // Its first sight of itself is of a player standing where it appeared.
    stillFor = !seenYet ? 1 : FlatDistance(at, seenAt) < 0.001f ? stillFor + dt : 0;
    seenYet = true;
    seenAt = at;
    // Pressing against something, a character shakes but gets nowhere.
    if (FlatDistance(at, progressFrom) > 0.2f) {
        progressFrom = at;
        progressAt = sinceStart;
    }
    // A picture that skips a state stands still a frame: only a while
    // standing is a stop.
    constexpr float kStopped = 0.25f;
    if (timingStop && stillFor >= kStopped) {
        timingStop = false;
        NoteLag(sinceStart - kStopped - pressedAt);
    }
    if (!timingLag || FlatDistance(at, pressedFrom) < 0.05f) return;
    timingLag = false;
    NoteLag(sinceStart - pressedAt);
}

// Walking by a picture that lags, a person reckons where it is by now: the
// picture plus what it walked since the picture was taken. It steers and
// stops by that reckoning, and takes itself to be there once the picture,
// at rest, agrees; when it does not, the reckoning is the picture again and
// it walks the rest.
bool ScriptedPlayer::ApproachUnderLag(Vector3 point, float within) {
    if (stepUntil >= 0) {
        // Stepping aside, then waiting until its phone shows where that took it.
        if (sinceStart < stepUntil) return false;
        Hold(sideKey, false);
        if (sinceStart - stepUntil < Lag() || stillFor < 0.15f) return false;
        stepUntil = -1;
        walked.clear();
    }
    // Walking on and off for a lag and more, its phone shows it getting
    // nowhere short of the point: something is in the way. It hops (a step,
    // a foot), and next time steps aside, to either side, before it tries again.
    const bool walking = held[static_cast<int>(KeyCode::W)] || !walked.empty();
    if (walking && sinceStart - progressAt > Lag() + 1.5f && FlatDistance(point, seenAt) > within) {
        walked.clear();
        progressAt = sinceStart;
        if (++blockedTimes % 2 == 1) {
            Tap(KeyCode::Space);
            return false;
        }
        Hold(KeyCode::W, false);
        sideKey = Random(0, 1) < 0.5f ? KeyCode::A : KeyCode::D;
        Hold(sideKey, true);
        stepUntil = sinceStart + 0.8f;
        return false;
    }
    const Vector3 reckoned = Reckoned();
    if (FlatDistance(point, reckoned) <= within) {
        Hold(KeyCode::W, false);
        return FlatDistance(point, seenAt) <= within && stillFor >= 0.15f;
    }
    yawTarget = std::atan2(point.x - reckoned.x, point.z - reckoned.z) * kDegrees;
    Hold(KeyCode::W, std::abs(Mathf::DeltaAngle(yaw, yawTarget)) < 20);
    return false;
}

Vector3 ScriptedPlayer::Reckoned() const {
    Vector3 at = seenAt;
    for (const auto& [when, step] : walked)
        if (when > sinceStart - Lag()) at = at + step;
    return at;
}

void ScriptedPlayer::NoteWalked(float dt) {
    while (!walked.empty() && walked.front().first <= sinceStart - Lag()) walked.pop_front();
    if (!held[static_cast<int>(KeyCode::W)] || Lag() == 0) return;
    const ThirdPersonController* controller = Controller();
    const float speed = controller ? controller->forwardSpeed : 0;
    const float radians = yaw / kDegrees;
    walked.emplace_back(sinceStart, Vector3{std::sin(radians), 0, std::cos(radians)} * (speed * dt));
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
        wallSettled = false;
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
    NoteWalked(dt);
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
            // It stops first, to see where it is and, setting off, how late
            // its phone shows it.
            if (!wallSettled) {
                Hold(KeyCode::W, false);
                wallSettled = stillFor > 0.3f;
                if (wallSettled) left = 8 + 10 * std::max(Lag(), 1.0f);
                break;
            }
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
