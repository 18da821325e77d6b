/*
 * Checks when physics queries see a collider and where they find it, as its transform, enabled
 * state, layer, mesh, scene or world changes. Most tests change something and then cast a ray
 * straight down, comparing the name or height of the first thing met with a value worked out by
 * hand. No simulation step is run between a change and the query, so the queries themselves must
 * pick up pending changes. The static Physics calls work on the world whose scope is current.
 */
#include <functional>

#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

// What a downward ray from high above (0, 0) meets, and at what height.
std::string Below(float* height = nullptr) {
    RaycastHit hit;
    if (!Physics::Raycast({0, 10, 0}, Vector3::down, hit)) return "(none)";
    // On a miss the caller's height is left untouched, so check the returned name before relying
    // on it.
    if (height) *height = hit.point.y;
    return hit.collider->name();
}

class ColliderTest : public PhysicsTest {};

TEST_F(ColliderTest, AColliderFollowsItsObjectAndItsParent) {
    engine::GameObject* parent = Object("Parent", {5, 0, 0});
    BoxCollider* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    // Passing false keeps the local position, so the box moves to its parent instead of staying at
    // the origin.
    box->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(Below(), "(none)");  // it stands at x = 5

    parent->transform()->SetPosition({0, 1, 0});
    float top = 0;
    EXPECT_EQ(Below(&top), "Box");
    // The parent lifts the centre to y = 1 and half the box's height adds 0.5.
    EXPECT_NEAR(top, 1.5f, 1e-4f);

    parent->transform()->SetLocalScale({1, 4, 1});
    EXPECT_EQ(Below(&top), "Box");
    // Scaled by 4 the half height is 2, so the top is 1 + 2 = 3.
    EXPECT_NEAR(top, 3, 1e-4f);

    box->SetCenter({0, 0.5f, 0});  // local units: scaled by the parent
    EXPECT_EQ(Below(&top), "Box");
    // The centre offset becomes 0.5 * 4 = 2: the box is centred at y = 3 and spans 1 to 5, as the
    // bounds below confirm.
    EXPECT_NEAR(top, 5, 1e-4f);

    Bounds bounds = box->bounds();
    EXPECT_NEAR(bounds.max().y, 5, 1e-3f);
    EXPECT_NEAR(bounds.min().y, 1, 1e-3f);
}

TEST_F(ColliderTest, OnlyAnEnabledColliderOnAnActiveObjectIsSeen) {
    BoxCollider* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    // The order matters: a step that hides the box is undone by the next one, and destruction
    // comes last because the steps share the box pointer.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"(none)", [&] { box->SetEnabled(false); }},
        {"Box", [&] { box->SetEnabled(true); }},
        {"(none)", [&] { box->gameObject()->SetActive(false); }},
        {"Box", [&] { box->gameObject()->SetActive(true); }},
        {"(none)", [&] { box->gameObject()->SetLayer(Physics::kIgnoreRaycastLayer); }},
        {"Box", [&] { box->gameObject()->SetLayer(0); }},
        {"(none)", [&] { world.DestroyImmediate(box->gameObject()); }},
    };
    for (const auto& [expected, step] : steps) {
        step();
        EXPECT_EQ(Below(), expected);
    }
    // With its only collider destroyed, no scene counts as active any more.
    EXPECT_EQ(PhysicsWorld::Of(world).ActiveScenes().size(), 0u);
}

// A ray or an overlap on some layers brings only their colliders up to
// date; one left behind must still be seen where it stands once a later
// query can see it: after a change of layer, by a ray or an overlap on its
// layer, by a sweep, and never after it went away.
TEST_F(ColliderTest, AColliderARayOnOtherLayersLeftBehindIsSeenWhereItStandsLater) {
    constexpr int kMoverLayer = 8;
    constexpr int kScenery = 1 << 0;
    constexpr int kMovers = 1 << kMoverLayer;
    // The height a downward ray at x = 3 on `mask` meets, or -1.
    auto heightAt = [](int mask) {
        RaycastHit hit;
        // The ray runs from y = 10 down to y = -10. No surface here has its top at -1, so that
        // value can stand for a miss.
        return Physics::Raycast({3, 10, 0}, Vector3::down, hit, 20, mask) ? hit.point.y : -1.0f;
    };
    // Each query must answer 4.5, the top of the mover after its move to y = 4; a stale pose would
    // give 1.5 or a miss.
    const std::pair<const char*, std::function<float(BoxCollider&)>> laterQueries[] = {
        {"its layer changes", [&](BoxCollider& box) {
             box.gameObject()->SetLayer(0);
             return heightAt(kScenery);
         }},
        {"a ray on its layer", [&](BoxCollider&) { return heightAt(kMovers); }},
        {"a ray on every layer", [&](BoxCollider&) { return heightAt(~0); }},
        {"an overlap on its layer", [&](BoxCollider&) {
             // The small sphere lies inside the moved box, which spans 3.5 to 4.5, and clear of
             // the old place at 0.5 to 1.5. A single overlap is turned into 4.5 so that one check
             // fits all cases.
             return Physics::OverlapSphere({3, 4, 0}, 0.1f, kMovers).size() == 1 ? 4.5f : -1.0f;
         }},
        {"a sweep", [&](BoxCollider&) {
             RaycastHit hit;
             return Physics::SphereCast({3, 10, 0}, 0.1f, Vector3::down, hit, 20, kMovers) ? hit.point.y : -1.0f;
         }},
    };
    for (const auto& [later, query] : laterQueries) {
        SCOPED_TRACE(later);
        BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        BoxCollider* box = Box("Mover", {3, 1, 0}, {1, 1, 1}, kMoverLayer);
        // This query records the mover at its first place, so that the move below leaves an
        // outdated pose behind.
        EXPECT_NEAR(heightAt(kMovers), 1.5f, 1e-3f);
        box->transform()->SetPosition({3, 4, 0});
        // The mover is on the ray's path but off its mask, so the floor's top at 0 is met instead.
        EXPECT_NEAR(heightAt(kScenery), 0, 1e-3f);  // the mover is left as it was
        EXPECT_NEAR(query(*box), 4.5f, 1e-2f);
        world.DestroyImmediate(box->gameObject());
        world.DestroyImmediate(floor->gameObject());
    }

    // Without a floor, the scenery queries below find nothing and serve only to leave the mover's
    // latest move pending.
    BoxCollider* box = Box("Mover", {3, 1, 0}, {1, 1, 1}, kMoverLayer);
    box->transform()->SetPosition({3, 4, 0});
    EXPECT_EQ(heightAt(kScenery), -1.0f);
    // Disabling it while a move is pending must not bring it back at either place; enabling it
    // again must show it at the new one.
    box->SetEnabled(false);
    EXPECT_EQ(heightAt(kMovers), -1.0f);
    box->SetEnabled(true);
    EXPECT_NEAR(heightAt(kMovers), 4.5f, 1e-3f);
    box->transform()->SetPosition({3, 2, 0});
    EXPECT_EQ(heightAt(kScenery), -1.0f);
    EXPECT_TRUE(Physics::OverlapSphere({3, 4, 0}, 0.1f, kScenery).empty());  // leaves it behind too
    EXPECT_NEAR(heightAt(kMovers), 2.5f, 1e-3f);
    world.DestroyImmediate(box->gameObject());
    EXPECT_EQ(heightAt(kMovers), -1.0f);
    EXPECT_EQ(heightAt(~0), -1.0f);
}

TEST_F(ColliderTest, ANonFinitePoseTakesTheColliderOutUntilItIsFiniteAgain) {
    BoxCollider* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    box->transform()->SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(Below(), "(none)");
    // The sphere is large enough to take in the box wherever it last stood, so an empty result
    // means it is really out.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 100).empty());
    box->transform()->SetPosition({0, 0, 0});
    EXPECT_EQ(Below(), "Box");
}

TEST_F(ColliderTest, EachSceneHasItsOwnWorldAndQueriesSeeThemAll) {
    // The callback fills the scene on each load, so every load of the level brings a new floor.
    world.RegisterScene("Level", 1, [this](engine::Scene&) { Box("LevelFloor", {0, -0.5f, 0}, {10, 1, 10}); });
    world.LoadScene("Level");
    BoxCollider* kept = Box("Kept", {0, 2, 0}, {1, 1, 1});
    // This moves the box to the persistent scene, which gives two physics scenes and lets it
    // outlive the loads below.
    world.DontDestroyOnLoad(kept->gameObject());

    float top = 0;
    EXPECT_EQ(Below(&top), "Kept");
    EXPECT_EQ(PhysicsWorld::Of(world).ActiveScenes().size(), 2u);
    EXPECT_NE(kept->physicsScene(), nullptr);
    EXPECT_EQ(&kept->physicsScene()->scene(), &world.persistentScene());

    kept->gameObject()->SetActive(false);
    EXPECT_EQ(Below(), "LevelFloor");
    kept->gameObject()->SetActive(true);

    world.LoadScene("Level");  // a fresh copy: the old floor went with its scene
    EXPECT_EQ(Below(), "Kept");
    for (int i = 0; i < 3; ++i) world.LoadScene("Level");
    // Only the persistent scene and the latest level remain; physics scenes kept from earlier
    // loads would raise the count.
    EXPECT_EQ(PhysicsWorld::Of(world).sceneCount(), 2);  // the old levels' worlds are gone
    world.DestroyImmediate(kept->gameObject());
    EXPECT_EQ(Below(&top), "LevelFloor");
    EXPECT_NEAR(top, 0, 1e-4f);
}

TEST_F(ColliderTest, EachWorldQueriesOnlyItsOwnColliders) {
    Box("Mine", {0, 0, 0}, {1, 1, 1});
    engine::World& other = sim.AddWorld("other");
    {
        engine::WorldScope inOther(other);
        EXPECT_EQ(Below(), "(none)");
        // Made under the other world's scope, this box stands higher than "Mine", so the last ray
        // would report it if the worlds shared colliders.
        Box("Theirs", {0, 2, 0}, {1, 1, 1});
        EXPECT_EQ(Below(), "Theirs");
    }
    EXPECT_EQ(Below(), "Mine");
}

TEST_F(ColliderTest, AMeshCanBeSwappedOrClearedAndABadOneIsRefused) {
    MeshCollider* quad = Quad("Quad", 1);
    EXPECT_EQ(Below(), "Quad");
    auto broken = std::make_shared<CollisionMesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 2 is out of range with only two vertices. The refusal must also leave the quad's
    // earlier mesh in place.
    broken->triangles = {0, 1, 2};
    EXPECT_THROW(quad->SetSharedMesh(broken), ArgumentException);
    EXPECT_EQ(Below(), "Quad");
    quad->SetSharedMesh(nullptr);
    EXPECT_EQ(Below(), "(none)");
    // An empty mesh is accepted, unlike the broken one, and gives the ray nothing to meet, just as
    // null does.
    quad->SetSharedMesh(std::make_shared<CollisionMesh>());
    EXPECT_EQ(Below(), "(none)");
}

TEST_F(ColliderTest, LayerMasksAreBuiltFromTheWorldsLayerNames) {
    world.SetLayerName(8, "Walls");
    world.SetLayerName(9, "Players");
    // A name that no layer has adds no bit, so the mask is 256 | 512 = 768.
    EXPECT_EQ(LayerMask::GetMask({"Walls", "Players", "Nowhere"}).value, (1 << 8) | (1 << 9));
    EXPECT_TRUE(LayerMask(1 << 9).Contains(9));
    // Layers run from 0 to 31, the bits of the mask. Contains answers false beyond that, while
    // IgnoreLayerCollision throws.
    EXPECT_FALSE(LayerMask(1 << 9).Contains(32));
    EXPECT_THROW(Physics::IgnoreLayerCollision(0, 32), ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace hs::physics::test
