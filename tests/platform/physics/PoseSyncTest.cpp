#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

class PoseSyncRig;

struct Change {
    const char* name;
    std::function<void(PoseSyncRig&)> make;
    float x;                // where the ray looks afterwards
    const char* seen;       // what it must meet there
    bool bodyKept = false;  // the body's collision world is the persistent scene's
};
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

// Three hierarchies: scenery (a pillar, and a sign without a collider), a
// player (a body box) and a crate, a lone root. Queries pass over a
// hierarchy that stood still since it was last synced, so every change
// that can move a collider must still show.
class PoseSyncRig : public PhysicsTest {
public:
    PoseSyncRig() {
        map = Object("Map", {0, 0, 0});
        pillar = Box("Pillar", {-5, 0.5f, 0}, {1, 1, 1});
        pillar->transform()->SetParent(map->transform());
        sign = engine::GameObject::Create("Sign", map->transform());
        sign->transform()->SetPosition({0, 4, 0});
        player = Object("Player", {0, 0, 0});
        body = Box("Body", {0, 0.5f, 0}, {1, 1, 1});
        body->transform()->SetParent(player->transform());
        crate = Box("Crate", {5, 0.5f, 2}, {1, 1, 1});
        Seen(0);  // every hierarchy synced once
    }

    // What a downward ray at x meets, "Name@top", or "(none)".
    static std::string Seen(float x) {
        RaycastHit hit;
        if (!Physics::Raycast({x, 20, 0}, Vector3::down, hit)) return "(none)";
        char top[16];
        std::snprintf(top, sizeof top, "%.2f", hit.point.y);
        return hit.collider->name() + "@" + top;
    }

    using PhysicsTest::Object;
    std::uint64_t Visited() { return PhysicsWorld::Of(world).collidersVisited(); }

    engine::GameObject* map = nullptr;
    BoxCollider* pillar = nullptr;
    engine::GameObject* sign = nullptr;
    engine::GameObject* player = nullptr;
    BoxCollider* body = nullptr;
    BoxCollider* crate = nullptr;
};

class PoseSyncTest : public PoseSyncRig, public ::testing::WithParamInterface<Change> {};

const Change kChanges[] = {
    {"a leaf moves", [](PoseSyncRig& t) { t.body->transform()->SetLocalPosition({0, 2, 0}); }, 0, "Body@2.50"},
    {"a leaf turns", [](PoseSyncRig& t) { t.body->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 45)); }, 0,
     "Body@1.22"},  // Bullet rounds the edge
    {"its parent moves", [](PoseSyncRig& t) { t.player->transform()->SetPosition({0, 3, 0}); }, 0, "Body@4.00"},
    {"its parent scales", [](PoseSyncRig& t) { t.player->transform()->SetLocalScale({1, 3, 1}); }, 0, "Body@3.00"},
    {"scenery moves while the player stands still",
     [](PoseSyncRig& t) { t.pillar->transform()->SetPosition({0, 5, 0}); }, 0, "Pillar@5.50"},
    {"re-parented under a still root that then moves",
     [](PoseSyncRig& t) {
         t.body->transform()->SetParent(t.crate->transform());
         EXPECT_EQ(PoseSyncRig::Seen(0), "Body@1.00");
         t.crate->transform()->SetPosition({5, 2.5f, 2});
     },
     0, "Body@3.00"},
    {"its root goes under a still root that then moves",
     [](PoseSyncRig& t) {
         t.player->transform()->SetParent(t.map->transform());
         EXPECT_EQ(PoseSyncRig::Seen(0), "Body@1.00");
         t.map->transform()->SetPosition({0, 1, 0});
     },
     0, "Body@2.00"},
    {"made a root of its own that then moves",
     [](PoseSyncRig& t) {
         t.body->transform()->SetParent(nullptr);
         EXPECT_EQ(PoseSyncRig::Seen(0), "Body@1.00");
         t.player->transform()->SetPosition({0, 7, 0});  // its old root: nothing follows
         t.body->transform()->SetPosition({0, 2.5f, 0});
     },
     0, "Body@3.00"},
    {"its hierarchy is kept across loads", [](PoseSyncRig& t) { engine::DontDestroyOnLoad(t.player); }, 0,
     "Body@1.00", true},
    {"re-parented under a kept root",
     [](PoseSyncRig& t) {
         engine::GameObject* kept = engine::GameObject::Create("Kept");
         engine::DontDestroyOnLoad(kept);
         EXPECT_EQ(PoseSyncRig::Seen(0), "Body@1.00");
         t.body->transform()->SetParent(kept->transform());
     },
     0, "Body@1.00", true},
    {"deactivated", [](PoseSyncRig& t) { t.body->gameObject()->SetActive(false); }, 0, "(none)"},
    {"moved while its root is inactive, then activated",
     [](PoseSyncRig& t) {
         t.player->SetActive(false);
         EXPECT_EQ(PoseSyncRig::Seen(0), "(none)");
         t.player->transform()->SetPosition({0, 2, 0});
         EXPECT_EQ(PoseSyncRig::Seen(0), "(none)");
         t.player->SetActive(true);
     },
     0, "Body@3.00"},
    {"destroyed", [](PoseSyncRig& t) { engine::DestroyImmediate(t.body->gameObject()); }, 0, "(none)"},
    {"its root destroyed", [](PoseSyncRig& t) { engine::DestroyImmediate(t.player); }, 0, "(none)"},
    {"a collider added under a still root that then moves",
     [](PoseSyncRig& t) {
         t.sign->AddComponent<BoxCollider>();
         EXPECT_EQ(PoseSyncRig::Seen(0), "Sign@4.50");
         t.map->transform()->SetPosition({0, 1, 0});
     },
     0, "Sign@5.50"},
    {"a collider added to a lone root that then moves",
     [](PoseSyncRig& t) {
         engine::GameObject* lone = t.Object("Lone", {0, 6, 0});
         lone->AddComponent<BoxCollider>();
         EXPECT_EQ(PoseSyncRig::Seen(0), "Lone@6.50");
         lone->transform()->SetPosition({0, 7, 0});
     },
     0, "Lone@7.50"},
    {"a lone root's collider destroyed, then its root moves",
     [](PoseSyncRig& t) {
         engine::GameObject* crate = t.crate->gameObject();
         engine::DestroyImmediate(t.crate);
         crate->transform()->SetPosition({0, 5, 0});
     },
     0, "Body@1.00"},
    {"a shape edit under a still root", [](PoseSyncRig& t) { t.pillar->SetSize({1, 4, 1}); }, -5, "Pillar@2.50"},
};

TEST_P(PoseSyncTest, AChangeThatMovesAColliderIsSeenByTheNextQuery) {
    const Change& change = GetParam();
    player->transform()->SetPosition({0, 0, 0.25f});  // the epoch moves on while the others stand still
    EXPECT_EQ(Seen(0), "Body@1.00");
    engine::Ref<BoxCollider> watched(body);
    change.make(*this);
    EXPECT_EQ(Seen(change.x), change.seen);
    if (watched && watched->physicsScene()) {
        EXPECT_EQ(&watched->physicsScene()->scene() == &world.persistentScene(), change.bodyKept);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PoseSyncTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A query looks only at the colliders of hierarchies that changed since
// they were last synced.
TEST_F(PoseSyncRig, AHierarchyThatStoodStillIsPassedOverWhole) {
    const auto visitedBy = [&](const std::function<void()>& change) {
        const std::uint64_t before = Visited();
        change();
        Seen(0);
        return Visited() - before;
    };
    EXPECT_EQ(visitedBy([&] { player->transform()->SetPosition({0, 1, 0}); }), 1u);
    EXPECT_EQ(visitedBy([&] { crate->transform()->SetPosition({5, 1, 2}); }), 1u);
    EXPECT_EQ(visitedBy([&] { sign->transform()->SetPosition({1, 4, 0}); }), 1u);  // the map's pillar
    EXPECT_EQ(visitedBy([] {}), 0u);
    // A new parent anywhere groups them again: each is looked at once.
    EXPECT_EQ(visitedBy([&] { sign->transform()->SetParent(nullptr); }), 3u);
    EXPECT_EQ(visitedBy([&] { player->transform()->SetPosition({0, 2, 0}); }), 1u);
}

// A collider on a layer the queries do not ask for is kept in a list of
// those left behind, not looked at again with its hierarchy every time.
TEST_F(PoseSyncRig, AColliderLeftBehindIsSyncedFromItsListOnly) {
    body->gameObject()->SetLayer(8);
    auto sceneryRay = [] {
        RaycastHit hit;
        return Physics::Raycast({5, 20, 2}, Vector3::down, hit, 40, 1 << 0) ? hit.collider->name() : "(none)";
    };
    player->transform()->SetPosition({0, 1, 0});
    EXPECT_EQ(sceneryRay(), "Crate");
    const std::uint64_t before = Visited();
    crate->transform()->SetPosition({5, 1, 2});
    EXPECT_EQ(sceneryRay(), "Crate");
    EXPECT_EQ(Visited() - before, 1u);  // the crate: the body waits in the list
    EXPECT_EQ(Seen(0), "Body@2.00");  // its hierarchy stood still: the list brings it
}

}  // namespace
}  // namespace hs::physics::test
