/*
 * Drives scene loading through SceneManager and the world: builders fill a scene, its behaviours
 * then awake, and loaded listeners hear of it last. A single load destroys the objects of the old
 * scene but spares those moved to the persistent scene, while an additive load keeps both. The
 * fixture registers two scenes for the tests to load, and Marker records what a behaviour could
 * see at the moment it awoke. The last test moves hierarchies between scenes and compares each
 * object's scene with the root lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

using ::testing::ElementsAre;

class Marker : public Behaviour {
public:
    int setting = 0;
    // Stays -1 until Awake has run, which sets it apart from a setting left at 0.
    int settingInAwake = -1;
    std::string sceneInAwake;

protected:
    // Takes copies, so a test can later tell what was already in place when the object awoke.
    void Awake() override {
        settingInAwake = setting;
        sceneInAwake = gameObject()->scene()->name();
    }
};

class SceneTest : public EngineTest {
protected:
    // Registering only stores the builders; nothing is created until a scene is loaded.
    SceneTest() {
        world.RegisterScene("Menu", 0, [](Scene&) {
            auto* go = GameObject::Create("MenuRoot");
            // The setting is assigned after AddComponent returns. Awake can see 3 only if it is
            // held back until the builder has finished.
            go->AddComponent<Marker>()->setting = 3;
            GameObject::Create("Panel", go->transform())->SetActive(false);
        });
        world.RegisterScene("Lobby", 1, [](Scene&) { GameObject::Create("LobbyRoot")->AddComponent<Marker>(); });
    }
};

TEST_F(SceneTest, ABuiltSceneAwakensAfterItsBuilderAndThenAnnouncesItself) {
    std::vector<std::string> events;
    // Reading the marker inside the listener proves the order: "awake -1" would mean the
    // announcement came before Awake, and "awake 0" that Awake came before the setting.
    world.AddSceneLoadedListener([&](Scene& scene, LoadSceneMode mode) {
        auto* marker = FindObjectOfType<Marker>();
        events.push_back(scene.name() + (mode == LoadSceneMode::Single ? " single" : " additive") + " awake " +
                         std::to_string(marker->settingInAwake));
    });
    Scene* scene = SceneManager::LoadScene("Menu");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(&SceneManager::GetActiveScene(), scene);
    EXPECT_EQ(scene->buildIndex(), 0);
    EXPECT_THAT(events, ElementsAre("Menu single awake 3"));
    auto roots = scene->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetComponent<Marker>()->sceneInAwake, "Menu");
}

TEST_F(SceneTest, PersistentObjectsSurviveASingleLoadAndSceneObjectsDoNot) {
    SceneManager::LoadScene("Menu");
    auto* service = GameObject::Create("Service");
    service->AddComponent<Journal>(&journal, "service");
    auto* child = GameObject::Create("ServiceChild", service->transform());
    DontDestroyOnLoad(child);  // the whole hierarchy moves
    // A Ref turns false once its object is destroyed, where a plain pointer would be left
    // dangling.
    Ref<GameObject> menuRoot = world.GetActiveScene().GetRootGameObjects()[0];
    auto* sceneOnly = GameObject::Create("SceneOnly");
    sceneOnly->AddComponent<Journal>(&journal, "scene");
    // Drops the Awake and OnEnable entries, leaving only what the load itself causes.
    journal.clear();

    Scene* lobby = SceneManager::LoadScene(1);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->name(), "Lobby");
    // The service logs nothing, so the move and the load neither disable nor restart it.
    EXPECT_THAT(journal, ElementsAre("scene.OnDisable", "scene.OnDestroy"));
    EXPECT_FALSE(menuRoot);
    EXPECT_TRUE(service->IsAlive());
    EXPECT_EQ(service->scene(), &world.persistentScene());
    // The Menu marker went with its scene, leaving the one from Lobby.
    EXPECT_EQ(world.FindObjectsOfType<Marker>().size(), 1u);
    auto loaded = world.LoadedScenes();
    EXPECT_THAT(loaded, ElementsAre(lobby, &world.persistentScene()));
}

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrame) {
    Frame();
    auto operation = SceneManager::LoadSceneAsync("Lobby");
    ASSERT_NE(operation, nullptr);
    bool completed = false;
    // The scene is tested before its name is read, and it must already be set when the callback
    // runs.
    operation->OnCompleted([&](AsyncOperation& op) { completed = op.scene() && op.scene()->name() == "Lobby"; });
    // The call only queues the load: the active scene and the progress stay as they were until the
    // next frame.
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(operation->progress(), 0.0f);
    EXPECT_EQ(world.GetActiveScene().name(), "");
    Frame();
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->progress(), 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(world.GetActiveScene().name(), "Lobby");
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndLoadNothing) {
    // Listens on the world's own logger, where loading errors are reported.
    LogCapture capture(world.logger());
    SceneManager::LoadScene("Menu");
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(SceneManager::LoadScene(7), nullptr);
    // One error for the unknown name and one for the unknown index.
    EXPECT_EQ(capture.Count(LogLevel::Error, "not registered"), 2);
    EXPECT_EQ(world.GetActiveScene().name(), "Menu");
    // Name and index must each be unique: "Menu" is refused although 5 is free, and "Other"
    // because Lobby already has 1.
    EXPECT_THROW(world.RegisterScene("Menu", 5, [](Scene&) {}), ArgumentException);
    EXPECT_THROW(world.RegisterScene("Other", 1, [](Scene&) {}), ArgumentException);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Lobby", LoadSceneMode::Additive);
    EXPECT_EQ(world.GetActiveScene().name(), "Menu");
    // One marker from each scene, so the additive load destroyed nothing.
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);
}

TEST_F(SceneTest, FindsAcrossLoadedScenesInactiveIncludedAndByNameIgnoringCase) {
    SceneManager::LoadScene("Menu");
    auto* keeper = GameObject::Create("PANEL");
    DontDestroyOnLoad(keeper);
    // Finds the inactive "Panel" of the Menu scene and the active "PANEL" in the persistent one.
    // Passing false leaves out the inactive one.
    EXPECT_EQ(world.FindGameObjectsByName("panel").size(), 2u);
    EXPECT_EQ(world.FindGameObjectsByName("panel", false).size(), 1u);
    auto* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    // The search by type has the opposite default to the search by name: inactive objects are left
    // out unless true is passed.
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST_F(SceneTest, ABuilderThatThrowsIsLoggedAndKeepsWhatItBuilt) {
    LogCapture capture(world.logger());
    // The index -1 is no obstacle to loading the scene by name.
    world.RegisterScene("Broken", -1, [](Scene&) {
        GameObject::Create("First");
        throw std::runtime_error("missing asset");
    });
    Scene* scene = SceneManager::LoadScene("Broken");
    ASSERT_NE(scene, nullptr);
    // The object made before the throw stays, and the caller still gets the scene.
    EXPECT_EQ(scene->rootCount(), 1);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "Building scene 'Broken'"), 1);
}

// Every object answers the scene its hierarchy's root is listed in, through
// every move of a hierarchy between scenes.
TEST_F(SceneTest, EveryObjectAnswersTheSceneOfItsRootThroughEveryMove) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Lobby", LoadSceneMode::Additive);
    GameObject* lobbyRoot = world.FindGameObjectsByName("LobbyRoot")[0];
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top->transform());
    auto* leaf = GameObject::Create("leaf", mid->transform());
    // Works out the scene without asking the object: it climbs to the root and looks for it in the
    // root list of each loaded scene. Null means that no scene lists it.
    auto listedIn = [&](const GameObject& go) -> Scene* {
        GameObject* root = go.transform()->root()->gameObject();
        for (Scene* scene : world.LoadedScenes()) {
            auto roots = scene->GetRootGameObjects();
            if (std::find(roots.begin(), roots.end(), root) != roots.end()) return scene;
        }
        return nullptr;
    };
    struct Step {
        const char* name;
        std::function<void()> move;
    };
    // The steps build on each other, so their order matters. When leaf is passed to
    // DontDestroyOnLoad, for example, mid is a root, so mid and leaf move while top stays behind.
    const std::vector<Step> steps{
        {"mid under the other scene's root", [&] { mid->transform()->SetParent(lobbyRoot->transform()); }},
        {"mid back to a root of that scene", [&] { mid->transform()->SetParent(nullptr); }},
        {"mid's hierarchy kept across loads", [&] { DontDestroyOnLoad(leaf); }},
        {"mid under top again", [&] { mid->transform()->SetParent(top->transform()); }},
        {"top's hierarchy kept across loads", [&] { DontDestroyOnLoad(top); }},
        {"a new object under leaf", [&] { GameObject::Create("new", leaf->transform()); }},
        {"lobby root under leaf", [&] { lobbyRoot->transform()->SetParent(leaf->transform()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.move();
        // Passing true takes in inactive objects, which must answer correctly as well.
        for (Transform* t : top->GetComponentsInChildren<Transform>(true)) {
            SCOPED_TRACE(t->name());
            EXPECT_EQ(t->gameObject()->scene(), listedIn(*t->gameObject()));
        }
        // During the first three steps mid isn't under top, so the loop above would miss it and
        // leaf.
        for (Transform* t : mid->GetComponentsInChildren<Transform>(true))
            EXPECT_EQ(t->gameObject()->scene(), listedIn(*t->gameObject()));
    }
    // Guards against both sides agreeing on a wrong scene: after the last step the whole hierarchy
    // belongs to the persistent one.
    EXPECT_EQ(leaf->scene(), &world.persistentScene());
}

}  // namespace
}  // namespace hs::engine::test
