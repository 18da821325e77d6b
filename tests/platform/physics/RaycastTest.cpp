/*
 * Casts rays through Physics into small worlds and compares the hits with distances worked out by
 * hand. RaycastTest builds one shared scene in its constructor, runs a table of rays through the
 * single-hit forms, then checks the list and buffer forms against the same scene. ContainmentTest
 * and MeshRayTest add nothing to their base fixture, so their test bodies place the shapes they
 * need. Two rules run through the cases: a solid shape that holds the ray's origin is not
 * reported, and a NaN or otherwise unusable argument gives no hit rather than an error.
 */
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// A layer index, not a mask: 1 << 8 = 256 selects this layer alone and ~(1 << 8) selects the rest.
constexpr int kCrateLayer = 8;

// A floor (top y = 0), a wall whose face is at x = 4.5, a crate on layer 8
// round (0, 1, 5) and a trigger ball round (0, 1, -5).
class RaycastTest : public PhysicsTest {
protected:
    RaycastTest() {
        Floor();
        Box("Wall", {5, 2, 0}, {1, 4, 40});
        Box("Crate", {0, 1, 5}, {2, 2, 2}, kCrateLayer);
        Sphere("Ball", {0, 1, -5}, 1)->SetIsTrigger(true);
    }
};

// One row of the table. The last two fields are read only when the ray hits, so rows that expect
// "(none)" leave them at zero.
struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    int layerMask;
    QueryTriggerInteraction triggers;
    const char* expected;  // collider name, or "(none)"
    float distance;
    Vector3 normal;
};

TEST_F(RaycastTest, SingleRayFollowsTheRules) {
    // The distances follow from the scene. The crate is 2 deep round z = 5, so a ray from z = 0
    // meets it at z = 4; the ball of radius 1 round z = -5 is met at z = -4; a range of 4.4 stops
    // just before the wall at 4.5. The crate's underside and the floor's top share y = 0, so the
    // downward ray from inside must name the floor and not the crate. Infinity is valid as a
    // distance but not in an origin or direction.
    const RayCase cases[] = {
        {"straight down onto the floor", {0, 5, 0}, {0, -1, 0}, kInf, Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal, "Floor", 5, {0, 1, 0}},
        {"direction need not be unit", {0, 1, 0}, {10, 0, 0}, kInf, Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal, "Wall", 4.5f, {-1, 0, 0}},
        {"short of the wall", {0, 1, 0}, {1, 0, 0}, 4.4f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"the crate's layer left out", {0, 1, 0}, {0, 0, 1}, kInf, ~(1 << kCrateLayer),
         QueryTriggerInteraction::UseGlobal, "(none)", 0, {}},
        {"the crate's layer in", {0, 1, 0}, {0, 0, 1}, kInf, 1 << kCrateLayer, QueryTriggerInteraction::UseGlobal,
         "Crate", 4, {0, 0, -1}},
        {"from inside the crate, upward: nothing", {0, 1, 5}, {0, 1, 0}, kInf, Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal, "(none)", 0, {}},
        {"from inside the crate, downward: the floor under it", {0, 1, 5}, {0, -1, 0}, kInf, Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal, "Floor", 1, {0, 1, 0}},
        {"trigger by the global rule", {0, 1, 0}, {0, 0, -1}, kInf, Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal, "Ball", 4, {0, 0, 1}},
        {"trigger ignored", {0, 1, 0}, {0, 0, -1}, kInf, Physics::AllLayers, QueryTriggerInteraction::Ignore,
         "(none)", 0, {}},
        {"trigger asked for", {0, 1, 0}, {0, 0, -1}, kInf, Physics::AllLayers, QueryTriggerInteraction::Collide,
         "Ball", 4, {0, 0, 1}},
        {"NaN origin", {kNaN, 1, 0}, {1, 0, 0}, kInf, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"infinite origin", {kInf, 1, 0}, {-1, 0, 0}, kInf, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"NaN direction", {0, 1, 0}, {kNaN, 0, 0}, kInf, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"infinite direction", {0, 1, 0}, {kInf, 0, 0}, kInf, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, kInf, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"NaN distance", {0, 1, 0}, {1, 0, 0}, kNaN, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"negative distance", {0, 1, 0}, {1, 0, 0}, -1, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "(none)", 0, {}},
        {"huge finite distance", {0, 1, 0}, {1, 0, 0}, 1e30f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
         "Wall", 4.5f, {-1, 0, 0}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.layerMask, c.triggers);
        EXPECT_EQ(NameOf(found ? hit.collider : nullptr), c.expected);
        // The form without a hit record must agree with the one that fills it, for bad input too.
        EXPECT_EQ(found, Physics::Raycast(c.origin, c.direction, c.maxDistance, c.layerMask, c.triggers));
        // A miss has nothing to measure, and leaving here keeps the zero and NaN directions away
        // from normalized() below.
        if (!found) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0, 1e-3f);
        // Distance counts world units along the unit direction, whatever length was passed in:
        // {10, 0, 0} with 4.5 gives the point (4.5, 1, 0), not (45, 1, 0).
        Vector3 along = c.direction.normalized() * c.distance;
        EXPECT_NEAR(Vector3::Distance(hit.point, c.origin + along), 0, 1e-3f);
        EXPECT_EQ(hit.triangleIndex, -1);
    }
}

// A multiset keeps duplicates, so a collider reported twice fails the comparison where a plain set
// would hide it. The order of the hits is not checked.
std::multiset<std::string> Names(std::span<const RaycastHit> hits) {
    std::multiset<std::string> names;
    for (const RaycastHit& hit : hits) names.insert(hit.collider->name());
    return names;
}

TEST_F(RaycastTest, AllAndBufferFormsReportEachColliderOnceAndSkipTheOneHoldingTheOrigin) {
    // From inside the crate, toward -z: the crate holds the origin; the
    // trigger ball is passed through, then nothing.
    Vector3 origin{0, 1, 5}, down{0, -1, 0}, back{0, 0, -1};
    // Range, mask and trigger rule are left at their defaults here; finding the ball shows that
    // the defaults let triggers in.
    EXPECT_EQ(Names(Physics::RaycastAll(origin, back)), (std::multiset<std::string>{"Ball"}));
    EXPECT_EQ(Names(Physics::RaycastAll(origin, back, kInf, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              std::multiset<std::string>{});
    EXPECT_EQ(Names(Physics::RaycastAll(origin, down)), (std::multiset<std::string>{"Floor"}));

    // Through the ball (both faces) and on to the floor beyond: one hit each.
    Vector3 high{0, 3, -8}, slant = Vector3(0, -1, 1).normalized();
    // The ray runs through y = 3 - t, z = -8 + t. It enters the ball at t = 2, the point (0, 1,
    // -6), about 2.83 along, and reaches the floor at t = 3, about 4.24 along.
    EXPECT_EQ(Names(Physics::RaycastAll(high, slant)), (std::multiset<std::string>{"Ball", "Floor"}));

    // Room for one hit where two exist: the return value is the number written, not the number
    // found, and the ball at 2.83 must win over the floor at 4.24.
    std::array<RaycastHit, 1> one;
    ASSERT_EQ(Physics::RaycastNonAlloc(high, slant, one), 1);
    EXPECT_EQ(one[0].collider->name(), "Ball");  // the nearest fits
    std::array<RaycastHit, 8> room;
    EXPECT_EQ(Physics::RaycastNonAlloc(high, slant, room), 2);
    // The ball's surface is 4 away, so a range of 2 ends before it.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 1, 0}, {0, 0, -1}), room, 2.0f), 0);
    EXPECT_EQ(Physics::RaycastNonAlloc({kNaN, 0, 0}, slant, room), 0);
    EXPECT_TRUE(Physics::RaycastAll(high, slant, kNaN).empty());
}

class ContainmentTest : public PhysicsTest {};

// For each solid shape: a ray from a point inside it meets nothing, a ray
// from outside toward that point meets the shape.
TEST_F(ContainmentTest, ARayFromInsideAShapeNeverReportsIt) {
    struct Case {
        const char* name;
        Collider* collider;
        Vector3 inside;   // a point inside, near an end or corner
        Vector3 outside;  // a point outside on the same axis line
    };
    // Half the height is 1.5, so the inside points below, 1.4 from the centre along the chosen
    // axis (0 = x, 1 = y, 2 = z), sit in the rounded end just short of the tip.
    auto capsule = [&](const char* name, Vector3 at, int axis) {
        auto* c = Object(name, at)->AddComponent<CapsuleCollider>();
        c->SetDirection(axis);
        c->SetRadius(0.5f);
        c->SetHeight(3);
        return c;
    };
    BoxCollider* turned = Box("TurnedBox", {0, 0, 20}, {2, 2, 2});
    // Turned by 45 degrees, the box reaches sqrt(2) = 1.41 along x. The point at x = 1.3 is
    // therefore inside, though an unturned box would end at x = 1.
    turned->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    auto* body = Object("Body", {0, 0, 30})->AddComponent<CharacterController>();
    // Height and radius stay at the component's defaults, and the inside point at y = 1.9 has to
    // lie within the capsule they give.
    body->SetCenter({0, 1, 0});
    const Case cases[] = {
        {"sphere", Sphere("Ball", {0, 0, 0}, 1), {0, 0.9f, 0}, {0, 3, 0}},
        {"capsule along x", capsule("CapsuleX", {10, 0, 0}, 0), {11.4f, 0, 0}, {13, 0, 0}},
        {"capsule along y", capsule("CapsuleY", {0, 0, 10}, 1), {0, 1.4f, 10}, {0, 3, 10}},
        {"capsule along z", capsule("CapsuleZ", {10, 0, 10}, 2), {10, 0, 11.4f}, {10, 0, 13}},
        {"turned box, inside a corner its axes would miss", turned, {1.3f, 0, 20}, {3, 0, 20}},
        {"character capsule", body, {0, 1.9f, 30}, {0, 4, 30}},
    };
    // The shapes stand about 10 apart, so a ray of length 5 from one cannot stray into another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 out = (c.outside - c.inside).normalized();
        EXPECT_FALSE(Physics::Raycast(c.inside, out, 5));
        // The opposite way, kept so short that the ray also ends inside the shape: neither leaving
        // nor staying may count as a hit.
        EXPECT_FALSE(Physics::Raycast(c.inside, -out, 0.05f));
        EXPECT_TRUE(Physics::RaycastAll(c.inside, out, 5).empty());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.outside, -out, hit, 5));
        // Compared by pointer, so the hit must be this very collider and not just one of the same
        // name.
        EXPECT_EQ(hit.collider, c.collider);
    }
}

class MeshRayTest : public PhysicsTest {};

TEST_F(MeshRayTest, AHitOnAMeshCarriesTriangleBarycentricAndTextureCoordinates) {
    Quad("Quad", 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.5f, 3, -0.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Quad");
    EXPECT_NEAR(hit.distance, 2, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // The quad's diagonal runs from (-1, -1) to (1, 1) in x and z. At (0.5, -0.5) x is greater
    // than z, which is the side of the second triangle.
    EXPECT_EQ(hit.triangleIndex, 1);  // the triangle 0, 2, 3
    float sum = hit.barycentricCoordinate.x + hit.barycentricCoordinate.y + hit.barycentricCoordinate.z;
    EXPECT_NEAR(sum, 1, 1e-5f);
    // The texture runs from 0 to 1 while the quad runs from -1 to 1: (0.5 + 1) / 2 = 0.75 and
    // (-0.5 + 1) / 2 = 0.25.
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-4f);
    // (0.5, -0.5) = 0.25 (-1,-1) + 0.25 (1,1) + 0.5 (1,-1)
    EXPECT_NEAR(hit.barycentricCoordinate.x, 0.25f, 1e-4f);
    EXPECT_NEAR(hit.barycentricCoordinate.y, 0.25f, 1e-4f);
    EXPECT_NEAR(hit.barycentricCoordinate.z, 0.5f, 1e-4f);
}

TEST_F(MeshRayTest, BackfacesAreMissedUnlessTheWorldAsksForThem) {
    Quad("Quad", 1);
    EXPECT_FALSE(Physics::Raycast({0.5f, 0, 0.5f}, {0, 1, 0}));
    Physics::SetQueriesHitBackfaces(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.5f, 0, 0.5f}, {0, 1, 0}, hit));
    EXPECT_NEAR(hit.normal.y, -1, 1e-4f);  // facing the ray
    // (0.5, 0.5) lies on the diagonal both triangles share, so this also fixes which of them is
    // named on a tie.
    EXPECT_EQ(hit.triangleIndex, 0);
}

TEST_F(MeshRayTest, AScaledAndTurnedMeshIsHitWhereItStands) {
    MeshCollider* quad = Quad("Quad", 0);
    // The transform changes after the collider exists and no call here announces it, so the query
    // has to use the current pose.
    quad->transform()->SetLocalScale({3, 1, 3});
    quad->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // its front faces +z
    quad->transform()->SetPosition({0, 2, 4});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({2.5f, 2, 0}, {0, 0, 1}));  // from behind
    ASSERT_TRUE(Physics::Raycast({2.5f, 2, 8}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1, 1e-4f);
    // Undoing the scale comes first: 2.5 / 3 = 0.833 in the mesh's own x, then (0.833 + 1) / 2 =
    // 0.917.
    EXPECT_NEAR(hit.textureCoord.x, (2.5f / 3 + 1) / 2, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({3.5f, 2, 8}, {0, 0, -1}));  // past its scaled edge
}

}  // namespace
}  // namespace hs::physics::test
