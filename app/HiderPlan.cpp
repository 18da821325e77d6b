/*
 * Decides a scripted hider's keys frame by frame with a small state machine. HeadFor and RunFrom
 * start a walk, and Step returns the keys for the present state. A walk that arrives, gets stuck
 * or runs out of time goes through Stop, so the same frame already answers as standing still. The
 * methods must be given one common clock, since the stored times are compared with it.
 */
#include "app/HiderPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Mathf.h"

namespace hs {

namespace {

// Distances along the ground: a hider on a box is not farther away.
float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Into -180 up to but not including 180: 190 becomes Repeat(370, 360) - 180 = -170.
float Wrapped(float degrees) { return Mathf::Repeat(degrees + 180.0f, 360.0f) - 180.0f; }

}  // namespace

float YawTowards(Vector3 from, Vector3 to) { return std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg; }

void HiderPlan::Stop(double now) {
    // Calling Stop again while still does not restart the settle time that RunFrom waits for.
    if (doing != Doing::Still) stillSince = now;
    doing = Doing::Still;
    sprintPending = false;
}

void HiderPlan::Begin(Doing next, Vector3 me, double now) {
    doing = next;
    progress.Restart(me, now);
}

void HiderPlan::HeadFor(Vector3 spot, Vector3 me, double now) {
    target = spot;
    Begin(Doing::ToSpot, me, now);
}

bool HiderPlan::RunFrom(Vector3 hunter, Vector3 me, double now) {
    if (doing != Doing::Still || now - stillSince < kSettleSeconds) return false;
    fleeFrom = hunter;
    // Not straight away every time, so two hiders do not run in a line;
    // still always away, so never past the hunter.
    fleeOffset = cornered ? (random.value() < 0.5f ? -1.0f : 1.0f) * random.Range(60.0f, 80.0f)
                          : random.Range(-30.0f, 30.0f);
    until = now + random.Range(1.5f, 2.5f);
    sprintPending = true;
    Begin(Doing::Fleeing, me, now);
    return true;
}

HiderPlan::Move HiderPlan::Still(double now) {
    if (now >= nextLookAt) {
        nextLookAt = now + random.Range(2.0f, 5.0f);
        yaw = Wrapped(yaw + random.Range(-90.0f, 90.0f));
    }
    return {false, false, yaw};
}

HiderPlan::Move HiderPlan::Step(double now, Vector3 me, const Vector3* hunter) {
    switch (doing) {
        case Doing::ToSpot:
            if (FlatDistance(me, target) < kArriveDistance || progress.Stuck(me, now)) break;
            yaw = YawTowards(me, target);
            return {true, false, yaw};
        case Doing::Fleeing: {
            // Without a hunter the last known place goes on being what it runs from.
            if (hunter) fleeFrom = *hunter;
            if (now >= until) {
                cornered = false;
                break;
            }
            // cornered outlives this run and turns the next one 60 to 80 degrees aside; a run that
            // lasts its full time clears it.
            if (progress.Stuck(me, now)) {
                cornered = true;
                break;
            }
            yaw = Wrapped(YawTowards(fleeFrom, me) + fleeOffset);
            const Move move{true, sprintPending, yaw};
            sprintPending = false;
            return move;
        }
        case Doing::Still:
            return Still(now);
    }
    Stop(now);
    return Still(now);
}

Vector3 HiderPlan::FarthestFromSpawns(std::span<const Vector3> candidates, std::span<const Vector3> spawns,
                                      Vector3 fallback) {
    Vector3 best = fallback;
    float bestScore = -1;
    for (const Vector3& c : candidates) {
        float nearest = std::numeric_limits<float>::max();
        for (const Vector3& s : spawns) nearest = std::min(nearest, FlatDistance(c, s));
        // Strictly greater keeps the first on a tie. With no spawns every candidate scores the
        // float maximum, so the first one wins; starting at -1 lets a candidate right on a spawn
        // still beat the fallback.
        if (nearest > bestScore) {
            bestScore = nearest;
            best = c;
        }
    }
    return best;
}

}  // namespace hs
