/*
 * Checks the rules by which one instance per class and World is registered, replaced and cleared.
 * Small classes defined here cover the variants: persistent, bound to a scene, set by hand, and
 * persistent with a creation hook. The first instance wins, a persistent duplicate loses its whole
 * object at the end of the frame, and destroying the registered instance frees the place. The last
 * tests cover the listing of persistent objects and the main menu load, which rely on the same
 * persistence.
 */
#include "foundation/Singleton.h"

#include <string>
#include <vector>

#include "foundation/DontDestroyOnLoadUtility.h"
#include "foundation/SceneLoader.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

// The two fields show which instance survived: setUps counts completed creations, and state holds
// a value a fresh copy would not have.
class Service : public SingletonPersistent<Service> {
public:
    int setUps = 0;
    int state = 0;

protected:
    void Awake() override {
        // Registration fails for a duplicate, which must leave before its own setup because its
        // object is about to be destroyed.
        if (!TryRegister()) return;
        ++setUps;
    }
};

class OtherService : public SingletonPersistent<OtherService> {};

class SceneBound : public Singleton<SceneBound> {};

// Set and cleared by hand, without the base creation step.
class ManualBound : public Singleton<ManualBound> {
public:
    void SetAsLocal() { SetInstance(this); }
    void ReleaseLocal() {
        // Clears the registration just when this object holds it, so one owner cannot drop
        // another's.
        if (Instance() == this) SetInstance(nullptr);
    }

protected:
    // Left empty so that creation does not register the object; SetAsLocal is what does.
    void Awake() override {}
};

class Hooked : public PersistentSingleton<Hooked> {
public:
    // Static, so it outlives a test and has to be cleared before it is used.
    static inline std::vector<std::string> hookScenes;

protected:
    // Records the scene at the moment of the call, which shows whether the move to the persistent
    // scene came first.
    void OnSingletonAwake() override { hookScenes.push_back(gameObject()->scene()->name()); }
};

TEST_F(FoundationTest, ADuplicateServiceInALaterSceneDestroysItsOwnObject) {
    auto* first = Make("Services")->AddComponent<Service>();
    first->state = 7;
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(first->gameObject()->scene(), &world.persistentScene());

    // The scene that made it is loaded again, with its own copy.
    engine::Ref<engine::GameObject> copyObject;
    world.LoadScene(RegisterEmptyScene("Again", [&](engine::Scene&) {
        copyObject = world.CreateGameObject("Services");
        copyObject->AddComponent<Service>();
    }));
    // Checked before a frame has passed: the copy still awaits destruction, yet it has neither
    // taken over the registration nor run its setup.
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(first->setUps, 1);
    EXPECT_EQ(first->state, 7);
    Frame();
    EXPECT_FALSE(copyObject);  // the whole object went at the end of the frame
    EXPECT_EQ(Service::Instance(), first);
}

TEST_F(FoundationTest, DestroyingTheRegisteredOneClearsItAndTheNextRegisters) {
    auto* first = Make("A")->AddComponent<Service>();
    // Takes effect within the call, so the registration must already be empty on the next line.
    engine::DestroyImmediate(first->gameObject());
    EXPECT_EQ(Service::Instance(), nullptr);
    auto* second = Make("B")->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), second);
    EXPECT_EQ(second->setUps, 1);
}

TEST_F(FoundationTest, RegistrationsAreKeptPerClassAndPerWorld) {
    auto* service = Make("A")->AddComponent<Service>();
    auto* other = Make("B")->AddComponent<OtherService>();
    EXPECT_EQ(Service::Instance(), service);
    EXPECT_EQ(OtherService::Instance(), other);

    engine::World& second = sim.AddWorld("second");
    {
        // Instance() answers for the current World. This scope makes the second one current, and
        // leaving the block brings the first one's registration back into view.
        engine::WorldScope inSecond(second);
        EXPECT_EQ(Service::Instance(), nullptr);
        auto* mine = second.CreateGameObject("A")->AddComponent<Service>();
        EXPECT_EQ(Service::Instance(), mine);
    }
    EXPECT_EQ(Service::Instance(), service);
}

TEST_F(FoundationTest, ASceneBoundInstanceEndsWithItsScene) {
    auto* bound = Make("Input")->AddComponent<SceneBound>();
    EXPECT_EQ(SceneBound::Instance(), bound);
    engine::SceneBuilder withCopy = [&](engine::Scene&) { world.CreateGameObject("Input")->AddComponent<SceneBound>(); };
    world.LoadScene(RegisterEmptyScene("Next", withCopy));
    SceneBound* next = SceneBound::Instance();
    ASSERT_NE(next, nullptr);
    // The scene name identifies the new instance. The old pointer is no use for that, since its
    // object went with the old scene.
    EXPECT_EQ(next->gameObject()->scene()->name(), "Next");
}

TEST_F(FoundationTest, AManualInstanceIsSetAndClearedByItsOwner) {
    auto* a = Make("RigA")->AddComponent<ManualBound>();
    auto* b = Make("RigB")->AddComponent<ManualBound>();
    EXPECT_EQ(ManualBound::Instance(), nullptr);
    a->SetAsLocal();
    b->ReleaseLocal();  // not the local one: no effect
    EXPECT_EQ(ManualBound::Instance(), a);
    engine::DestroyImmediate(b->gameObject());
    EXPECT_EQ(ManualBound::Instance(), a);
    // The object never released itself by hand, so it is the destruction that clears the
    // registration.
    engine::DestroyImmediate(a->gameObject());
    EXPECT_EQ(ManualBound::Instance(), nullptr);
}

TEST_F(FoundationTest, TheSingletonHookRunsOnceForTheRegisteringInstanceInThePersistentScene) {
    Hooked::hookScenes.clear();
    auto* first = Make("Toasts")->AddComponent<Hooked>();
    engine::Ref<engine::GameObject> copy = Make("Toasts");
    copy->AddComponent<Hooked>();
    EXPECT_EQ(Hooked::Instance(), first);
    EXPECT_TRUE(Hooked::HasInstance());
    // Two objects were created but one entry is expected, and it names the persistent scene: the
    // duplicate never reaches the hook.
    EXPECT_EQ(Hooked::hookScenes, std::vector<std::string>{world.persistentScene().name()});
    Frame();
    EXPECT_FALSE(copy);
    engine::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(Hooked::HasInstance());
}

TEST_F(FoundationTest, PersistentRootsIncludeTheProbeOfTheirOwnFrameOnly) {
    std::vector<engine::GameObject*> roots = DontDestroyOnLoadUtility::GetPersistentRootObjects();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), DontDestroyOnLoadUtility::ProbeName);
    // Lets the first call's probe go away. Without this frame the later listing would hold two
    // probes and three roots.
    Frame();
    engine::GameObject* services = Make("Services");
    services->AddComponent<Service>();
    engine::GameObject* child = Make("Hidden", services);
    child->SetActive(false);
    // Its object is inactive, so creation is held back and it stays a child of the service instead
    // of becoming a root of its own.
    auto* hiddenService = child->AddComponent<OtherService>();
    roots = DontDestroyOnLoadUtility::GetPersistentRootObjects();
    ASSERT_EQ(roots.size(), 2u);  // the service and this frame's probe
    EXPECT_EQ(roots[0], services);
    // Inactive behaviours are listed, and the type filter applies.
    EXPECT_EQ(DontDestroyOnLoadUtility::GetPersistentScripts<OtherService>(), std::vector<OtherService*>{hiddenService});
    // The service and the hidden one; the probe adds no script to the list.
    EXPECT_EQ(DontDestroyOnLoadUtility::GetAllPersistentScripts().size(), 2u);
}

TEST_F(FoundationTest, LoadMainMenuReplacesTheScenesAndKeepsPersistentServices) {
    bool built = false;
    RegisterEmptyScene(SceneLoader::MAIN_MENU, [&](engine::Scene&) { built = true; });
    auto* loader = Make("Loader")->AddComponent<SceneLoader>();
    engine::Ref<engine::GameObject> sceneObject = Make("Scenery");
    loader->LoadMainMenu();
    EXPECT_FALSE(built);  // not awaited: it happens on a later frame
    // The load was started without waiting, so frames must pass before the new scene is built and
    // the old scenery is gone.
    Frame();
    Frame();
    EXPECT_TRUE(built);
    EXPECT_EQ(world.GetActiveScene().name(), SceneLoader::MAIN_MENU);
    EXPECT_FALSE(sceneObject);
    EXPECT_EQ(SceneLoader::Instance(), loader);
}

}  // namespace
}  // namespace hs::test
