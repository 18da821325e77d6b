#include <optional>
#include <vector>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Neighbourhood.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

using detail::Neighbourhood;
using detail::QueryFilter;

constexpr int kOtherLayer = 3;

// Every kind of shape a move meets, over two scenes: boxes (one turned into
// a slope, two side by side whose seam makes ties), an upright capsule, a
// sphere, a mesh, a step; a trigger, a box on a layer the filter may leave
// out, and a character standing among them that the filter may exclude.
class NeighbourhoodTest : public PhysicsTest {
protected:
    NeighbourhoodTest() {
        world.RegisterScene("Level", 1, [this](engine::Scene&) {
            Floor();
            Box("SeamLeft", {-1.5f, 0.25f, 2}, {1, 0.5f, 2});
            Box("SeamRight", {-0.5f, 0.25f, 2}, {1, 0.5f, 2});
            Box("Wall", {3, 1.5f, 0}, {0.5f, 3, 6});
            Box("Step", {0, 0.15f, -2}, {2, 0.3f, 1});
            Box("Slope", {-3, 0, -1}, {3, 1, 3})->transform()->SetRotation(Quaternion::Euler(0, 0, 30));
            auto* pillar = Object("Pillar", {1.5f, 1, 1.5f})->AddComponent<CapsuleCollider>();
            pillar->SetRadius(0.3f);
            pillar->SetHeight(2);
            Sphere("Ball", {-2, 1.2f, 3.5f}, 0.4f);
            Quad("Mesh", 1.6f)->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
            Box("Trigger", {1, 1, -1}, {1, 1, 1})->SetIsTrigger(true);
            Box("OtherLayer", {-1, 1, -1}, {1, 1, 1}, kOtherLayer);
        });
        world.LoadScene("Level");
        world.DontDestroyOnLoad(Box("Kept", {0.5f, 2.5f, 3}, {1, 0.4f, 1})->gameObject());
        character = Object("Character", {0.5f, 0.2f, 0.5f})->AddComponent<CharacterController>();
        character->SetCenter({0, 1, 0});
        // Moved once after joining, as players are: Bullet then grows a
        // collider's broadphase box by its contact threshold and its tree
        // node by more, where its narrowphase finds hits a little off the
        // shape (a ray 7 cm over the slope's top edge meets it).
        PhysicsWorld::Of(world).SyncAll();
        for (Collider* c : world.FindObjectsOfType<Collider>()) {
            if (c->name() != "Floor" && c->name() != "Wall")
                c->transform()->SetPosition(c->transform()->position() + Vector3(0.013f, 0, 0.007f));
        }
    }

    // What a move asks with, and what a scenery query does.
    std::vector<QueryFilter> Filters() const {
        QueryFilter move;
        move.layerMask = ~(1u << kOtherLayer);
        move.hitTriggers = false;
        move.hitBackfaces = true;
        move.exclude = character;
        return {move, QueryFilter{}};
    }

    detail::Scenes Scenes() { return PhysicsWorld::Of(world).SyncAll(); }

    CharacterController* character = nullptr;
};

testing::AssertionResult SameHits(const std::vector<RaycastHit>& expected, const std::vector<RaycastHit>& actual) {
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << expected.size() << " hits expected, " << actual.size() << " found";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RaycastHit &e = expected[i], &a = actual[i];
        if (e.collider != a.collider || e.distance != a.distance || !(e.point == a.point) ||
            !(e.normal == a.normal) || e.triangleIndex != a.triangleIndex)
            return testing::AssertionFailure()
                   << "hit " << i << ": " << e.collider->name() << " at " << e.distance << " expected, "
                   << a.collider->name() << " at " << a.distance << " found";
    }
    return testing::AssertionSuccess();
}

// Places on a grid over the whole scene, off the shapes' round numbers but
// through the seam at x = -1.
std::vector<Vector3> Grid() {
    std::vector<Vector3> points;
    for (float x = -4; x <= 4; x += 0.75f)
        for (float y = 0.31f; y <= 3.2f; y += 0.47f)
            for (float z = -3.47f; z <= 4.2f; z += 0.71f) points.emplace_back(x, y, z);
    return points;
}

const Vector3 kDirections[] = {Vector3::down, Vector3::up, Vector3::right, Vector3::back,
                               Vector3(1, -1, 0.5f).normalized(), Vector3(-0.3f, 0, 1).normalized()};

// Gathered once round the whole scene, sweeps and penetration tests (of
// shapes upright and turned) and rays answer exactly as the worlds do: the
// same colliders, distances, points and normals, in the same order (so ties
// on the seam go the same way).
TEST_F(NeighbourhoodTest, QueriesAmongTheGatheredAnswerAsTheWorldsDo) {
    const btCapsuleShape capsule(0.45f, 1.2f);
    const btSphereShape sphere(0.3f);
    const btConvexShape* shapes[] = {&capsule, &sphere};
    const long outside = Neighbourhood::OutsideOnThisThread();
    int hits = 0, penetrations = 0, ties = 0;
    for (const QueryFilter& filter : Filters()) {
        const detail::Scenes scenes = Scenes();
        Neighbourhood nearby;
        nearby.Gather(scenes, filter, btVector3(-8, -2, -8), btVector3(8, 6, 8));
        for (Vector3 p : Grid()) {
            for (const btConvexShape* shape : shapes) {
                for (Quaternion turn : {Quaternion::identity, Quaternion::Euler(10, 35, 80)}) {
                    const btTransform pose = detail::ToBt(p, turn);
                    for (Vector3 direction : kDirections) {
                        for (bool closestOnly : {true, false}) {
                            const bool opposingOnly = closestOnly;
                            std::vector<RaycastHit> expected, actual;
                            detail::CollectSweep(scenes, *shape, pose, direction, 0.9f, filter, closestOnly,
                                                 opposingOnly, expected);
                            nearby.CollectSweep(*shape, pose, direction, 0.9f, closestOnly, opposingOnly, actual);
                            ASSERT_TRUE(SameHits(expected, actual)) << "sweep from " << p.x << "," << p.y << "," << p.z;
                            hits += static_cast<int>(expected.size());
                            ties += !closestOnly && expected.size() >= 2 && expected[0].distance == expected[1].distance;
                        }
                    }
                    const auto deep = detail::DeepestPenetration(scenes, *shape, pose, filter);
                    const auto found = nearby.DeepestPenetration(*shape, pose);
                    ASSERT_EQ(deep.has_value(), found.has_value()) << p.x << "," << p.y << "," << p.z;
                    if (deep) {
                        EXPECT_EQ(deep->depth, found->depth);
                        EXPECT_TRUE(deep->normal == found->normal);
                        ++penetrations;
                    }
                }
            }
            for (Vector3 direction : kDirections) {
                for (bool closestOnly : {true, false}) {
                    std::vector<RaycastHit> expected, actual;
                    detail::CollectRay(scenes, p, direction, 2.1f, filter, closestOnly, expected);
                    nearby.CollectRay(p, direction, 2.1f, closestOnly, actual);
                    ASSERT_TRUE(SameHits(expected, actual)) << "ray from " << p.x << "," << p.y << "," << p.z;
                    hits += static_cast<int>(expected.size());
                }
            }
        }
    }
    EXPECT_EQ(Neighbourhood::OutsideOnThisThread(), outside);
    EXPECT_GT(hits, 5000);
    EXPECT_GT(penetrations, 200);
    EXPECT_GT(ties, 0);
}

// A query that reaches beyond the gathered box asks the worlds, so it still
// meets what lies outside; and what lies outside is not gathered.
TEST_F(NeighbourhoodTest, AQueryReachingBeyondTheGatheredBoxAsksTheWorlds) {
    const QueryFilter filter = Filters().front();
    const detail::Scenes scenes = Scenes();
    Neighbourhood nearby;
    nearby.Gather(scenes, filter, btVector3(-0.3f, 0.3f, -0.3f), btVector3(0.3f, 1, 0.3f));
    EXPECT_EQ(nearby.gathered(), 0u);  // between the floor, the mesh and the wall

    const long outside = Neighbourhood::OutsideOnThisThread();
    std::vector<RaycastHit> hits;
    nearby.CollectRay({0, 0.6f, 0}, Vector3::right, 5, true, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(NameOf(hits[0].collider), "Wall");
    hits.clear();
    const btCapsuleShape capsule(0.2f, 0.2f);
    nearby.CollectSweep(capsule, detail::ToBt(Vector3{0, 0.6f, 0}, Quaternion::identity), Vector3::down, 2, true, true,
                        hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(NameOf(hits[0].collider), "Floor");
    EXPECT_EQ(Neighbourhood::OutsideOnThisThread(), outside + 2);

    // Inside the box there is nothing to meet.
    hits.clear();
    nearby.CollectRay({0, 0.6f, 0}, Vector3::right, 0.25f, true, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(Neighbourhood::OutsideOnThisThread(), outside + 2);
}

struct MoveCase {
    const char* name;
    Vector3 feet;
    Vector3 motion;  // per move
    int moves;
    float stepOffset = 0.3f;
};

// The box a move gathers in bounds every query it makes (so no collider it
// could meet is left out): walking into the wall, up the step, onto the
// slope and along the seam, falling fast onto the mesh, jumping into the
// box above, pushed out of the box it was put into, and landing with no
// step to lift it.
TEST_F(NeighbourhoodTest, EveryQueryOfAMoveStaysInsideTheBoxItGathered) {
    const MoveCase cases[] = {
        {"into the wall", {1.8f, 0.1f, 0}, {0.12f, -0.03f, 0.02f}, 30},
        {"up the step", {0, 0.1f, -0.5f}, {0, -0.03f, -0.1f}, 20},
        {"onto the slope", {-0.8f, 0.1f, -1}, {-0.1f, -0.03f, 0}, 30},
        {"along the seam", {-1, 0.6f, 1}, {0, -0.03f, 0.08f}, 30},
        {"falling onto the mesh", {0, 5, 0}, {0.01f, -0.4f, 0}, 15},
        {"jumping into the box above", {0.5f, 0.1f, 3}, {0, 0.2f, 0}, 10},
        {"pushed out of a box", {-1, 0.5f, -1.2f}, {0.05f, -0.03f, 0}, 5},
        {"standing still", {2, 0.1f, -2.5f}, {0, -0.03f, 0}, 5},
        // Landing at the end of its fall: only the surface probe reaches below.
        {"landing without a step", {0, 0.5f, -3.2f}, {0, -0.21f, 0}, 3, 0},
        {"landing on the step's edge without a step", {0.9f, 0.75f, -1.7f}, {0.02f, -0.23f, 0}, 3, 0},
    };
    character->gameObject()->SetLayer(0);
    for (const MoveCase& c : cases) {
        character->transform()->SetPosition(c.feet);
        character->SetStepOffset(c.stepOffset);
        const long outside = Neighbourhood::OutsideOnThisThread();
        for (int i = 0; i < c.moves; ++i) character->Move(c.motion);
        EXPECT_EQ(Neighbourhood::OutsideOnThisThread(), outside) << c.name;
    }
}

}  // namespace
}  // namespace hs::physics::test
