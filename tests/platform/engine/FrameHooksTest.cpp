// Each frame phase walks only the behaviours whose type overrides its hook.
// Whatever way a type overrides one (privately, through a base, in a
// template), the hook still runs, in execution order across types, and a
// behaviour destroyed or added keeps every phase's list in step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Noted : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void Note(const char* hook) { journal->push_back(label + "." + hook); }
};

class OnlyAwake : public Noted {
protected:
    void Awake() override {}
};

class PrivateUpdate : public Noted {
private:
    void Update() override { Note("Update"); }
};

// Update from its base, LateUpdate of its own.
class InheritsUpdate : public PrivateUpdate {
public:
    static constexpr int kExecutionOrder = -5;

protected:
    void LateUpdate() override { Note("LateUpdate"); }
};

template <int Order>
class TemplateFixed : public Noted {
public:
    static constexpr int kExecutionOrder = Order;
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

template <typename T>
T* Add(std::vector<std::string>& journal, const std::string& label) {
    T* b = GameObject::Create(label)->AddComponent<T>();
    b->journal = &journal;
    b->label = label;
    return b;
}

TEST_F(EngineTest, EachPhaseCallsTheHooksATypeOverridesHoweverItDoesInExecutionOrder) {
    Add<OnlyAwake>(journal, "quiet");
    Add<TemplateFixed<10>>(journal, "fixed10");
    Add<PrivateUpdate>(journal, "private");
    Add<InheritsUpdate>(journal, "inherits");
    Add<TemplateFixed<-10>>(journal, "fixed-10");
    Frame();
    journal.clear();
    Frame();  // this one has a fixed step
    EXPECT_THAT(journal, ElementsAre("fixed-10.FixedUpdate", "fixed10.FixedUpdate",  //
                                     "inherits.Update", "private.Update",          //
                                     "fixed-10.LateUpdate", "inherits.LateUpdate", "fixed10.LateUpdate"));
}

TEST_F(EngineTest, ADestroyedBehaviourLeavesEveryPhaseAndOneAddedLaterJoinsThem) {
    auto* gone = Add<InheritsUpdate>(journal, "gone");
    Add<PrivateUpdate>(journal, "stays");
    Frame();
    journal.clear();
    Destroy(gone->gameObject());
    Frame();  // still there this frame; destroyed at its end
    journal.clear();
    Frame();
    EXPECT_THAT(journal, ElementsAre("stays.Update"));

    journal.clear();
    Add<InheritsUpdate>(journal, "new");
    Frame();
    EXPECT_THAT(journal, ElementsAre("new.Update", "stays.Update", "new.LateUpdate"));

    journal.clear();
    DestroyImmediate(world.FindGameObjectsByName("new").front());
    DestroyImmediate(world.FindGameObjectsByName("stays").front());
    Frame();
    EXPECT_THAT(journal, IsEmpty());
}

}  // namespace
}  // namespace hs::engine::test
