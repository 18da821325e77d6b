#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

class Marker : public Component {};

// Readers skip work while the epoch stands still, so every change of a
// parent, of sibling order or of the components of an object in a hierarchy
// must move it, and the frequent changes that leave the links alone (poses,
// activity, lone roots coming and going) must not.
class HierarchyEpochTest : public EngineTest {
public:
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    GameObject* sibling = GameObject::Create("sibling", parent->transform());
    GameObject* other = GameObject::Create("other");
    GameObject* lone = GameObject::Create("lone");
};

TEST_F(HierarchyEpochTest, MovesWithEveryChangeOfShapeOnly) {
    child->AddComponent<Marker>();
    const EpochCase<HierarchyEpochTest> cases[] = {
        {"reparented", true, [](HierarchyEpochTest& t) { t.child->transform()->SetParent(t.other->transform()); }},
        {"moved to the root", true, [](HierarchyEpochTest& t) { t.sibling->transform()->SetParent(nullptr); }},
        {"a root parented", true, [](HierarchyEpochTest& t) { t.sibling->transform()->SetParent(t.parent->transform()); }},
        {"sibling order", true, [](HierarchyEpochTest& t) { t.sibling->transform()->SetAsFirstSibling(); }},
        {"new child", true, [](HierarchyEpochTest& t) { GameObject::Create("new", t.parent->transform()); }},
        {"component added to a parent", true, [](HierarchyEpochTest& t) { t.other->AddComponent<Marker>(); }},
        {"component destroyed on a child", true,
         [](HierarchyEpochTest& t) { World::Current().DestroyImmediate(t.child->GetComponent<Marker>()); }},
        {"child destroyed", true, [](HierarchyEpochTest& t) { World::Current().DestroyImmediate(t.child); }},
        {"posed", false, [](HierarchyEpochTest& t) { t.sibling->transform()->SetPosition({1, 2, 3}); }},
        {"deactivated", false, [](HierarchyEpochTest& t) { t.parent->SetActive(false); }},
        {"renamed", false, [](HierarchyEpochTest& t) { t.sibling->SetName("renamed"); }},
        {"new lone root", false, [](HierarchyEpochTest&) { GameObject::Create("new"); }},
        {"component added to a lone root", false, [](HierarchyEpochTest& t) { t.lone->AddComponent<Marker>(); }},
        {"lone root destroyed", false, [](HierarchyEpochTest& t) { World::Current().DestroyImmediate(t.lone); }},
    };
    ExpectEpochCases<HierarchyEpochTest>(*this, world, &World::hierarchyEpoch, cases);
}

}  // namespace
}  // namespace hs::engine::test
