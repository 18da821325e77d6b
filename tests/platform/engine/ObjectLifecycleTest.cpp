/*
 * Checks the life of objects and components in a World: which hooks run, in what order and when,
 * from adding and activating, through frames, to destruction. Journal components write their hooks
 * to the fixture's journal, which tests clear after set-up where earlier hooks would get in the
 * way. Ref handles show when an object counts as destroyed, which comes before its memory is freed
 * at the end of the frame. Problems that the engine logs instead of throwing are read through a
 * LogCapture, made before the action it watches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, AddingToAnActiveObjectRunsAwakeAndOnEnableAtOnceAndStartBeforeTheFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Journal>(&journal, "a");
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));
    journal.clear();
    Frame();
    // No FixedUpdate appears because the first frame of this length is too short for a fixed step;
    // the second one has it.
    EXPECT_THAT(journal, ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, AnInactiveObjectsComponentsAwakeOnFirstActivationOnly) {
    auto* go = GameObject::Create("a");
    // Deactivated before the component is added, since adding to an active object would run Awake
    // at once.
    go->SetActive(false);
    go->AddComponent<Journal>(&journal, "a");
    Frame();
    EXPECT_THAT(journal, IsEmpty());

    go->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));
    journal.clear();
    go->SetActive(false);
    go->SetActive(true);
    // Awake is missing here: it belongs to the first activation, and later ones bring OnEnable
    // alone.
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "a.OnEnable"));
}

TEST_F(LifecycleTest, ActivatingAParentAwakensChildrenThatAreActiveThemselves) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent->transform());
    auto* hidden = GameObject::Create("h", parent->transform());
    // This object's own flag is off, so activating the parent must not wake it. The child's own
    // flag stays on, and the inactive parent alone holds it back.
    hidden->SetActive(false);
    child->AddComponent<Journal>(&journal, "c");
    hidden->AddComponent<Journal>(&journal, "h");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_THAT(journal, ElementsAre("c.Awake", "c.OnEnable"));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateAndStartWaitsUntilItIsEnabled) {
    auto* go = GameObject::Create("a");
    auto* j = go->AddComponent<Journal>(&journal, "a");
    j->SetEnabled(false);
    // Drops the Awake and OnEnable from adding and the OnDisable from disabling.
    journal.clear();
    Frame();
    EXPECT_THAT(journal, IsEmpty());
    j->SetEnabled(true);
    Frame();
    // This is the second frame, so it has a fixed step, and the pending Start must come before
    // even that.
    EXPECT_THAT(journal, ElementsAre("a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
    EXPECT_TRUE(j->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ExecutionOrderGovernsEveryHookWithTiesInCreationOrder) {
    auto* go = GameObject::Create("a");
    // Everything is built inactive so that no Awake runs while components are added. Activating
    // root at the end then wakes all seven together, which shows their order across two objects.
    go->SetActive(false);
    go->AddComponent<OrderedJournal<1000>>(&journal, "late");
    go->AddComponent<OrderedJournal<0>>(&journal, "zero1");
    go->AddComponent<OrderedJournal<-10000>>(&journal, "first");
    auto* other = GameObject::Create("b");
    other->SetActive(false);
    other->AddComponent<OrderedJournal<200>>(&journal, "o200");
    other->AddComponent<OrderedJournal<-2>>(&journal, "m2");
    other->AddComponent<OrderedJournal<-1>>(&journal, "m1");
    // Added after all the others, so the tie with zero1 at order 0 shows that creation order
    // decides.
    go->AddComponent<OrderedJournal<0>>(&journal, "zero2");

    auto* root = GameObject::Create("root");
    root->SetActive(false);
    go->transform()->SetParent(root->transform());
    other->transform()->SetParent(root->transform());
    // Root is still inactive, so these two calls set the objects' own flags and wake nothing yet.
    go->SetActive(true);
    other->SetActive(true);
    root->SetActive(true);
    // Awake lines alone are compared; how OnEnable falls between them is left open.
    std::vector<std::string> awakes;
    for (auto& line : journal)
        if (line.ends_with(".Awake")) awakes.push_back(line);
    EXPECT_THAT(awakes, ElementsAre("first.Awake", "m2.Awake", "m1.Awake", "zero1.Awake", "zero2.Awake", "o200.Awake",
                                    "late.Awake"));
    journal.clear();
    Frame();
    std::vector<std::string> updates;
    for (auto& line : journal)
        if (line.ends_with(".Update")) updates.push_back(line);
    EXPECT_THAT(updates, ElementsAre("first.Update", "m2.Update", "m1.Update", "zero1.Update", "zero2.Update",
                                     "o200.Update", "late.Update"));
}

TEST_F(LifecycleTest, RegisteredOrderAppliesToTypesWithoutADeclaredOne) {
    struct Registered : Journal {
        using Journal::Journal;
    };
    // The type declares no kExecutionOrder of its own. With -5 it must run ahead of the plain
    // Journal, although that one is added first.
    ExecutionOrder::Register<Registered>(-5);
    auto* go = GameObject::Create("a");
    go->AddComponent<Journal>(&journal, "plain");
    go->AddComponent<Registered>(&journal, "registered");
    journal.clear();
    Frame();
    EXPECT_THAT(journal, ElementsAre("registered.Start", "plain.Start", "registered.Update", "plain.Update",
                                     "registered.LateUpdate", "plain.LateUpdate"));
}

class Thrower : public Behaviour {
public:
    int updates = 0;

protected:
    void Update() override {
        // Counted before the throw, so a count of 2 shows that the component is still updated
        // after its first exception.
        ++updates;
        throw std::runtime_error("boom");
    }
};

class Counter : public Behaviour {
public:
    int updates = 0;
    int lateUpdates = 0;

protected:
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(LifecycleTest, AnExceptionInOneUpdateIsLoggedWithItsComponentAndTheFrameGoesOn) {
    LogCapture capture(world.logger());
    auto* go = GameObject::Create("bad");
    auto* thrower = go->AddComponent<Thrower>();
    // Created after the thrower and with no declared order, so its Update comes after the
    // exception within the same frame.
    auto* after = GameObject::Create("good")->AddComponent<Counter>();
    Frame();
    Frame();
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(after->updates, 2);
    EXPECT_EQ(after->lateUpdates, 2);
    // One entry per frame, naming the hook, the type and the object.
    EXPECT_EQ(capture.Count(LogLevel::Exception, "Update of Thrower on 'bad'"), 2);
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTheObjectStaysInItsScene) {
    struct Destroyer : Behaviour {
        Ref<GameObject> target;
        int rootsAfterDestroy = -1;
        bool targetLiveAfterDestroy = false;
        void Update() override {
            Destroy(target);
            // Read right after Destroy, within the same Update, to show that nothing has left the
            // scene yet.
            rootsAfterDestroy = gameObject()->scene()->rootCount();
            targetLiveAfterDestroy = target != nullptr;
        }
    };
    auto* victim = GameObject::Create("victim");
    victim->AddComponent<Journal>(&journal, "v");
    auto* child = GameObject::Create("child", victim->transform());
    Ref<GameObject> childRef = child;
    auto* d = GameObject::Create("destroyer")->AddComponent<Destroyer>();
    d->target = victim;
    Ref<GameObject> victimRef = victim;
    journal.clear();

    Frame();
    // The victim and the destroyer; the child is not a root.
    EXPECT_EQ(d->rootsAfterDestroy, 2);
    EXPECT_TRUE(d->targetLiveAfterDestroy);
    // The victim was created first, so its Update runs before Destroy is called. It is LateUpdate
    // that shows the object living on to the end of the frame.
    EXPECT_THAT(journal, ElementsAre("v.Start", "v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"));
    EXPECT_TRUE(victimRef == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(victimRef.WasDestroyed());
    EXPECT_EQ(world.GetActiveScene().rootCount(), 1);
}

TEST_F(LifecycleTest, AnOnDestroyThatDestroysAChildDoesNotRunTheChildsHooksTwice) {
    struct KillsChild : Behaviour {
        Ref<GameObject> child;
        // Runs while the parent is being torn down, so the child is reached twice: by this call
        // and as part of the parent's subtree. Its hooks must still run once.
        void OnDestroy() override { DestroyImmediate(child); }
    };
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Journal>(&journal, "child");
    parent->AddComponent<KillsChild>()->child = child;
    journal.clear();
    DestroyImmediate(parent);
    EXPECT_THAT(journal, ElementsAre("child.OnDisable", "child.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForScaledTime) {
    auto* go = GameObject::Create("a");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    sim.StepFrames(20, 0.02);  // 0.4 s
    EXPECT_TRUE(ref);
    // Now 26 frames of 0.02 s make 0.52 s, past the delay of 0.5 s.
    sim.StepFrames(6, 0.02);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyedComponentComparesNullAndLeavesItsObject) {
    auto* go = GameObject::Create("a");
    auto* j = go->AddComponent<Journal>(&journal, "a");
    Ref<Journal> ref = j;
    // A Ref to the base type follows the same object, so both turn null together and still compare
    // equal.
    Ref<Behaviour> asBase = ref;
    journal.clear();
    DestroyImmediate(j);
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(ref, asBase);
    // The object forgets the component at once, without waiting for the frame to end.
    EXPECT_EQ(go->GetComponent<Journal>(), nullptr);
    // Going through a dead Ref throws instead of reading the destroyed component.
    EXPECT_THROW((void)ref->label, MissingObjectException);
    Frame();  // freed at the end of the frame; the Ref stays null
    EXPECT_TRUE(ref == nullptr);
}

TEST_F(LifecycleTest, DestroyingTheTransformAloneIsRefused) {
    LogCapture capture(world.logger());
    auto* go = GameObject::Create("a");
    // An object can't exist without its transform, so the call is logged as one error, not thrown,
    // and changes nothing.
    DestroyImmediate(go->transform());
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST_F(LifecycleTest, AHookMayDestroyItsOwnObjectImmediately) {
    struct SelfDestroy : Behaviour {
        void Update() override {
            DestroyImmediate(gameObject());
            touched = name();  // memory is still valid until the end of the frame
        }
        std::string touched;
    };
    auto* go = GameObject::Create("self");
    Ref<GameObject> ref = go;
    go->AddComponent<SelfDestroy>();
    Frame();
    EXPECT_FALSE(ref);
    // Runs after the object's memory is released, so a stale entry in the list of behaviours to
    // update would show up here.
    Frame();
}

TEST_F(LifecycleTest, ADestroyedObjectTakesNoNewComponentsOrChildren) {
    auto* go = GameObject::Create("gone");
    DestroyImmediate(go);  // its memory lasts until the end of the frame
    EXPECT_THROW(go->AddComponent<Counter>(), MissingObjectException);
    EXPECT_THROW(GameObject::Create("orphan", go->transform()), MissingObjectException);
    // The refused child must not be left behind as a root either.
    EXPECT_EQ(world.GetActiveScene().rootCount(), 0);
    Frame();
}

// Tries, while its object is being destroyed, to hang new parts on it.
struct GrowsWhileDying : Behaviour {
    std::vector<std::string>* journal = nullptr;
    Ref<GameObject> outsider;
    int refused = 0;
    template <typename F>
    void Try(F attempt) {
        // Counts refusals by their exception and lets the hook carry on to its next attempt. Other
        // exceptions pass through.
        try {
            attempt();
        } catch (const MissingObjectException&) {
            ++refused;
        }
    }
    void OnDisable() override {
        Try([&] { GameObject::Create("late child", transform())->AddComponent<Journal>(journal, "child"); });
    }
    void OnDestroy() override {
        Try([&] { gameObject()->AddComponent<Journal>(journal, "added"); });
        Try([&] { outsider->transform()->SetParent(transform()); });
    }
};

TEST_F(LifecycleTest, AnObjectBeingDestroyedTakesNoNewComponentsOrChildren) {
    auto* go = GameObject::Create("dying");
    auto* grower = go->AddComponent<GrowsWhileDying>();
    grower->journal = &journal;
    auto* outsider = GameObject::Create("outsider");
    grower->outsider = outsider;
    DestroyImmediate(go);
    // Nothing got an OnEnable that its OnDisable would never follow.
    EXPECT_THAT(journal, IsEmpty());
    // One attempt in OnDisable and two in OnDestroy. Reading grower is still valid because its
    // memory lasts until the Frame below.
    EXPECT_EQ(grower->refused, 3);
    EXPECT_TRUE(outsider->IsAlive());
    EXPECT_EQ(outsider->transform()->parent(), nullptr);
    // The outsider alone: neither the dying object nor its "late child" stays in the scene.
    EXPECT_EQ(world.GetActiveScene().rootCount(), 1);
    Frame();
}

// Leaves an object behind from its OnDestroy, as a one-shot effect would.
struct SpawnsOnDestroy : Behaviour {
    std::vector<std::string>* journal = nullptr;
    void OnDestroy() override { GameObject::Create("effect")->AddComponent<Journal>(journal, "effect"); }
};

TEST_F(LifecycleTest, ObjectsThatOnDestroyCreatesGoWithTheSceneAndWithTheWorld) {
    world.RegisterScene("Next", -1, [](Scene&) {});
    auto* spawner = GameObject::Create("spawner")->AddComponent<SpawnsOnDestroy>();
    spawner->journal = &journal;
    // Ends the current scene, whose spawner creates the effect in the midst of it. The effect must
    // go with the old scene and not turn up in the new one.
    world.LoadScene("Next");
    EXPECT_THAT(journal, ElementsAre("effect.Awake", "effect.OnEnable", "effect.OnDisable", "effect.OnDestroy"));
    EXPECT_TRUE(world.FindGameObjectsByName("effect").empty());

    journal.clear();
    {
        // A second Sim whose World ends with this block. The scope makes that World current, so
        // the spawner is created there, and the journal outlives both.
        testing::Sim other;
        WorldScope scope(other.AddWorld("ending"));
        GameObject::Create("spawner")->AddComponent<SpawnsOnDestroy>()->journal = &journal;
    }
    EXPECT_THAT(journal, ElementsAre("effect.Awake", "effect.OnEnable", "effect.OnDisable", "effect.OnDestroy"));
}

TEST_F(LifecycleTest, ApplicationEventsReachEveryBehaviourOnActiveObjects) {
    GameObject::Create("a")->AddComponent<Journal>(&journal, "a");
    auto* hidden = GameObject::Create("h");
    hidden->AddComponent<Journal>(&journal, "h");
    hidden->SetActive(false);
    auto* disabled = GameObject::Create("d")->AddComponent<Journal>(&journal, "d");
    // Application events ask whether the object is active, not whether the component is enabled,
    // so "d" still gets them and "h" does not.
    disabled->SetEnabled(false);
    journal.clear();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    world.SetApplicationFocus(false);
    world.Quit();
    EXPECT_THAT(journal, ElementsAre("a.Pause", "d.Pause", "a.Resume", "d.Resume", "a.Blur", "d.Blur", "a.Quit",
                                     "d.Quit"));
    EXPECT_TRUE(world.hasQuit());
}

TEST_F(LifecycleTest, ComponentLookups) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root->transform());
    auto* b = GameObject::Create("b", a->transform());
    b->SetActive(false);
    // The component on the inactive object is created first, so a search that ignored activity
    // could not pass by luck of creation order.
    auto* onB = b->AddComponent<Counter>();
    auto* onA = a->AddComponent<Counter>();

    EXPECT_EQ(root->GetComponentInChildren<Counter>(), onA);
    EXPECT_EQ(b->GetComponentInParent<Counter>(), onA);  // b itself is inactive
    EXPECT_EQ(b->GetComponentInParent<Counter>(true), onB);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 2u);
    Counter* found = nullptr;
    EXPECT_TRUE(a->TryGetComponent(found));
    EXPECT_EQ(found, onA);
    EXPECT_FALSE(root->TryGetComponent(found));
    // The search upwards starts at the object itself, so it finds a's own transform and not
    // root's.
    EXPECT_EQ(onA->GetComponentInParent<Transform>(), a->transform());
    // The path is relative to root, and b is found although it is inactive.
    EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
    EXPECT_EQ(root->transform()->Find("a/x"), nullptr);
    EXPECT_EQ(FindObjectsOfType<Counter>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Counter>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<Counter>(), onA);
    EXPECT_EQ(onA->TypeName(), "Counter");
    EXPECT_NE(onA->GetInstanceID(), onB->GetInstanceID());
}

TEST_F(LifecycleTest, InstantiateBuildsTheTemplateBeforeAwake) {
    struct Speed : Behaviour {
        int speed = 0;
        int seenInAwake = -1;
        void Awake() override { seenInAwake = speed; }
    };
    ObjectTemplate tpl("Runner", [](GameObject& root) {
        // The speed is set after AddComponent returns, yet Awake must see 7. On an ordinary active
        // object Awake would already have run inside AddComponent.
        root.AddComponent<Speed>()->speed = 7;
        GameObject::Create("Mesh", root.transform());
    });
    auto* parent = GameObject::Create("parent");
    auto* copy = Instantiate(tpl, parent->transform());
    auto* second = Instantiate(tpl);
    EXPECT_EQ(copy->name(), "Runner(Clone)");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->GetComponent<Speed>()->seenInAwake, 7);
    EXPECT_NE(copy->transform()->Find("Mesh"), nullptr);
    // The builder runs again for each copy, so copies share no components.
    EXPECT_NE(second->GetComponent<Speed>(), copy->GetComponent<Speed>());
    EXPECT_THROW(Instantiate(ObjectTemplate{}), ArgumentNullException);
}

TEST_F(LifecycleTest, ATemplateThatThrowsLeavesNoHalfBuiltCopy) {
    ObjectTemplate broken("Broken", [this](GameObject& root) {
        root.AddComponent<Journal>(&journal, "b");
        throw std::runtime_error("bad template");
    });
    EXPECT_THROW(Instantiate(broken), std::runtime_error);
    EXPECT_EQ(world.GetActiveScene().rootCount(), 0);
    // Awake had not run when the builder threw, so the copy is removed without any hook, OnDisable
    // and OnDestroy included.
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    auto* hiddenParent = GameObject::Create("hidden");
    hiddenParent->SetActive(false);
    auto* go = GameObject::Create("a");
    go->AddComponent<Journal>(&journal, "a");
    journal.clear();
    // Moving under an inactive parent is enough to disable; the object's own flag is not touched.
    go->transform()->SetParent(hiddenParent->transform());
    EXPECT_THAT(journal, ElementsAre("a.OnDisable"));
    // The object is now a child of hiddenParent, so this would close a loop.
    EXPECT_THROW(hiddenParent->transform()->SetParent(go->transform()), ArgumentException);
}

struct Body : Behaviour {};
struct Mover : Behaviour {
    using RequiredComponents = std::tuple<Body>;
    // Together with the tuple above, this is read from the type: the first brings in a missing
    // Body, the second limits an object to one Mover.
    static constexpr bool kDisallowMultiple = true;
};

TEST_F(LifecycleTest, RequiredComponentsComeFirstAndASingleCopyTypeRefusesASecond) {
    LogCapture capture(world.logger());
    auto* go = GameObject::Create("a");
    auto* mover = go->AddComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(go->GetComponents<Body>().size(), 1u);
    // A refused add returns null and logs one error instead of throwing, and brings no second Body
    // with it.
    EXPECT_EQ(go->AddComponent<Mover>(), nullptr);
    EXPECT_EQ(go->GetComponents<Mover>().size(), 1u);
    EXPECT_EQ(go->GetComponents<Body>().size(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Can't add Mover to 'a'"), 1);
}

}  // namespace
}  // namespace hs::engine::test
