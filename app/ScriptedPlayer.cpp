#include "app/ScriptedPlayer.h"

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

bool ScriptedPlayer::IsClinging() const {
    PlayerSpawner* me = LocalPlayer();
    ThirdPersonController* controller = me ? me->GetController(me->GetEnsemble()) : nullptr;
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
    doing = std::move(what);
}

bool ScriptedPlayer::WalkToward(Vector3 point, float within) {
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
    if (stuckFor > 0.3f) {
        Tap(KeyCode::Space);
        stuckFor = 0;
    }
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
        Begin(Step::ToWallApproach, 8, "going to the wall");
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
            if (WalkToward(settings.clingApproach, 0.4f)) Begin(Step::ToWallSpot, 5, "going to the wall");
            else if (left <= 0) step = Step::Choose;
            break;
        case Step::ToWallSpot:
            if (WalkToward(settings.clingSpot, 0.2f)) {
                yawTarget = settings.clingYaw;
                Begin(Step::FaceWall, 0.8f, "facing the wall");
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
                Begin(Step::Leap, 1.2f, "leaping at the wall");
            }
            break;
        case Step::Leap:
            if (IsClinging()) {
                ++clings;
                Hold(KeyCode::W, false);
                Begin(Step::Climb, 0.6f, "climbing");  // Space still held: climb up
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
                Begin(Step::LetGo, 1, "letting go");
            }
            break;
        case Step::LetGo:
            if (left <= 0) step = Step::Choose;
            break;
    }
}

}  // namespace hs
