// Finding components by type answers what a walk of every loaded scene
// answers, in the same order, through every change of the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {
namespace {

// This interface does not derive from Component, so finding by it checks a lookup through a second
// base class. Rare alone implements it here, so both searches must give the same components.
class IFindable {
public:
    virtual ~IFindable() = default;
};

class Rare : public Behaviour, public IFindable {};
class Common : public Behaviour {};

// The reference answer: loaded scenes in order, their roots in order, then each root's subtree.
// Comparing vectors makes the order count as well as the content.
template <typename T>
std::vector<T*> Walk(World& world, bool includeInactive) {
    std::vector<T*> out;
    for (Scene* scene : world.LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

class FindObjectsTest : public EngineTest {
protected:
    FindObjectsTest() {
        // One Rare per load of this scene; the last count in the long test rests on it.
        world.RegisterScene("Next", 0, [](Scene&) { GameObject::Create("NextRoot")->AddComponent<Rare>(); });
    }

    // Few of one type (ordered by place), many of the other (by walk).
    GameObject* Make(const std::string& name, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        // At the first check five objects carry 60 Commons against 4 Rares.
        for (int i = 0; i < 12; ++i) go->AddComponent<Common>();
        return go;
    }

    void ExpectSameAsWalk() {
        for (bool inactive : {false, true}) {
            SCOPED_TRACE(inactive ? "inactive included" : "active only");
            EXPECT_EQ(world.FindObjectsOfType<Rare>(inactive), Walk<Rare>(world, inactive));
            EXPECT_EQ(world.FindObjectsOfType<IFindable>(inactive), Walk<IFindable>(world, inactive));
            EXPECT_EQ(world.FindObjectsOfType<Common>(inactive), Walk<Common>(world, inactive));
            auto first = Walk<Rare>(world, inactive);
            // The single find must give the first of the walk, or null when the walk is empty.
            EXPECT_EQ(world.FindObjectOfType<Rare>(inactive), first.empty() ? nullptr : first.front());
        }
    }
};

TEST_F(FindObjectsTest, AnswersAsAWalkOfTheLoadedScenesThroughEveryChange) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* a1 = Make("a1", a->transform());
    auto* a2 = Make("a2", a->transform());
    // Rares are added in the order a2, b, a, b1, while the walk meets a before b, so an answer in
    // creation order would fail.
    a2->AddComponent<Rare>();
    b->AddComponent<Rare>();
    a->AddComponent<Rare>();
    Make("b1", b->transform())->AddComponent<Rare>();
    ExpectSameAsWalk();  // the first find starts the index from what lives

    GameObject* kept = nullptr;
    Ref<Rare> doomed;
    // The steps build on each other and can't be reordered freely. GetChild(1) of b, for example,
    // exists because a2 was moved under b earlier, beside b1.
    std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"added after the first find", [&] { Make("a11", a1->transform())->AddComponent<Rare>(); }},
        {"a second scene", [&] { SceneManager::LoadScene("Next", LoadSceneMode::Additive); }},
        {"reparented", [&] { a2->transform()->SetParent(b->transform()); }},
        {"to the root", [&] { a1->transform()->SetParent(nullptr); }},
        {"moved among siblings", [&] { b->transform()->GetChild(1)->SetAsFirstSibling(); }},
        {"deactivated", [&] { b->SetActive(false); }},
        {"reactivated", [&] { b->SetActive(true); }},
        {"kept across loads",
         [&] {
             kept = Make("kept");
             kept->AddComponent<Rare>();
             DontDestroyOnLoad(kept);
         }},
        {"a component destroyed at once", [&] { DestroyImmediate(a->GetComponent<Rare>()); }},
        {"a deferred destroy before the frame ends",
         [&] {
             // The Ref is taken before Destroy so that the end of the test can tell that the
             // component really died. Until the frame ends, finds must agree with the walk on it.
             doomed = Ref<Rare>(b->GetComponent<Rare>());
             Destroy(doomed.Get());
         }},
        {"after the frame", [&] { Frame(); }},
        {"a subtree destroyed at once", [&] { DestroyImmediate(a1); }},
        {"a single load", [&] { SceneManager::LoadScene("Next"); }},
        {"a persistent object destroyed", [&] { DestroyImmediate(kept); }},
    };
    for (auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        ExpectSameAsWalk();
    }
    EXPECT_TRUE(doomed == nullptr);
    // The single load removed the earlier scenes and kept was destroyed after it, which leaves the
    // Rare on the new NextRoot.
    EXPECT_EQ(world.FindObjectsOfType<Rare>().size(), 1u);
}

// Its OnDestroy hooks still find the object's components; afterwards nothing does.
class Asker : public Behaviour {
public:
    // Must be set before the object is destroyed, as OnDestroy writes through it unchecked.
    std::size_t* seen = nullptr;

protected:
    void OnDestroy() override { *seen = world().FindObjectsOfType<Rare>().size(); }
};

TEST_F(FindObjectsTest, AnObjectBeingDestroyedIsFoundByItsOwnHooksAndThenNoMore) {
    auto* go = Make("go");
    go->AddComponent<Rare>();
    std::size_t seen = 0;
    go->AddComponent<Asker>()->seen = &seen;
    // Finding once before the destruction means the hook asks an index that is already in use.
    ASSERT_EQ(world.FindObjectsOfType<Rare>().size(), 1u);
    DestroyImmediate(go);
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(world.FindObjectsOfType<Rare>().empty());
}

}  // namespace
}  // namespace hs::engine::test
