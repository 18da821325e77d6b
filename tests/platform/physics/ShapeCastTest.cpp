/*
 * Sweeps spheres and capsules through a row of colliders and checks the single, list and buffer
 * forms against one another's rules. The forms differ on shapes touched at the start: the single
 * form passes over them, while the other two report them at distance 0 with a fixed point and
 * normal. Casters() wraps both shapes behind the same three signatures, so that one table of cases
 * drives all six functions. The later tests cover contact geometry, full buffers, a cast from
 * inside a character capsule, and bad sizes.
 */
#include <array>
#include <functional>
#include <limits>
#include <map>

#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Along +x at y = 1: ball A round x = 0, ball B round x = 3 (radius 0.5
// each), a wall whose face is at x = 6, a trigger box round x = -3.
class ShapeCastTest : public PhysicsTest {
protected:
    ShapeCastTest() {
        Sphere("A", {0, 1, 0}, 0.5f);
        Sphere("B", {3, 1, 0}, 0.5f);
        Box("Wall", {6.5f, 1, 0}, {1, 4, 4});
        Box("Trigger", {-3, 1, 0}, {1, 1, 1})->SetIsTrigger(true);
    }
};

// One shape cast from a start point along a direction, in its three forms.
struct Caster {
    const char* name;
    std::function<bool(Vector3, Vector3, RaycastHit&, float, QueryTriggerInteraction)> single;
    std::function<std::vector<RaycastHit>(Vector3, Vector3, float, QueryTriggerInteraction)> all;
    std::function<int(Vector3, Vector3, std::span<RaycastHit>, float, QueryTriggerInteraction)> buffer;
};

// A sphere of radius 0.2, and a capsule 0.6 tall along z of the same
// radius, both centred on the start point.
std::vector<Caster> Casters() {
    // The colliders and the sweeps are centred on z = 0, which the capsule's core from z = -0.1 to
    // 0.1 spans. It therefore touches everything at the same distance as the sphere, and both can
    // share one set of expected numbers.
    constexpr float r = 0.2f;
    // The lambdas below copy this value, because they are returned and called after this function
    // has ended; a captured reference would dangle.
    const Vector3 half{0, 0, 0.1f};
    return {
        {"sphere",
         [](Vector3 o, Vector3 d, RaycastHit& h, float m, QueryTriggerInteraction q) {
             return Physics::SphereCast(o, r, d, h, m, Physics::AllLayers, q);
         },
         [](Vector3 o, Vector3 d, float m, QueryTriggerInteraction q) {
             return Physics::SphereCastAll(o, r, d, m, Physics::AllLayers, q);
         },
         [](Vector3 o, Vector3 d, std::span<RaycastHit> b, float m, QueryTriggerInteraction q) {
             return Physics::SphereCastNonAlloc(o, r, d, b, m, Physics::AllLayers, q);
         }},
        {"capsule",
         [half](Vector3 o, Vector3 d, RaycastHit& h, float m, QueryTriggerInteraction q) {
             return Physics::CapsuleCast(o - half, o + half, r, d, h, m, Physics::AllLayers, q);
         },
         [half](Vector3 o, Vector3 d, float m, QueryTriggerInteraction q) {
             return Physics::CapsuleCastAll(o - half, o + half, r, d, m, Physics::AllLayers, q);
         },
         [half](Vector3 o, Vector3 d, std::span<RaycastHit> b, float m, QueryTriggerInteraction q) {
             return Physics::CapsuleCastNonAlloc(o - half, o + half, r, d, b, m, Physics::AllLayers, q);
         }},
    };
}

// Indexes hits by collider name. A name met twice is recorded as a failure and the first hit is
// kept, so the caller can go on with its checks.
std::map<std::string, RaycastHit> ByName(std::span<const RaycastHit> hits) {
    std::map<std::string, RaycastHit> named;
    for (const RaycastHit& hit : hits) {
        EXPECT_TRUE(named.emplace(hit.collider->name(), hit).second) << "twice: " << hit.collider->name();
    }
    return named;
}

// One row of the table. The list and buffer forms share the expectation in the last field, and a
// row that expects "(none)" from the single form can still have entries there.
struct CastCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    QueryTriggerInteraction triggers;
    const char* single;                               // nearest hit of the single form
    float singleDistance;
    std::map<std::string, float> all;                 // every hit and its distance
};

TEST_F(ShapeCastTest, EachFormFollowsItsRule) {
    // The swept shape touches a ball when the centres are 0.5 + 0.2 = 0.7 apart and the wall when
    // its centre is 0.2 short of it. From x = -1.5 that gives A at -0.7, 0.8 along; B at 2.3, 3.8
    // along; the wall at 5.8, 7.3 along. Starting at 0.65 is already closer than 0.7 to A, so it
    // counts as an overlap even though the sweep moves away. The trigger box begins at x = -3.5,
    // so from -5 it is met after 1.3.
    const CastCase cases[] = {
        {"from clear space: the nearest, then everything", {-1.5f, 1, 0}, {1, 0, 0}, kInf,
         QueryTriggerInteraction::Ignore, "A", 0.8f, {{"A", 0.8f}, {"B", 3.8f}, {"Wall", 7.3f}}},
        {"starting inside A: the single form skips it, the others report it at 0", {0, 1, 0}, {1, 0, 0}, kInf,
         QueryTriggerInteraction::Ignore, "B", 2.3f, {{"A", 0}, {"B", 2.3f}, {"Wall", 5.8f}}},
        {"starting against A, moving away: still a start overlap", {0.65f, 1, 0}, {1, 0, 0}, kInf,
         QueryTriggerInteraction::Ignore, "B", 1.65f, {{"A", 0}, {"B", 1.65f}, {"Wall", 5.15f}}},
        {"cut short by the distance", {-1.5f, 1, 0}, {1, 0, 0}, 3,
         QueryTriggerInteraction::Ignore, "A", 0.8f, {{"A", 0.8f}}},
        {"a trigger by the global rule", {-5, 1, 0}, {1, 0, 0}, 2,
         QueryTriggerInteraction::UseGlobal, "Trigger", 1.3f, {{"Trigger", 1.3f}}},
        {"inside a trigger that is asked for", {-3, 1, 0}, {1, 0, 0}, 1,
         QueryTriggerInteraction::Collide, "(none)", 0, {{"Trigger", 0}}},
        {"a trigger ignored", {-5, 1, 0}, {1, 0, 0}, 2, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
        {"NaN origin", {kNaN, 1, 0}, {1, 0, 0}, kInf, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
        {"NaN direction", {-1.5f, 1, 0}, {kNaN, 0, 0}, kInf, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, kInf, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
        {"NaN distance", {0, 1, 0}, {1, 0, 0}, kNaN, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
        {"negative distance", {0, 1, 0}, {1, 0, 0}, -1, QueryTriggerInteraction::Ignore, "(none)", 0, {}},
    };
    for (const Caster& caster : Casters()) {
        for (const CastCase& c : cases) {
            SCOPED_TRACE(std::string(caster.name) + ": " + c.name);
            RaycastHit hit;
            bool found = caster.single(c.origin, c.direction, hit, c.maxDistance, c.triggers);
            EXPECT_EQ(NameOf(found ? hit.collider : nullptr), c.single);
            if (found) {
                EXPECT_NEAR(hit.distance, c.singleDistance, 2e-3f);
            }

            std::vector<RaycastHit> all = caster.all(c.origin, c.direction, c.maxDistance, c.triggers);
            // Eight places are more than the longest expected list, so this form cannot drop a hit
            // here and must match the list form.
            std::array<RaycastHit, 8> room;
            int count = caster.buffer(c.origin, c.direction, room, c.maxDistance, c.triggers);
            // The second span stops at the returned count, which keeps the unwritten elements out
            // of the comparison.
            for (const auto& hits : {std::span<const RaycastHit>(all), std::span<const RaycastHit>(room.data(), count)}) {
                auto named = ByName(hits);
                // Equal sizes here and each expected name found below together prove that the two
                // sets match. The assertions also end the test on a mismatch, so named[name] never
                // creates an empty hit.
                ASSERT_EQ(named.size(), c.all.size());
                for (const auto& [name, distance] : c.all) {
                    ASSERT_TRUE(named.count(name)) << name;
                    const RaycastHit& h = named[name];
                    EXPECT_NEAR(h.distance, distance, 2e-3f) << name;
                    // Tests the expected distance from the table, not the measured one, so
                    // comparing with exact zero is sound. A shape that overlaps at the start has
                    // no contact point: it carries a zero point and a normal straight against the
                    // sweep.
                    if (distance == 0) {
                        EXPECT_EQ(h.point, Vector3::zero) << name;
                        EXPECT_EQ(h.normal, -c.direction.normalized()) << name;
                    } else {
                        // A real contact has a normal that opposes the movement at least in part.
                        EXPECT_LT(Vector3::Dot(h.normal, c.direction), 0) << name;
                    }
                }
            }
        }
    }
}

TEST_F(ShapeCastTest, ASweepHitsWhereTheShapeFirstTouches) {
    RaycastHit hit;
    // The path runs 0.3 above the ball's centre. Contact comes with the centres 0.7 apart, so the
    // horizontal gap is then sqrt(0.49 - 0.09) = 0.632 and the sweep has gone about 0.868.
    ASSERT_TRUE(Physics::SphereCast({-1.5f, 1.3f, 0}, 0.2f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "A");
    // Touching the ball where the line between the centres meets it.
    Vector3 centre = Vector3(-1.5f, 1.3f, 0) + Vector3(1, 0, 0) * hit.distance;
    EXPECT_NEAR(Vector3::Distance(centre, {0, 1, 0}), 0.7f, 2e-3f);
    EXPECT_NEAR(Vector3::Distance(hit.point, {0, 1, 0}), 0.5f, 2e-3f);
    Vector3 outward = (centre - Vector3(0, 1, 0)).normalized();
    EXPECT_NEAR(Vector3::Distance(hit.normal, outward), 0, 2e-3f);
}

TEST_F(ShapeCastTest, ABufferKeepsTheNearestHitsThatFit) {
    std::array<RaycastHit, 2> two;
    // Three colliders qualify: A at 0, B at 2.3 and the wall at 5.8. With two places the wall is
    // the one left out, and the overlap at 0 counts as nearest.
    ASSERT_EQ(Physics::SphereCastNonAlloc({0, 1, 0}, 0.2f, {1, 0, 0}, two, kInf, Physics::AllLayers,
                                          QueryTriggerInteraction::Ignore),
              2);
    auto named = ByName(two);
    EXPECT_TRUE(named.count("A") && named.count("B"));
    // An empty buffer is accepted and simply yields no hits. The two ends coincide, which makes
    // the capsule a sphere.
    EXPECT_EQ(Physics::CapsuleCastNonAlloc({0, 1, 0}, {0, 1, 0}, 0.2f, {1, 0, 0}, std::span<RaycastHit>()), 0);
}

// The head-room check: a capsule whose ends meet at the character's
// position, cast upward: its own capsule is the one hit when nothing is
// above, a ceiling adds another.
TEST_F(ShapeCastTest, AnUpwardCastFromInsideACharacterCapsuleReportsItAlone) {
    auto* body = Object("Player", {10, 1, 10})->AddComponent<CharacterController>();
    body->SetHeight(1);
    body->SetRadius(0.3f);
    Vector3 head{10, 1, 10};
    std::array<RaycastHit, 8> hits;
    // The radius of 0.25 is less than the body's 0.3, so the cast starts within the body's own
    // capsule. A caller that wants to know about head room therefore has to discount that hit.
    int count = Physics::CapsuleCastNonAlloc(head, head, 0.25f, Vector3::up, hits, 1.02f, Physics::AllLayers,
                                             QueryTriggerInteraction::Ignore);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hits[0].collider, body);
    EXPECT_EQ(hits[0].distance, 0);

    // The ceiling's underside is at 2.5 - 0.25 = 2.25. The swept sphere's top starts at 1.25 and
    // touches it after 1.0, just within the range of 1.02.
    Box("Ceiling", {10, 2.5f, 10}, {4, 0.5f, 4});
    count = Physics::CapsuleCastNonAlloc(head, head, 0.25f, Vector3::up, hits, 1.02f, Physics::AllLayers,
                                         QueryTriggerInteraction::Ignore);
    EXPECT_EQ(count, 2);
}

TEST_F(ShapeCastTest, ABadRadiusIsNoHit) {
    RaycastHit hit;
    // This start and direction would reach A with a usable size, so these misses come from the bad
    // value and not from an empty path. A non-finite end point is refused like a bad radius.
    EXPECT_FALSE(Physics::SphereCast({-1.5f, 1, 0}, kNaN, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::SphereCast({-1.5f, 1, 0}, -1, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::CapsuleCast({-1.5f, 1, 0}, {-1.5f, kInf, 0}, 0.2f, {1, 0, 0}, hit));
    EXPECT_TRUE(Physics::CapsuleCastAll({-1.5f, 1, 0}, {-1.5f, 1, 0}, kInf, {1, 0, 0}).empty());
    // A point swept is a ray that reports what it starts in.
    ASSERT_TRUE(Physics::SphereCast({-1.5f, 1, 0}, 0, {1, 0, 0}, hit));
    // Zero is a usable radius: the point goes from x = -1.5 to the ball's surface at x = -0.5.
    EXPECT_NEAR(hit.distance, 1, 2e-3f);
}

}  // namespace
}  // namespace hs::physics::test
