// An object keeps its GetComponent answers until its components change: an
// answer must follow every add and removal, by base type as by its own.
#include <gtest/gtest.h>

#include <vector>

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

template <int N>
class Kind : public Behaviour {};

// More types asked for than the object keeps in itself: the answers kept
// after those follow every change as well.
TEST_F(EngineTest, GetComponentFollowsChangesWhenManyTypesWereAskedFor) {
    auto* go = GameObject::Create("a");
    auto* one = go->AddComponent<Kind<1>>();
    auto ask = [go] {
        return std::vector<const void*>{go->GetComponent<Kind<1>>(), go->GetComponent<Kind<2>>(),
                                        go->GetComponent<Kind<3>>(), go->GetComponent<Kind<4>>(),
                                        go->GetComponent<Kind<5>>(), go->GetComponent<Kind<6>>()};
    };
    EXPECT_EQ(ask(), (std::vector<const void*>{one, nullptr, nullptr, nullptr, nullptr, nullptr}));
    auto* six = go->AddComponent<Kind<6>>();
    auto* three = go->AddComponent<Kind<3>>();
    EXPECT_EQ(ask(), (std::vector<const void*>{one, nullptr, three, nullptr, nullptr, six}));
    DestroyImmediate(six);
    EXPECT_EQ(ask(), (std::vector<const void*>{one, nullptr, three, nullptr, nullptr, nullptr}));
    EXPECT_EQ(go->GetComponent<Behaviour>(), one);
}

}  // namespace
}  // namespace hs::engine::test
