#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

class Watched : public Behaviour {
public:
    Watched() { WatchLiveness(); }
    // The epoch as this behaviour's own OnDestroy saw it.
    std::uint64_t epochAtDestroy = 0;

protected:
    void OnDestroy() override { epochAtDestroy = World::Current().watchedBehaviourEpoch(); }
};

class Plain : public Behaviour {};

// Lists of watched behaviours are kept while the epoch stands still, so
// every way one of them can start or stop being active and enabled, or
// die, must move it; unwatched behaviours coming and going must not.
class WatchedBehaviourEpochTest : public EngineTest {
public:
    GameObject* holder = GameObject::Create("holder");
    GameObject* object = GameObject::Create("object", holder->transform());
    Watched* watched = object->AddComponent<Watched>();
    GameObject* idle = GameObject::Create("idle");
    GameObject* sound = GameObject::Create("sound");
    Plain* plain = sound->AddComponent<Plain>();
};

TEST_F(WatchedBehaviourEpochTest, MovesWithEveryChangeOfAWatchedBehaviourOnly) {
    idle->SetActive(false);
    const EpochCase<WatchedBehaviourEpochTest> cases[] = {
        {"disabled", true, [](WatchedBehaviourEpochTest& t) { t.watched->SetEnabled(false); }},
        {"enabled", true, [](WatchedBehaviourEpochTest& t) { t.watched->SetEnabled(true); }},
        {"object deactivated", true, [](WatchedBehaviourEpochTest& t) { t.object->SetActive(false); }},
        {"object activated", true, [](WatchedBehaviourEpochTest& t) { t.object->SetActive(true); }},
        {"parent deactivated", true, [](WatchedBehaviourEpochTest& t) { t.holder->SetActive(false); }},
        {"parent activated", true, [](WatchedBehaviourEpochTest& t) { t.holder->SetActive(true); }},
        {"moved under an inactive parent", true,
         [](WatchedBehaviourEpochTest& t) { t.object->transform()->SetParent(t.idle->transform()); }},
        {"moved back out", true,
         [](WatchedBehaviourEpochTest& t) { t.object->transform()->SetParent(t.holder->transform()); }},
        {"added to an inactive object, which wakes", true,
         [](WatchedBehaviourEpochTest& t) {
             t.idle->AddComponent<Watched>();
             t.idle->SetActive(true);
         }},
        {"plain behaviour disabled", false, [](WatchedBehaviourEpochTest& t) { t.plain->SetEnabled(false); }},
        {"plain object deactivated", false, [](WatchedBehaviourEpochTest& t) { t.sound->SetActive(false); }},
        {"plain object created", false, [](WatchedBehaviourEpochTest&) { GameObject::Create("new")->AddComponent<Plain>(); }},
        {"plain object destroyed", false, [](WatchedBehaviourEpochTest& t) { World::Current().DestroyImmediate(t.sound); }},
        {"component destroyed", true, [](WatchedBehaviourEpochTest& t) { World::Current().DestroyImmediate(t.watched); }},
    };
    ExpectEpochCases<WatchedBehaviourEpochTest>(*this, world, &World::watchedBehaviourEpoch, cases);
}

// Code run by OnDestroy may build a list while the dying behaviour is still
// alive: the epoch must move again once it is gone, however it goes.
TEST_F(WatchedBehaviourEpochTest, MovesAfterTheDestroyHooksRan) {
    const std::function<void(WatchedBehaviourEpochTest&)> ways[] = {
        [](WatchedBehaviourEpochTest& t) { World::Current().DestroyImmediate(t.watched); },
        [](WatchedBehaviourEpochTest& t) { World::Current().DestroyImmediate(t.object); },
        [](WatchedBehaviourEpochTest& t) { World::Current().DestroyImmediate(t.holder); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        holder = GameObject::Create("holder");
        object = GameObject::Create("object", holder->transform());
        watched = object->AddComponent<Watched>();
        Ref<Watched> ref(watched);
        ways[i](*this);
        EXPECT_FALSE(ref);
        EXPECT_GT(world.watchedBehaviourEpoch(), watched->epochAtDestroy);
    }
}

}  // namespace
}  // namespace hs::engine::test
