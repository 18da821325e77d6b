/*
 * Checks the listing of colliders in a box, where each entry pairs a collider with a stamp so that
 * two lists can be compared to detect change. The fixture places three colliders inside the box
 * and one far away; List() runs the query on that fixed box, and Names() drops the stamps when
 * only membership matters.
 */
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/StampedColliders.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

constexpr int kPropLayer = 9;

class StampedCollidersTest : public PhysicsTest {
protected:
    StampedCollidersTest() {
        near = Box("Near", {0, 1, 0}, {1, 1, 1});
        Sphere("Prop", {0, 1, 1.5f}, 0.5f, kPropLayer);
        Sphere("Trigger", {0, 1, -1.5f}, 0.5f)->SetIsTrigger(true);
        Box("Far", {20, 1, 0}, {1, 1, 1});
    }
    // The defaults take in all layers but no triggers. A failed query is recorded without stopping
    // the test.
    std::vector<StampedCollider> List(int mask = ~0, QueryTriggerInteraction rule = QueryTriggerInteraction::Ignore) {
        std::vector<StampedCollider> out;
        EXPECT_TRUE(StampedCollidersInBox(Bounds({0, 1, 0}, {4, 2, 4}), mask, rule, out));
        return out;
    }
    static std::set<std::string> Names(const std::vector<StampedCollider>& list) {
        std::set<std::string> names;
        for (const StampedCollider& c : list) names.insert(NameOf(c.collider));
        return names;
    }
    // Not owned here; kept so that the tests can move and resize this box between two listings.
    BoxCollider* near = nullptr;
};

TEST_F(StampedCollidersTest, ListsWhatLiesInTheBoxOnTheLayersAsTheTriggerRuleSays) {
    struct Case {
        int mask;
        QueryTriggerInteraction rule;
        std::set<std::string> names;
    };
    // UseGlobal expects the same names as Collide, so the global setting in force admits triggers.
    // Asking for the prop layer with Collide still leaves the trigger out: both filters must pass.
    const std::vector<Case> cases = {
        {~0, QueryTriggerInteraction::Ignore, {"Near", "Prop"}},
        {~0, QueryTriggerInteraction::Collide, {"Near", "Prop", "Trigger"}},
        {~0, QueryTriggerInteraction::UseGlobal, {"Near", "Prop", "Trigger"}},
        {1 << kPropLayer, QueryTriggerInteraction::Collide, {"Prop"}},
        {~(1 << kPropLayer), QueryTriggerInteraction::Ignore, {"Near"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(List(c.mask, c.rule)), c.names) << c.mask;
}

TEST_F(StampedCollidersTest, TheListChangesWithAnyChangeOfWhatIsInIt) {
    const std::vector<StampedCollider> before = List();
    // Vectors compare element by element, so an unchanged world must give the same order as well
    // as the same stamps.
    EXPECT_EQ(List(), before);  // nothing changed
    // A shift of 0.1 keeps the collider in the box, so the difference must come from its stamp and
    // not from its membership.
    near->transform()->SetPosition({0.1f, 1, 0});
    const std::vector<StampedCollider> moved = List();
    EXPECT_NE(moved, before);
    near->SetSize({1, 2, 1});
    EXPECT_NE(List(), moved);
    near->transform()->SetPosition({20, 1, 5});  // out of the box
    EXPECT_EQ(Names(List()), (std::set<std::string>{"Prop"}));
}

TEST_F(StampedCollidersTest, ABoxThatIsNotFiniteListsNothing) {
    // Starts with an entry in it, so the check for an empty list proves that a refused query
    // clears old contents.
    std::vector<StampedCollider> out{{near, 1}};
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(StampedCollidersInBox(Bounds({0, inf, 0}, {1, 1, 1}), ~0, QueryTriggerInteraction::Ignore, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace hs::physics::test
