// What a frame phase walks is fixed when the phase begins: behaviours and
// hooks added meanwhile wait for the next time, ones removed meanwhile are
// skipped at once, and an application event sent from inside a phase
// reaches everything awake at that moment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

class Changer : public Behaviour {
public:
    static constexpr int kExecutionOrder = -1;
    std::vector<std::string>* journal = nullptr;
    Ref<GameObject> victim;
    bool done = false;

protected:
    void Update() override {
        if (std::exchange(done, true)) return;
        GameObject::Create("late")->AddComponent<Journal>(journal, "late");
        DestroyImmediate(victim.Get());
        world().SetApplicationFocus(false);
    }
};

TEST_F(EngineTest, ABehaviourAddedInAPhaseHearsAnEventSentThenAndStartsNextFrameWhileOneDestroyedIsSkipped) {
    auto* victim = GameObject::Create("victim");
    victim->AddComponent<OrderedJournal<1>>(&journal, "victim");
    auto* changer = GameObject::Create("changer")->AddComponent<Changer>();
    changer->journal = &journal;
    changer->victim = Ref<GameObject>(victim);
    Frame();
    EXPECT_THAT(journal, ElementsAre("victim.Awake", "victim.OnEnable", "victim.Start", "late.Awake", "late.OnEnable",
                                     "victim.OnDisable", "victim.OnDestroy", "late.Blur"));
    journal.clear();
    Frame();
    EXPECT_THAT(journal, ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"));
}

TEST_F(EngineTest, PhaseHooksAddedOrRemovedDuringTheirPhaseWaitForTheNextWalk) {
    std::vector<std::string> calls;
    PhaseHookHandle second;
    PhaseHookHandle added;
    auto first = world.AddPhaseHook(FramePhase::Update, [&] {
        calls.push_back("first");
        second.Remove();
        if (!added.IsActive()) added = world.AddPhaseHook(FramePhase::Update, [&] { calls.push_back("added"); });
    });
    second = world.AddPhaseHook(FramePhase::Update, [&] { calls.push_back("second"); });
    Frame();
    EXPECT_THAT(calls, ElementsAre("first"));
    Frame();
    EXPECT_THAT(calls, ElementsAre("first", "first", "added"));
}

}  // namespace
}  // namespace hs::engine::test
