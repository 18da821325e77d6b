/*
 * Drives HiderPlan without a game, using a small walker as its body. Each frame the plan gets the
 * time, the walker's position and perhaps a hunter, and its answer moves the walker as far as the
 * walls allow. A test gives an order with HeadFor or RunFrom, lets time pass with Run and looks at
 * where the walker stands and what the plan says it is doing. The walker's clock carries on from
 * one Run to the next, and orders must be given that same clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "app/HiderPlan.h"
#include "platform/core/Mathf.h"

namespace hs {
namespace {

constexpr double kFrame = 1.0 / 60.0;

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Yaw is in degrees from +z towards +x: 0 gives (0, 0, 1) and 90 gives (1, 0, 0).
Vector3 Heading(float yaw) {
    const float r = yaw * Mathf::Deg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

// A character on flat ground that walks where its plan says, sliding along
// walls: nothing passes x > wallX or z > wallZ.
struct Walker {
    HiderPlan plan{5};
    Vector3 at;
    float wallX = std::numeric_limits<float>::max();
    float wallZ = std::numeric_limits<float>::max();
    double now = 0;
    HiderPlan::Move last;

    // `hunter` moves by `chase` each frame when given.
    void Run(double seconds, Vector3* hunter = nullptr, const std::function<void(Vector3&)>& chase = {},
             const std::function<void()>& check = {}) {
        for (double end = now + seconds; now < end; now += kFrame) {
            if (hunter && chase) chase(*hunter);
            last = plan.Step(now, at, hunter);
            // Runs before the walker moves, so `at` is still the position for which the plan chose
            // this heading. It also runs on frames without a step.
            if (check) check();
            if (!last.walk) continue;
            at = at + Heading(last.yaw) * (4.0f * static_cast<float>(kFrame));
            // Each axis is held back on its own, so a blocked x still lets z move on. That is what
            // makes the walker slide along a wall.
            at.x = std::min(at.x, wallX);
            at.z = std::min(at.z, wallZ);
        }
    }
};

TEST(HiderPlanTest, WalksToItsSpotAndStopsThereOrWhereItIsBlocked) {
    struct Case {
        const char* name;
        Vector3 spot;
        float wallX;
        Vector3 endsNear;
    };
    const float open = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"an open spot", {6, 0, -8}, open, {6, 0, -8}},
        {"where it stands", {0.2f, 0, 0}, open, {0, 0, 0}},
        {"behind a wall", {12, 0, 0}, 3, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        Walker w;
        w.wallX = c.wallX;
        w.plan.HeadFor(c.spot, w.at, w.now);
        // At 4 units a second, 8 s is enough for 32 units, and the farthest spot is 12 away. A
        // walker still moving by then has failed to stop.
        w.Run(8);
        EXPECT_EQ(w.plan.Now(), HiderPlan::Doing::Still) << c.name;
        EXPECT_FALSE(w.last.walk) << c.name;
        EXPECT_LT(Flat(w.at, c.endsNear), HiderPlan::kArriveDistance) << c.name;
    }
}

// The hunter stands still or chases; either way every step of the run goes
// away from it, and the hider is still again a couple of seconds later.
TEST(HiderPlanTest, RunsAwayFromAHunterThenSettles) {
    struct Case {
        const char* name;
        Vector3 hunter;
        float chaseSpeed;
    };
    const Case cases[] = {
        {"from the east", {4, 0, 0}, 0},
        {"from behind, north-west", {-3, 0, 3}, 0},
        {"chasing from the south", {0, 0, -5}, 3},
        {"chasing faster than it runs", {2, 0, 2}, 5},
    };
    for (const Case& c : cases) {
        Walker w;
        Vector3 hunter = c.hunter;
        w.now = 10;
        ASSERT_TRUE(w.plan.RunFrom(hunter, w.at, w.now)) << c.name;
        const float startDistance = Flat(w.at, hunter);
        bool sprinted = false;
        auto chase = [&](Vector3& h) {
            const Vector3 to = Vector3(w.at.x - h.x, 0, w.at.z - h.z);
            // The chaser halts half a unit short, which keeps the direction from hunter to hider
            // well defined for the check below.
            if (to.magnitude() > 0.5f) h = h + to.normalized() * (c.chaseSpeed * static_cast<float>(kFrame));
        };
        auto awayEveryStep = [&] {
            sprinted = sprinted || w.last.sprint;
            if (w.last.walk) {
                // A dot product above 0.5 means within 60 degrees of straight away from the
                // hunter.
                EXPECT_GT(Vector3::Dot(Heading(w.last.yaw), (w.at - hunter).normalized()), 0.5f) << c.name;
            }
        };
        w.Run(3, &hunter, chase, awayEveryStep);
        EXPECT_TRUE(sprinted) << c.name;
        EXPECT_EQ(w.plan.Now(), HiderPlan::Doing::Still) << c.name;
        // Just for a hunter that stands still, since a chasing one can close the gap again.
        if (c.chaseSpeed == 0) {
            EXPECT_GT(Flat(w.at, hunter), startDistance + 3) << c.name;
        }
        const Vector3 settled = w.at;
        // The hunter is still passed in but no longer moves. Step alone must not start a run; that
        // takes another RunFrom.
        w.Run(5, &hunter);
        EXPECT_EQ(w.at, settled) << c.name << ": no step without a new sighting";
    }
}

TEST(HiderPlanTest, RunsAgainOnlyOnceSettledAndNotWhileOnItsWay) {
    Walker w;
    w.plan.HeadFor({20, 0, 0}, w.at, w.now);
    EXPECT_FALSE(w.plan.RunFrom({-3, 0, 0}, w.at, w.now));
    w.plan.Stop(w.now);
    // Time is passed in directly here and no Step is made. Half the settling time is refused and
    // exactly the full time is enough, so the limit is inclusive.
    EXPECT_FALSE(w.plan.RunFrom({-3, 0, 0}, w.at, w.now + HiderPlan::kSettleSeconds / 2));
    EXPECT_TRUE(w.plan.RunFrom({-3, 0, 0}, w.at, w.now + HiderPlan::kSettleSeconds));
    EXPECT_FALSE(w.plan.RunFrom({-3, 0, 0}, w.at, w.now + 5));
}

// Backed into a corner with the hunter in front: the run into the corner
// ends, and the next one goes out along a wall, never towards the hunter.
TEST(HiderPlanTest, ACorneredHiderStopsPushingAndRunsOutAlongAWall) {
    Walker w;
    w.wallX = 0;
    w.wallZ = 0;
    Vector3 hunter(-3, 0, -3);
    w.now = 10;
    ASSERT_TRUE(w.plan.RunFrom(hunter, w.at, w.now));
    // Straight away from the hunter is +x and +z, and both are walled off. Just over one progress
    // window is allowed for the plan to give up.
    w.Run(WalkProgress::kWindowSeconds + 0.1, &hunter);
    EXPECT_EQ(w.plan.Now(), HiderPlan::Doing::Still);
    EXPECT_LT(Flat(w.at, {0, 0, 0}), 0.1f);
    w.Run(HiderPlan::kSettleSeconds, &hunter);
    ASSERT_TRUE(w.plan.RunFrom(hunter, w.at, w.now));
    auto neverTowards = [&] {
        if (w.last.walk) {
            // Looser than the 0.5 used in the open, because the way out runs nearly sideways. From
            // the corner a yaw of 120, for example, scores about 0.26: the wall takes its x part
            // and the walker slides towards -z.
            EXPECT_GT(Vector3::Dot(Heading(w.last.yaw), (w.at - hunter).normalized()), 0.1f);
        }
    };
    w.Run(3, &hunter, {}, neverTowards);
    EXPECT_GT(Flat(w.at, {0, 0, 0}), 1.5f);
}

TEST(HiderPlanTest, TheSpotIsTheCandidateFarthestFromEverySpawnPoint) {
    const std::vector<Vector3> spawns{{0, 0, 0}, {10, 0, 0}};
    const std::vector<Vector3> candidates{{1, 0, 0}, {5, 0, 6}, {-4, 0, 0}, {10, 0, 3}};
    // The nearest spawn point counts. The candidates score 1, 7.8, 4 and 3, so the second wins.
    // Adding up the distances would instead favour (-4, 0, 0), with 18 against 15.6.
    EXPECT_EQ(HiderPlan::FarthestFromSpawns(candidates, spawns, {}), Vector3(5, 0, 6));
    // With no candidates the third argument comes back; with no spawn points, as in the next line,
    // the first candidate does.
    EXPECT_EQ(HiderPlan::FarthestFromSpawns({}, spawns, {7, 0, 7}), Vector3(7, 0, 7));
    EXPECT_EQ(HiderPlan::FarthestFromSpawns(candidates, {}, {}), Vector3(1, 0, 0));
}

}  // namespace
}  // namespace hs
