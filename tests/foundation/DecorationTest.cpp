/*
 * Steps decorative movers and a water gun through a simulated world and compares the results with
 * values worked out by hand or from a formula. The mover tests set a component's fields before the
 * first frame, advance the fixture's sim by fixed steps, then read the transform or the fields.
 * The gun tests step no frames: they call Shoot and inspect what it returns, or the errors it
 * logs.
 */
#include <cmath>

#include "foundation/Generic_SimpleRotate.h"
#include "foundation/Generic_SimpleTranslate.h"
#include "foundation/Generic_WaterBob.h"
#include "foundation/WaterGun.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

// Compares each component with a tolerance, because many small float steps add up to rounding
// error. A failure is reported at the lines in here, so a caller that loops needs a SCOPED_TRACE
// to tell its cases apart.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(FoundationTest, ARotatorTurnsAboutItsOwnAxesWithXAndZNegative) {
    struct Case {
        bool x, y, z;
        Vector3 forwardAfter;  // after a quarter turn, from (0, 0, 1)
        Vector3 upAfter;
    };
    const Case cases[] = {
        {false, true, false, {1, 0, 0}, {0, 1, 0}},   // about up: forward swings to the right
        {true, false, false, {0, 1, 0}, {0, 0, -1}},  // about -x: forward tips up
        {false, false, true, {0, 0, 1}, {1, 0, 0}},   // about -z: up leans right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
        auto* rotator = Make("Fan")->AddComponent<Generic_SimpleRotate>();
        rotator->rotX = c.x;
        rotator->rotY = c.y;
        rotator->rotZ = c.z;
        // All three speeds are set in every case, so the flags alone decide which axis turns.
        rotator->rotXSpeed = rotator->rotYSpeed = rotator->rotZSpeed = 90;
        Frame(0);  // Start, no time
        // 50 steps of 0.02 s make one second, so 90 degrees per second gives the quarter turn in
        // the table.
        sim.StepFrames(50, 0.02);
        ExpectNear(rotator->transform()->forward(), c.forwardAfter);
        ExpectNear(rotator->transform()->up(), c.upAfter);
        engine::DestroyImmediate(rotator->gameObject());
    }
}

TEST_F(FoundationTest, ATranslatorDriftsAlongItsOwnAxes) {
    auto* drifter = Make("Cloud")->AddComponent<Generic_SimpleTranslate>();
    drifter->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // its own -z is world -x
    drifter->moveZ = true;
    drifter->moveY = true;
    // No speed is set, so the two units expected on each axis after one second also pin the
    // default speeds.
    sim.StepFrames(50, 0.02);
    ExpectNear(drifter->transform()->position(), {-2, 2, 0});
}

TEST_F(FoundationTest, WithoutRandomOffsetBobbersMoveInStepAndFollowTheFormula) {
    auto make = [&](Vector3 at) {
        auto* bob = Make("Buoy")->AddComponent<Generic_WaterBob>();
        // Left on, each buoy could get its own speed and wobble, and neither the formula nor the
        // comparison below would hold.
        bob->randomOffset = false;
        bob->transform()->SetPosition(at);
        return bob;
    };
    Generic_WaterBob* a = make({1, 5, 2});
    Generic_WaterBob* b = make({-3, 5, 7});
    sim.StepFrames(37, 0.05);
    // Read from the clock, so the formula uses the time the component saw. At t = 1.85, for
    // example, sin(2.775) is about 0.358 and y about 5.029.
    auto t = static_cast<float>(engine::Time::time());
    EXPECT_NEAR(a->transform()->position().y, 5 + 0.08f * std::sin(t * 1.5f), 1e-5);
    EXPECT_FLOAT_EQ(a->transform()->position().y, b->transform()->position().y);
    EXPECT_FLOAT_EQ(a->transform()->position().x, 1);
    EXPECT_FLOAT_EQ(b->transform()->position().z, 7);
    // Each axis swings by 0.8 degrees at its own fraction of the bobbing speed 1.5. The check
    // below takes the angle between rotations, since a quaternion and its negation are the same
    // rotation.
    Quaternion expected = Quaternion::Euler(0.8f * std::sin(0.5f * t * 1.5f), 0.8f * std::sin(0.7f * t * 1.5f),
                                            0.8f * std::sin(0.9f * t * 1.5f));
    EXPECT_NEAR(Quaternion::Angle(a->transform()->rotation(), expected), 0, 1e-2);
    EXPECT_NEAR(Quaternion::Angle(a->transform()->rotation(), b->transform()->rotation()), 0, 1e-4);
}

TEST_F(FoundationTest, RandomOffsetAddsAValueFromTheRangeToSpeedAndWobble) {
    auto* bob = Make("Buoy")->AddComponent<Generic_WaterBob>();
    // Equal ends make the random pick certain: 1.5 + 0.25 = 1.75 for the speed and 0.8 + 0.25 =
    // 1.05 for the wobble.
    bob->randomRange = {0.25f, 0.25f};
    Frame();
    EXPECT_FLOAT_EQ(bob->bobbingSpeed, 1.75f);
    EXPECT_FLOAT_EQ(bob->rotationAmount, 1.05f);
}

}  // namespace
}  // namespace hs::test


namespace hs::test {
namespace {

TEST_F(FoundationTest, AWaterGunFiresBackwardsOutOfItsMuzzle) {
    auto* gun = Make("Gun")->AddComponent<WaterGun>();
    gun->projectileScript = engine::ObjectTemplate("Splash", [](engine::GameObject& root) {
        root.AddComponent<WaterGunProjectile>();
        root.SetActive(false);  // templates may be stored inactive
    });
    gun->muzzleTransform = Make("Muzzle", gun->gameObject())->transform();
    gun->muzzleTransform->SetLocalPosition({0, 1, 0.5f});
    WaterGunProjectile* shot = gun->Shoot();  // the gun faces +z
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    // The muzzle is at z = 0.5 and the shot starts one unit behind it, at 0.5 - 1 = -0.5.
    ExpectNear(shot->transform()->position(), {0, 1, -0.5f});
    ExpectNear(shot->lookDirection, {0, 0, -1});
    ExpectNear(shot->transform()->forward(), {0, 0, -1});
    ExpectNear(shot->force, {0, 0, -1000});
}

TEST_F(FoundationTest, AWaterGunWithoutItsPartsFiresNothing) {
    LogCapture log;
    auto* gun = Make("Gun")->AddComponent<WaterGun>();
    EXPECT_EQ(gun->Shoot(), nullptr);
    gun->muzzleTransform = gun->transform();
    gun->projectileScript = engine::ObjectTemplate("Bare", [](engine::GameObject&) {});
    // Both parts are set now, but the template has no WaterGunProjectile. Each of the two failed
    // calls logs one error, and the clone of the bare template must not stay in the world.
    EXPECT_EQ(gun->Shoot(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "WaterGun on Gun"), 2);
    EXPECT_TRUE(world.FindGameObjectsByName("Bare(Clone)").empty());
}

}  // namespace
}  // namespace hs::test
