#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <random>
#include <string>

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "player/LocalCameraAim.h"

namespace hs {

class PlayerSpawner;
class ThirdPersonController;

// A person at a phone's keyboard, from a seed: it looks around, walks to
// places, sprints, crouches, jumps, and now and then goes to a wall and
// clings to it, climbs, slides along and lets go. It presses the World's
// keys and is the local camera (its yaw and pitch feed each input record),
// so everything it does travels as a real player's input does.
class ScriptedPlayer final : public engine::Behaviour, public ILocalCameraAimSource {
public:
    struct Settings {
        std::uint64_t seed = 1;
        // Where to stand to cling, and the yaw that faces the wall from there.
        Vector3 clingSpot;
        float clingYaw = 0;
        // A waypoint on the way to the spot, clear of obstacles.
        Vector3 clingApproach;
        // Walks go to points within this distance of the middle.
        float roamRadius = 7;
        // Seconds before the first visit to the wall.
        float firstClingAfter = 2;
    };

    // Adds one to `world`, on an object kept across its scenes.
    static ScriptedPlayer* AddTo(engine::World& world, const Settings& settings);

    LocalCameraAim GetLocalCameraAim() const override;

    // How many times its character clung to something.
    int Clings() const { return clings; }
    // What it is doing now, in a word or two.
    const std::string& Doing() const { return doing; }
    // This World's own player object, if it has one.
    static PlayerSpawner* LocalPlayer();
    // Its character's controller for the role it plays now, and whether
    // this phone shows that character clinging to something.
    static ThirdPersonController* Controller();
    static bool IsClinging();

protected:
    void Update() override;
    // Lets go of every key it holds.
    void OnDestroy() override;

private:
    enum class Step {
        Choose,
        Walk,
        Turn,
        Sprint,
        Crouch,
        Jump,
        ToWallApproach,
        ToWallSpot,
        FaceWall,
        Leap,
        Climb,
        Slide,
        LetGo,
    };

    void Begin(Step step, float seconds, std::string what);
    void ChooseNext();
    bool WalkToward(Vector3 target, float within);
    bool ApproachUnderLag(Vector3 target, float within);
    Vector3 Reckoned() const;
    void NoteWalked(float dt);
    void NoteWhatItSees(Vector3 at, float dt);
    float Lag() const;
    void NoteLag(float sample);
    void Hold(engine::KeyCode key, bool held);
    void Tap(engine::KeyCode key);
    void ReleaseAll();
    float Random(float from, float to);

    Settings settings;
    std::mt19937_64 random;
    Step step = Step::Choose;
    float left = 0;
    float sinceStart = 0;
    bool clingDue = false;
    float yaw = 0;
    float yawTarget = 0;
    float pitch = 0;
    Vector3 target;
    Vector3 lastAt;
    float stuckFor = 0;
    // What it has learnt of the delay between its keys and its own phone's
    // picture: its last few timings, from pressing forward until it sees
    // itself move and from letting go until it sees itself stop.
    float lagSamples[3] = {};
    int nextLagSample = 0;
    bool timingLag = false;
    bool timingStop = false;
    float pressedAt = 0;
    Vector3 pressedFrom;
    Vector3 seenAt;
    bool seenYet = false;
    float stillFor = 0;
    int leapsLeft = 0;
    bool wallSettled = false;
    // Under lag: what it walked in the last lag (when, how far), which its
    // phone does not show yet; when a step aside ends; how often it got stuck.
    std::deque<std::pair<float, Vector3>> walked;
    float stepUntil = -1;
    int blockedTimes = 0;
    // Where its phone last showed it get somewhere, and when.
    Vector3 progressFrom;
    float progressAt = 0;
    engine::KeyCode sideKey = engine::KeyCode::D;
    int clings = 0;
    std::string doing = "waiting";
    engine::KeyCode tapped = engine::KeyCode::None;
    bool held[static_cast<int>(engine::KeyCode::Count)] = {};
};

}  // namespace hs
