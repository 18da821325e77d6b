/*
 * Checks the overlap queries of Physics in a small scene: which colliders a sphere, box or capsule
 * touches, and how the buffer forms count and leave out. Hand-worked cases pin down names and
 * counts first. The last two tests then take OverlapSphere as the reference and compare
 * SphereTouches and MarkSpheresTouching with it point by point, so they show agreement and lean on
 * the earlier cases for correctness. gtest makes a new fixture for each test, so a collider added
 * or disabled in one is not met in another.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kPropLayer = 9;

// A floor (top y = 0), a box whose -x face is at x = 2, a ball round
// (0, 1, 3) on layer 9, a trigger ball round (0, 1, -3), a capsule along x
// round (-3, 1, 0) and a mesh square at y = 2.
class OverlapTest : public PhysicsTest {
protected:
    // Six colliders in all, each with its own name. The buffer tests count on the six and the
    // cases on the names, so a new piece of scenery here needs new expectations there.
    OverlapTest() {
        Floor();
        Box("Box", {2.5f, 0.5f, 0}, {1, 1, 1});
        Sphere("Prop", {0, 1, 3}, 0.5f, kPropLayer);
        Sphere("Trigger", {0, 1, -3}, 0.5f)->SetIsTrigger(true);
        auto* capsule = Object("Capsule", {-3, 1, 0})->AddComponent<CapsuleCollider>();
        capsule->SetDirection(0);
        capsule->SetRadius(0.25f);
        capsule->SetHeight(2);
        Quad("Quad", 2);
    }
};

// The set drops the order of the results and merges equal names. As names in the scene are unique,
// fewer names than results means a collider was reported twice.
std::set<std::string> Names(std::span<Collider* const> found) {
    std::set<std::string> names;
    for (Collider* collider : found) names.insert(collider->name());
    return names;
}

struct OverlapCase {
    const char* name;
    std::function<std::vector<Collider*>()> query;
    std::set<std::string> expected;
};

TEST_F(OverlapTest, EveryColliderTouchedIsReported) {
    using Q = QueryTriggerInteraction;
    // Touching counts as overlap: a sphere of radius 0.5 at y = 0.5 ends exactly on the floor's
    // top at 0 and finds it, while at y = 0.6 it ends at 0.1 and finds nothing. At x = 1.5 it also
    // ends at x = 2, the box's face. NaN, a negative radius or a zero rotation must give an empty
    // result.
    const OverlapCase cases[] = {
        {"a sphere resting on the floor touches it", [] { return Physics::OverlapSphere({0, 0.5f, 0}, 0.5f); },
         {"Floor"}},
        {"a sphere above the floor touches nothing", [] { return Physics::OverlapSphere({0, 0.6f, 0}, 0.5f); }, {}},
        {"a sphere reaching the box's face and the floor",
         [] { return Physics::OverlapSphere({1.5f, 0.5f, 0}, 0.5f); }, {"Floor", "Box"}},
        {"a big sphere, everything", [] { return Physics::OverlapSphere({0, 1, 0}, 6); },
         {"Floor", "Box", "Prop", "Trigger", "Capsule", "Quad"}},
        {"a big sphere, triggers ignored",
         [] { return Physics::OverlapSphere({0, 1, 0}, 6, Physics::AllLayers, Q::Ignore); },
         {"Floor", "Box", "Prop", "Capsule", "Quad"}},
        {"a big sphere, the prop's layer only",
         [] { return Physics::OverlapSphere({0, 1, 0}, 6, 1 << kPropLayer); }, {"Prop"}},
        {"a sphere within the capsule's length", [] { return Physics::OverlapSphere({-3.9f, 1, 0}, 0.1f); },
         {"Capsule"}},
        {"a box turned to reach the prop",
         [] {
             // The half extent of 1.2 along z takes the box from 1.5 to 2.7, past the prop's near
             // side at 2.5.
             return Physics::OverlapBox({0, 1, 1.5f}, {0.1f, 0.1f, 1.2f}, Quaternion::identity);
         },
         {"Prop"}},
        {"the same box turned across", [] {
             // A quarter turn round y lays the long side along x, so in z the box ends at 1.6,
             // short of the prop.
             return Physics::OverlapBox({0, 1, 1.5f}, {0.1f, 0.1f, 1.2f}, Quaternion::Euler(0, 90, 0));
         },
         {}},
        {"a capsule lying through the box and the prop",
         [] { return Physics::OverlapCapsule({2.5f, 1.2f, 0}, {0, 1.2f, 3}, 0.3f); }, {"Box", "Prop"}},
        {"a sphere crossing the mesh's plane",
         [] { return Physics::OverlapSphere({0.5f, 2.1f, 0.5f}, 0.2f); }, {"Quad"}},
        {"NaN centre", [] { return Physics::OverlapSphere({kNaN, 0, 0}, 6); }, {}},
        {"NaN radius", [] { return Physics::OverlapSphere({0, 0, 0}, kNaN); }, {}},
        {"negative radius", [] { return Physics::OverlapSphere({0, 0, 0}, -1); }, {}},
        {"NaN half extents", [] { return Physics::OverlapBox({0, 1, 0}, {kNaN, 1, 1}); }, {}},
        {"zero rotation", [] { return Physics::OverlapBox({0, 1, 0}, {1, 1, 1}, Quaternion(0, 0, 0, 0)); }, {}},
        {"NaN capsule end", [] { return Physics::OverlapCapsule({0, 1, 0}, {0, kNaN, 0}, 1); }, {}},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = c.query();
        EXPECT_EQ(found.size(), Names(found).size()) << "a collider reported twice";
        EXPECT_EQ(Names(found), c.expected);
    }
}

TEST_F(OverlapTest, BufferFormsFillWhatFitsAndCountIt) {
    std::array<Collider*, 8> room{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 1, 0}, 6, room), 6);
    // With room for two of the six, the count returned is what was written, not what was touched.
    std::array<Collider*, 2> two{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 1, 0}, 6, two), 2);
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({2.5f, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, room), 1);
    EXPECT_EQ(room[0]->name(), "Box");
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({-3, 1, 0}, {-3, 3, 0}, 0.1f, room, Physics::AllLayers,
                                              QueryTriggerInteraction::Ignore),
              1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, kNaN, 0}, 1, room), 0);
}

TEST_F(OverlapTest, IgnoredCollidersAreLeftOutOfTheBufferForms) {
    std::array<Collider*, 8> room{};
    const int all = Physics::OverlapSphereNonAlloc({0, 1, 0}, 6, room);
    // Whichever two came first are ignored, so no order of results is assumed: six touched less
    // two leaves four.
    std::array<Collider*, 2> ignore{room[0], room[1]};
    std::array<Collider*, 8> rest{};
    const int left = Physics::OverlapSphereNonAlloc({0, 1, 0}, 6, rest, ignore, Physics::AllLayers,
                                                    QueryTriggerInteraction::UseGlobal);
    EXPECT_EQ(left, all - 2);
    for (int i = 0; i < left; ++i) {
        EXPECT_NE(rest[static_cast<std::size_t>(i)], ignore[0]);
        EXPECT_NE(rest[static_cast<std::size_t>(i)], ignore[1]);
    }
    // An assertion, because room still holds the big sphere's results: if this query found
    // nothing, room[0] could be some other collider and the next check would mean little.
    ASSERT_EQ(Physics::OverlapBoxNonAlloc({2.5f, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, room), 1);
    std::array<Collider*, 1> box{room[0]};
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({2.5f, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, rest, box, Physics::AllLayers,
                                          QueryTriggerInteraction::UseGlobal),
              0);
}

// The one-collider test answers as the scene's sphere query does, over a
// grid round every shape (the box's rounded edges and the mesh included),
// placed off the exact touching distances where float error decides.
TEST_F(OverlapTest, ASphereTouchesOneColliderExactlyWhenTheSceneQueryFindsIt) {
    const std::vector<Collider*> all = world.FindObjectsOfType<Collider>();
    int touching = 0;
    for (float radius : {0.0f, 0.03f, 0.3f}) {
        for (float x = -4.0037f; x <= 4; x += 0.2311f) {
            for (float y = -0.5013f; y <= 2.5f; y += 0.1709f) {
                for (float z = -3.6021f; z <= 3.6f; z += 0.2897f) {
                    const Vector3 p(x, y, z);
                    // Collide is asked for by name so that the trigger ball is in the reference
                    // too, since SphereTouches is expected to report triggers like other
                    // colliders.
                    const std::vector<Collider*> found =
                        Physics::OverlapSphere(p, radius, Physics::AllLayers, QueryTriggerInteraction::Collide);
                    for (Collider* c : all) {
                        const bool expected = std::find(found.begin(), found.end(), c) != found.end();
                        touching += expected ? 1 : 0;
                        ASSERT_EQ(Physics::SphereTouches(*c, p, radius), expected)
                            << c->name() << " at " << x << "," << y << "," << z << " r " << radius;
                    }
                }
            }
        }
    }
    // Two tests that both answered false everywhere would agree as well, so enough real contacts
    // must have been compared.
    EXPECT_GT(touching, 1000);
    Collider* box = nullptr;
    for (Collider* c : all) box = c->name() == "Box" ? c : box;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Physics::SphereTouches(*box, {2.5f, 0.5f, 0}, 0.1f));
    // The sphere's centre is still inside the box, so only the disabling can change the answer.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::SphereTouches(*box, {2.5f, 0.5f, 0}, 0.1f));
    EXPECT_FALSE(Physics::SphereTouches(*box, {kNaN, 0.5f, 0}, 0.1f));
}

// Many spheres against one collider at once, round points in a turned and
// scaled frame of their own, answer as the scene's sphere query does for
// each point: turned and scaled colliders included, a thin box among them.
TEST_F(OverlapTest, SpheresInAFrameOfTheirOwnTouchAColliderExactlyWhenTheSceneQueryFindsThem) {
    BoxCollider* turned = Box("TurnedBox", {1, 1.2f, -2}, {1.5f, 0.4f, 0.8f});
    turned->transform()->SetRotation(Quaternion::Euler(30, 45, 10));
    // The scale multiplies the size {1.5, 0.4, 0.8} axis by axis into {1.5, 0.8, 0.4}, so ignoring
    // it would test a box of another shape.
    turned->transform()->SetLocalScale({1, 2, 0.5f});
    BoxCollider* thin = Box("ThinBox", {-1.5f, 1, 2}, {1, 0.01f, 1});
    thin->transform()->SetRotation(Quaternion::Euler(0, 0, 60));
    auto* capsule = Object("TurnedCapsule", {-1.5f, 1, -1.5f})->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.5f);
    capsule->transform()->SetRotation(Quaternion::Euler(70, 20, 0));

    const Matrix4x4 frame = Matrix4x4::TRS({0.2f, 1, 0.1f}, Quaternion::Euler(15, -35, 5), {1.3f, 0.8f, 1.1f});
    std::vector<Vector3> points;
    for (float x = -3.5037f; x <= 3.5f; x += 0.1911f)
        for (float y = -1.5013f; y <= 1.6f; y += 0.1409f)
            for (float z = -3.0021f; z <= 3; z += 0.2297f) points.emplace_back(x, y, z);
    // Must stay the last point: the loop below stops one short of the end, and touched.back()
    // checks this one by itself.
    points.emplace_back(kNaN, 0, 0);

    const std::vector<Collider*> all = world.FindObjectsOfType<Collider>();
    for (float radius : {0.0f, 0.03f, 0.25f}) {
        int touching = 0;
        for (Collider* c : all) {
            std::vector<std::uint8_t> touched(points.size(), 0);
            // The points are in the frame's coordinates but the radius is in world units: the
            // reference query moves each point by the frame and uses the same radius unscaled,
            // though the frame stretches x by 1.3.
            Physics::MarkSpheresTouching(*c, frame, points, radius, touched);
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const std::vector<Collider*> found = Physics::OverlapSphere(
                    frame.MultiplyPoint3x4(points[i]), radius, Physics::AllLayers, QueryTriggerInteraction::Collide);
                const bool expected = std::find(found.begin(), found.end(), c) != found.end();
                touching += expected ? 1 : 0;
                ASSERT_EQ(touched[i] != 0, expected) << c->name() << " at point " << i << " r " << radius;
            }
            EXPECT_EQ(touched.back(), 0) << "a NaN point touches nothing";
        }
        EXPECT_GT(touching, 1000) << "r " << radius;
    }

    // Points already marked stay marked and the rest are still tested.
    std::vector<std::uint8_t> touched(points.size(), 1);
    // The first point is a corner of the grid, out of the turned box's reach, so it must stay 0.
    // The other marks must be kept even where the box is not touched, which leaves one fewer than
    // the number of points.
    touched[0] = 0;
    Physics::MarkSpheresTouching(*turned, frame, points, 0.03f, touched);
    EXPECT_EQ(std::count(touched.begin(), touched.end(), 1), static_cast<std::ptrdiff_t>(points.size() - 1));
}

}  // namespace
}  // namespace hs::physics::test
