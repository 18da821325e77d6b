// Start runs once, by execution order, before a behaviour's first fixed
// step or update; the pass looks only at behaviours that became live since
// the last one, and must still meet them as a walk of every behaviour would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// In its Start: enables one behaviour that comes later in the order and one
// that comes earlier, and adds a new one.
class Enabler : public OrderedJournal<1> {
public:
    using OrderedJournal<1>::OrderedJournal;
    Behaviour* later = nullptr;
    Behaviour* earlier = nullptr;

protected:
    void Start() override {
        Note("Start");
        later->SetEnabled(true);
        earlier->SetEnabled(true);
        GameObject::Create("added")->AddComponent<OrderedJournal<2>>(journal, "added");
    }
};

TEST_F(EngineTest, BehavioursMadeLiveByAStartStartInThisPassWhenTheWalkWouldStillMeetThem) {
    auto* go = GameObject::Create("a");
    auto* earlier = go->AddComponent<OrderedJournal<0>>(&journal, "earlier");
    auto* later = go->AddComponent<OrderedJournal<3>>(&journal, "later");
    earlier->SetEnabled(false);
    later->SetEnabled(false);
    Frame(0.02);  // both were looked at once, and wait
    auto* enabler = go->AddComponent<Enabler>(&journal, "enabler");
    enabler->earlier = earlier;
    enabler->later = later;
    journal.clear();

    Frame(0.02);
    // The later one starts in the first pass and takes the fixed step; the
    // earlier one (already passed) and the added one (not listed when the
    // pass began) start in the pass before Update.
    EXPECT_THAT(journal, ElementsAre("enabler.Start", "later.OnEnable", "earlier.OnEnable", "added.Awake",
                                     "added.OnEnable", "later.Start", "enabler.FixedUpdate", "later.FixedUpdate",
                                     "earlier.Start", "added.Start", "earlier.Update", "enabler.Update", "added.Update",
                                     "later.Update", "earlier.LateUpdate", "enabler.LateUpdate", "added.LateUpdate",
                                     "later.LateUpdate"));
}

// A behaviour waiting for its Start that is disabled or destroyed meanwhile
// does not start; enabled again it starts once.
TEST_F(EngineTest, AWaitingBehaviourDisabledOrDestroyedBeforeItsStartDoesNotStart) {
    auto* go = GameObject::Create("a");
    auto* paused = go->AddComponent<Journal>(&journal, "paused");
    auto* doomed = go->AddComponent<Journal>(&journal, "doomed");
    auto* doomedObject = GameObject::Create("b");
    doomedObject->AddComponent<Journal>(&journal, "doomedObject");
    paused->SetEnabled(false);
    DestroyImmediate(doomed);
    DestroyImmediate(doomedObject);
    journal.clear();
    Frame(0.02);
    Frame(0.02);
    EXPECT_THAT(journal, IsEmpty());

    paused->SetEnabled(true);
    paused->SetEnabled(false);
    paused->SetEnabled(true);
    journal.clear();
    Frame(0.02);
    EXPECT_THAT(journal, ElementsAre("paused.Start", "paused.FixedUpdate", "paused.Update", "paused.LateUpdate"));
    journal.clear();
    go->SetActive(false);
    go->SetActive(true);
    Frame(0.02);
    EXPECT_THAT(journal, ElementsAre("paused.OnDisable", "paused.OnEnable", "paused.FixedUpdate", "paused.Update",
                                     "paused.LateUpdate"));
}

// Adds an object in its first Update and destroys it at the end of that
// frame: the new behaviour goes before any Start pass could look at it.
class Spawner : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;

protected:
    void Update() override {
        if (std::exchange(done_, true)) return;
        GameObject* brief = GameObject::Create("brief");
        brief->AddComponent<Journal>(journal, "brief");
        Destroy(brief);
    }

private:
    bool done_ = false;
};

TEST_F(EngineTest, ABehaviourDestroyedInTheFrameItWasAddedNeverStarts) {
    GameObject::Create("spawner")->AddComponent<Spawner>()->journal = &journal;
    Frame(0.02);
    Frame(0.02);
    EXPECT_THAT(journal, ElementsAre("brief.Awake", "brief.OnEnable", "brief.OnDisable", "brief.OnDestroy"));
}

// The frame's walks read each behaviour's run flag from a slot the World
// hands out again once a destroyed behaviour has left every list: the next
// behaviour there runs on its own flag, and nothing of the first one runs.
TEST_F(EngineTest, ABehaviourInTheSlotOfADestroyedOneRunsOnlyItsOwnHooks) {
    auto* first = GameObject::Create("first");
    first->AddComponent<Journal>(&journal, "first");
    Frame(0.02);
    Destroy(first);
    Frame(0.02);
    journal.clear();
    auto* next = GameObject::Create("next")->AddComponent<Journal>(&journal, "next");
    next->SetEnabled(false);
    Frame(0.02);
    next->SetEnabled(true);
    Frame(0.02);
    EXPECT_THAT(journal, ElementsAre("next.Awake", "next.OnEnable", "next.OnDisable", "next.OnEnable", "next.Start",
                                     "next.FixedUpdate", "next.Update", "next.LateUpdate"));
}

}  // namespace
}  // namespace hs::engine::test
