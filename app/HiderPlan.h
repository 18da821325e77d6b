#pragma once

#include <cstdint>
#include <span>

#include "platform/core/Random.h"
#include "app/WalkProgress.h"
#include "platform/core/Vector3.h"

namespace hs {

// The heading, in degrees about the up axis, that walks from `from` to `to`.
float YawTowards(Vector3 from, Vector3 to);

// What a scripted hider does with its keys, as a person plays hide and
// seek: in the hide phase it walks to its spot and stops there (or where it
// is blocked); then it stays still, looking around now and then, until a
// hunter comes close in plain sight, runs away from it for a moment and
// settles again. It knows nothing of the World: the caller tells it where
// the character is and what it sees, so a test can drive it.
class HiderPlan {
public:
    enum class Doing { Still, ToSpot, Fleeing };
    // This frame's keys: walk forward along `yaw`, and tap sprint.
    struct Move {
        bool walk = false;
        bool sprint = false;
        float yaw = 0;
    };

    static constexpr float kArriveDistance = 0.6f;
    static constexpr double kSettleSeconds = 1;

    explicit HiderPlan(std::uint64_t seed) : random(static_cast<std::int32_t>(seed)) {}

    void Stop(double now);
    void HeadFor(Vector3 spot, Vector3 me, double now);
    // Runs from a hunter seen at `hunter` for a couple of seconds; a hider
    // that only just settled stays put (false), as does one already moving.
    bool RunFrom(Vector3 hunter, Vector3 me, double now);
    // `hunter`: where the one it runs from is now, when it still knows.
    Move Step(double now, Vector3 me, const Vector3* hunter);

    Doing Now() const { return doing; }
    float Yaw() const { return yaw; }

    // Of the candidate spots, the one farthest from its nearest spawn point
    // (where hunters land); the first on a tie, `fallback` when none.
    static Vector3 FarthestFromSpawns(std::span<const Vector3> candidates, std::span<const Vector3> spawns,
                                      Vector3 fallback);

private:
    void Begin(Doing next, Vector3 me, double now);
    Move Still(double now);

    Random random;
    Doing doing = Doing::Still;
    Vector3 target;
    Vector3 fleeFrom;
    float fleeOffset = 0;
    float yaw = 0;
    double until = 0;
    double stillSince = -1e9;
    double nextLookAt = 0;
    bool sprintPending = false;
    // A run that ended against a wall: the next one goes along it.
    bool cornered = false;
    WalkProgress progress;
};

}  // namespace hs
