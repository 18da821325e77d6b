// An object keeps its GetComponent answers until its components change: an
// answer must follow every add and removal, by base type as by its own.
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

class Base : public Behaviour {};
class First : public Base {};
class Second : public Base {};

TEST_F(EngineTest, GetComponentFollowsEveryAddAndRemovalOfTheObjectsComponents) {
    auto* go = GameObject::Create("a");
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);  // an empty answer is kept too

    auto* second = go->AddComponent<Second>();
    EXPECT_EQ(go->GetComponent<Base>(), second);
    EXPECT_EQ(go->GetComponent<First>(), nullptr);

    auto* first = go->AddComponent<First>();
    EXPECT_EQ(go->GetComponent<First>(), first);
    EXPECT_EQ(go->GetComponent<Base>(), second);  // still the first that is one

    DestroyImmediate(second);
    EXPECT_EQ(go->GetComponent<Second>(), nullptr);
    EXPECT_EQ(go->GetComponent<Base>(), first);

    Destroy(first);  // deferred: still there until the frame ends
    EXPECT_EQ(go->GetComponent<Base>(), first);
    Frame();
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    EXPECT_EQ(go->GetComponent<Behaviour>(), nullptr);
    EXPECT_NE(go->GetComponent<Transform>(), nullptr);
}

}  // namespace
}  // namespace hs::engine::test
