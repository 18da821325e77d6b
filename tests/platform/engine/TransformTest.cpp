#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    parent->hasChanged = false;
    child->hasChanged = false;
    parent->SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(parent->hasChanged);
    EXPECT_TRUE(child->hasChanged);
}

// Snapshots set every pose every time: one that stays put marks nothing,
// so colliders below it are not brought up to date again.
TEST_F(TransformTest, ASetThatLeavesThePoseAsItWasMarksNothing) {
    parent->SetLocalPosition({1, 2, 3});
    parent->hasChanged = false;
    child->hasChanged = false;
    const std::uint64_t version = child->poseVersion();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalRotation(parent->localRotation());
    parent->SetLocalScale(parent->localScale());
    parent->SetPositionAndRotation(parent->position(), parent->rotation());
    EXPECT_FALSE(parent->hasChanged);
    EXPECT_FALSE(child->hasChanged);
    EXPECT_EQ(child->poseVersion(), version);
    // Bit for bit: the other zero is a change.
    parent->SetLocalPosition({0, 2, 3});
    child->hasChanged = false;
    const std::uint64_t moved = child->poseVersion();
    parent->SetLocalPosition({-0.0f, 2, 3});
    EXPECT_TRUE(child->hasChanged);
    EXPECT_GT(child->poseVersion(), moved);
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
