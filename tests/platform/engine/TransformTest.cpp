#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public EngineTest {
protected:
    // A parent at (10, 0, 0), turned 90 degrees to the right, scaled by 2.
    Transform* parent = GameObject::Create("parent")->transform();
    Transform* child = GameObject::Create("child", parent)->transform();

    TransformTest() {
        parent->SetPosition({10, 0, 0});
        parent->SetRotation(Quaternion::Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
        child->SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformTest, WorldPoseComesFromTheChainOfParents) {
    ExpectNear(child->position(), {12, 0, 0});  // local forward is world right
    ExpectNear(child->forward(), Vector3::right);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->TransformPoint({0, 1, 1}), {12, 2, 0});
    ExpectNear(parent->InverseTransformPoint({12, 2, 0}), {0, 1, 1});
    ExpectNear(parent->TransformDirection(Vector3::forward), Vector3::right);
    ExpectNear(parent->InverseTransformDirection(Vector3::right), Vector3::forward);
    ExpectNear(parent->TransformVector(Vector3::forward), {2, 0, 0});
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4(Vector3::zero), {12, 0, 0});

    child->SetPosition({10, 0, -4});
    ExpectNear(child->localPosition(), {2, 0, 0});  // local right is world back
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    auto* other = GameObject::Create("other")->transform();
    child->SetParent(other);
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), Vector3::right);
    ExpectNear(child->localScale(), {2, 2, 2});

    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), {12, 0, 0});
    ExpectNear(child->position(), {10, 0, -24});
}

TEST_F(TransformTest, RotateAndTranslateInSelfOrWorldSpace) {
    auto* t = GameObject::Create("t")->transform();
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    t->Translate(Vector3::forward);
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate(Vector3::forward, Space::World);
    ExpectNear(t->position(), {1, 0, 1});

    t->Rotate({90, 0, 0});  // pitch about its own right axis: looks down
    ExpectNear(t->forward(), Vector3::down);
    t->SetRotation(Quaternion::identity);
    t->Rotate(Vector3::up, 90, Space::World);
    ExpectNear(t->forward(), Vector3::right);

    t->LookAt(Vector3{1, 0, 5});
    ExpectNear(t->forward(), Vector3::forward);
    ExpectNear(t->eulerAngles(), {0, 0, 0});
}

TEST_F(TransformTest, ChangesMarkTheTransformAndItsChildren) {
    parent->SetHasChanged(false);
    child->SetHasChanged(false);
    parent->SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(parent->hasChanged());
    EXPECT_TRUE(child->hasChanged());
}

// The subtree version climbs: a change moves it on the transform and its
// ancestors only, and a root that joins another scene moves it without
// marking its pose as changed.
TEST_F(TransformTest, TheSubtreeVersionMovesWithChangesBelowOnly) {
    Transform* leaf = GameObject::Create("leaf", child)->transform();
    Transform* bystander = GameObject::Create("bystander")->transform();
    auto versions = [&] {
        return std::vector<std::uint64_t>{parent->subtreeVersion(), child->subtreeVersion(), leaf->subtreeVersion(),
                                          bystander->subtreeVersion()};
    };
    auto moved = [&](const std::function<void()>& change) {
        const std::vector<std::uint64_t> before = versions();
        change();
        const std::vector<std::uint64_t> after = versions();
        std::vector<bool> out;
        for (std::size_t i = 0; i < before.size(); ++i) out.push_back(after[i] != before[i]);
        return out;
    };
    EXPECT_THAT(moved([&] { child->SetLocalPosition({0, 0, 2}); }), ElementsAre(true, true, false, false));
    EXPECT_THAT(moved([&] { leaf->SetLocalScale({2, 2, 2}); }), ElementsAre(true, true, true, false));
    EXPECT_THAT(moved([&] { parent->SetLocalPosition({0, 1, 0}); }), ElementsAre(true, false, false, false));
    EXPECT_THAT(moved([&] { child->SetLocalPosition(child->localPosition()); }), ElementsAre(false, false, false, false));
    parent->SetHasChanged(false);
    const std::uint64_t pose = parent->poseVersion();
    EXPECT_THAT(moved([&] { world.DontDestroyOnLoad(parent->gameObject()); }), ElementsAre(true, false, false, false));
    EXPECT_FALSE(parent->hasChanged());
    EXPECT_EQ(parent->poseVersion(), pose);
}

// Snapshots set every pose every time: one that stays put marks nothing,
// so colliders below it are not brought up to date again.
TEST_F(TransformTest, ASetThatLeavesThePoseAsItWasMarksNothing) {
    parent->SetLocalPosition({1, 2, 3});
    parent->SetHasChanged(false);
    child->SetHasChanged(false);
    const std::uint64_t version = child->poseVersion();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalRotation(parent->localRotation());
    parent->SetLocalScale(parent->localScale());
    parent->SetPositionAndRotation(parent->position(), parent->rotation());
    EXPECT_FALSE(parent->hasChanged());
    EXPECT_FALSE(child->hasChanged());
    EXPECT_EQ(child->poseVersion(), version);
    // Bit for bit: the other zero is a change.
    parent->SetLocalPosition({0, 2, 3});
    child->SetHasChanged(false);
    const std::uint64_t moved = child->poseVersion();
    parent->SetLocalPosition({-0.0f, 2, 3});
    EXPECT_TRUE(child->hasChanged());
    EXPECT_GT(child->poseVersion(), moved);
}

// The world pose from the local poses alone, for checking what is kept.
Vector3 PositionFromChain(const Transform& t) {
    Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    for (const Transform* p = t.parent(); p; p = p->parent())
        m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m.MultiplyPoint3x4(Vector3::zero);
}

// A change above shows below however it came: the version moves, the flag
// is set and the kept world matrix is made again, while a transform outside
// the changed chain keeps its version. Each case reads every pose first, so
// that what was kept before the change is what is tested.
TEST(TransformChangeTest, EveryChangeAboveShowsBelowAndNowhereElse) {
    struct Case {
        const char* name;
        std::function<void(Transform& top, Transform& mid, Transform& other)> change;
    };
    const std::vector<Case> cases{
        {"top moves", [](Transform& top, Transform&, Transform&) { top.SetLocalPosition({5, 0, 0}); }},
        {"top turns", [](Transform& top, Transform&, Transform&) { top.SetRotation(Quaternion::Euler(0, 45, 0)); }},
        {"top scales", [](Transform& top, Transform&, Transform&) { top.SetLocalScale({3, 3, 3}); }},
        {"mid moves in world space",
         [](Transform&, Transform& mid, Transform&) { mid.SetPositionAndRotation({0, 7, 0}, Quaternion::identity); }},
        {"mid moves under a root untouched for long",
         [](Transform&, Transform& mid, Transform& other) { mid.SetParent(&other, false); }},
        {"mid becomes a root keeping its pose",
         [](Transform&, Transform& mid, Transform&) { mid.SetParent(nullptr, true); }},
        {"mid becomes a root keeping its local pose",
         [](Transform&, Transform& mid, Transform&) { mid.SetParent(nullptr, false); }},
        {"top goes under the other root",
         [](Transform& top, Transform&, Transform& other) { top.SetParent(&other, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Sim sim;
        World& world = sim.AddWorld("main");
        WorldScope scope(world);
        Transform& other = *GameObject::Create("other")->transform();
        other.SetLocalPosition({0, 0, 100});
        other.SetLocalRotation(Quaternion::Euler(0, 90, 0));
        Transform& top = *GameObject::Create("top")->transform();
        Transform& mid = *GameObject::Create("mid", &top)->transform();
        Transform& leaf = *GameObject::Create("leaf", &mid)->transform();
        Transform& bystander = *GameObject::Create("bystander")->transform();
        top.SetLocalPosition({1, 0, 0});
        mid.SetLocalPosition({0, 2, 0});
        mid.SetLocalRotation(Quaternion::Euler(0, 90, 0));
        leaf.SetLocalPosition({0, 0, 3});
        for (Transform* t : {&other, &top, &mid, &leaf, &bystander}) {
            t->SetHasChanged(false);
            (void)t->position();
            (void)t->worldToLocalMatrix();
        }
        const std::uint64_t leafVersion = leaf.poseVersion();
        const std::uint64_t bystanderVersion = bystander.poseVersion();

        c.change(top, mid, other);

        EXPECT_GT(leaf.poseVersion(), leafVersion);
        EXPECT_TRUE(leaf.hasChanged());
        ExpectNear(leaf.position(), PositionFromChain(leaf));
        ExpectNear(leaf.InverseTransformPoint(leaf.position()), Vector3::zero);
        EXPECT_EQ(bystander.poseVersion(), bystanderVersion);
        EXPECT_FALSE(bystander.hasChanged());
    }
}

// The flag belongs to each transform: clearing it on one leaves the others
// set, and the game may also set it itself.
TEST_F(TransformTest, HasChangedIsClearedPerTransform) {
    parent->SetLocalPosition({4, 0, 0});
    child->SetHasChanged(false);
    EXPECT_TRUE(parent->hasChanged());
    EXPECT_FALSE(child->hasChanged());
    parent->SetHasChanged(false);
    child->SetHasChanged(true);
    EXPECT_FALSE(parent->hasChanged());
    EXPECT_TRUE(child->hasChanged());
    child->SetHasChanged(false);
    child->SetLocalPosition({0, 0, 2});
    EXPECT_TRUE(child->hasChanged());
    EXPECT_FALSE(parent->hasChanged());
}

// A destroyed object leaves its parent: its pose and what it keeps become
// its own, and the parent no longer lists it.
TEST_F(TransformTest, AChildLeftByItsDestroyedParentKeepsNoParentPose) {
    Transform* grandchild = GameObject::Create("grandchild", child)->transform();
    grandchild->SetLocalPosition({0, 1, 0});
    const std::uint64_t version = grandchild->poseVersion();
    (void)grandchild->position();
    DestroyImmediate(child->gameObject());
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_GT(grandchild->poseVersion(), version);
    ExpectNear(grandchild->position(), PositionFromChain(*grandchild));
}

TEST_F(TransformTest, SiblingOrderAndRootOrderCanBeChanged) {
    auto* second = GameObject::Create("second", parent)->transform();
    auto* third = GameObject::Create("third", parent)->transform();
    third->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), third);
    EXPECT_EQ(second->GetSiblingIndex(), 2);
    EXPECT_THROW(parent->GetChild(3), ArgumentOutOfRangeException);

    auto* rootB = GameObject::Create("rootB");
    rootB->transform()->SetSiblingIndex(0);
    auto roots = world.GetActiveScene().GetRootGameObjects();
    EXPECT_THAT(roots, ElementsAre(rootB, parent->gameObject()));
    EXPECT_EQ(child->root(), parent);
    EXPECT_TRUE(child->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(child));
}

}  // namespace
}  // namespace hs::engine::test
