// An object's activity in the hierarchy is kept on the object: it must
// follow every change of its own flag, of any ancestor's and of its parent.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

// Works the answer out anew from the object's own flag and those of all its ancestors, without
// reading the stored activity. That makes it an independent reference for activeInHierarchy.
bool ActiveFromChain(const GameObject& go) {
    for (const Transform* t = go.transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

struct Objects {
    GameObject* top;
    GameObject* mid;
    GameObject* leaf;
    GameObject* hidden;  // an inactive root
};

TEST(ActivityTest, ActiveInHierarchyFollowsEveryChangeAboveIt) {
    struct Case {
        const char* name;
        std::function<void(Objects&)> change;
        bool leafActive;
    };
    const std::vector<Case> cases{
        {"top deactivated", [](Objects& o) { o.top->SetActive(false); }, false},
        {"top deactivated and back", [](Objects& o) {
             o.top->SetActive(false);
             o.top->SetActive(true);
         }, true},
        {"mid off while top goes off and on", [](Objects& o) {
             // Switching top back on must not wake mid, whose own flag is still off, nor leaf
             // below it.
             o.mid->SetActive(false);
             o.top->SetActive(false);
             o.top->SetActive(true);
         }, false},
        {"mid and top off, mid back on", [](Objects& o) {
             // Mid's own flag is on again at the end, but top is still off, so the change must not
             // reach leaf.
             o.top->SetActive(false);
             o.mid->SetActive(false);
             o.mid->SetActive(true);
         }, false},
        {"leaf moved under the inactive root", [](Objects& o) { o.leaf->transform()->SetParent(o.hidden->transform()); }, false},
        {"leaf moved under the inactive root and out", [](Objects& o) {
             // With no parent, leaf becomes a root and only its own flag counts.
             o.leaf->transform()->SetParent(o.hidden->transform());
             o.leaf->transform()->SetParent(nullptr);
         }, true},
        {"mid moved under the inactive root", [](Objects& o) { o.mid->transform()->SetParent(o.hidden->transform()); }, false},
        {"the inactive root moved under leaf, then activated", [](Objects& o) {
             // A child's state has no effect on its parent, so leaf stays active. The loop over
             // all objects below checks that hidden itself came on.
             o.hidden->transform()->SetParent(o.leaf->transform());
             o.hidden->SetActive(true);
         }, true},
        {"leaf leaves an inactive mid", [](Objects& o) {
             // Leaf ends up under top and hidden, both active, while mid stays off beside it. The
             // last two steps switch leaf off and on again from two levels up.
             o.mid->SetActive(false);
             o.leaf->transform()->SetParent(o.top->transform());
             o.top->transform()->SetParent(o.hidden->transform());
             o.hidden->SetActive(true);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulation for each case keeps one case's hierarchy from reaching the next. The
        // scope is declared after it and so ends first.
        testing::Sim sim;
        World& world = sim.AddWorld("main");
        WorldScope scope(world);
        Objects o;
        o.top = GameObject::Create("top");
        o.mid = GameObject::Create("mid", o.top->transform());
        o.leaf = GameObject::Create("leaf", o.mid->transform());
        o.hidden = GameObject::Create("hidden");
        o.hidden->SetActive(false);
        auto* behaviour = o.leaf->AddComponent<Journal>(nullptr, "leaf");

        c.change(o);

        EXPECT_EQ(o.leaf->activeInHierarchy(), c.leafActive);
        // The component's own enabled flag is left alone, so its answer must equal the object's
        // activity.
        EXPECT_EQ(behaviour->isActiveAndEnabled(), c.leafActive);
        for (GameObject* go : {o.top, o.mid, o.leaf, o.hidden}) {
            SCOPED_TRACE(go->name());
            EXPECT_EQ(go->activeInHierarchy(), ActiveFromChain(*go));
        }
        // A new child has seen none of the changes, so it must take its activity from its parent
        // when it is created.
        GameObject* under = GameObject::Create("under", o.leaf->transform());
        EXPECT_EQ(under->activeInHierarchy(), c.leafActive);
    }
}

}  // namespace
}  // namespace hs::engine::test
