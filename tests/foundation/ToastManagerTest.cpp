/*
 * Checks that a toast request makes a copy of the right template, puts it under the right parent
 * and hands it the text unchanged. The fixture builds a manager with stand-alone templates, and
 * the tests find the copies by name among a parent's children. A copy lives until its animation
 * ends or it is told to go. Broken templates are logged and leave no child behind, and the buried
 * notice is a plain on and off switch.
 */
#include "foundation/ToastManager.h"

#include <functional>
#include <string>
#include <vector>

#include "foundation/ToastMessage.h"
#include "platform/core/Log.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

engine::ObjectTemplate ToastTemplate(const std::string& name, float animationLength = 0) {
    // The builder runs at each copy, long after this function has returned, so the length is
    // captured by value. It creates the text in the current World, which must therefore be set
    // when a toast is shown.
    return engine::ObjectTemplate(name, [animationLength](engine::GameObject& root) {
        engine::GameObject* text = engine::World::Current().CreateGameObject("Text", root.transform());
        auto* toast = root.AddComponent<ToastMessage>();
        toast->_messageText = text->AddComponent<ui::Label>();
        toast->animationLength = animationLength;
    });
}

class ToastManagerTest : public FoundationTest {
protected:
    ToastManagerTest() {
        engine::GameObject* object = Make("ToastManager");
        manager = object->AddComponent<ToastManager>();
        manager->_normalToast = ToastTemplate("Normal");
        manager->_gameplayToast = ToastTemplate("Gameplay");
        manager->_successToast = ToastTemplate("Success");
        // The one template with a real length, used to watch copies end.
        manager->_errorToast = ToastTemplate("Error", 2.0f);
        manager->_message = ToastTemplate("Message");
        // A child of the manager's object, so the toasts stay with it through a scene load.
        manager->_toastParent = Make("Toasts", object)->transform();
        engine::GameObject* buried = Make("Buried", object);
        manager->_buriedMessage = buried->AddComponent<ui::Label>();
        buried->SetActive(false);
    }

    // Looks at direct children in their order, so the oldest copy comes first.
    std::vector<engine::GameObject*> CopiesUnder(engine::Transform* parent, const std::string& name) {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->gameObject()->name() == name) out.push_back(parent->GetChild(i)->gameObject());
        return out;
    }

    static std::string TextOf(engine::GameObject* copy) {
        return copy->GetComponent<ToastMessage>()->_messageText->text();
    }

    ToastManager* manager;
};

TEST_F(ToastManagerTest, EachKindUsesItsTemplateUnderItsParentWithTheExactText) {
    struct Case {
        std::function<void(ToastManager&, const std::string&)> show;
        const char* copyName;
        bool underManager;
    };
    // Messages hang directly under the manager, the other kinds under the toast parent. The copy
    // names all differ, so copies left by earlier rows do not disturb the counts.
    const Case cases[] = {
        {&ToastManager::ShowNormalToast, "Normal(Clone)", false},
        {&ToastManager::ShowGameplayToast, "Gameplay(Clone)", false},
        {&ToastManager::ShowToastSuccess, "Success(Clone)", false},
        {&ToastManager::ShowToastError, "Error(Clone)", false},
        {&ToastManager::ShowMessage, "Message(Clone)", true},
    };
    // Outer spaces, markup, a placeholder and a percent sign would each reveal trimming or
    // formatting on the way to the label.
    const std::string text = "  <b>Room</b> {0} 100%  ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyName);
        c.show(*manager, text);
        engine::Transform* parent = c.underManager ? manager->transform() : manager->_toastParent.Get();
        std::vector<engine::GameObject*> copies = CopiesUnder(parent, c.copyName);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(TextOf(copies[0]), text);
        // Looks under the other parent as well, so a copy placed in both would be noticed.
        engine::Transform* other = c.underManager ? manager->_toastParent.Get() : manager->transform();
        EXPECT_TRUE(CopiesUnder(other, c.copyName).empty());
    }
}

TEST_F(ToastManagerTest, ToastsStackAndEachEndsWithItsOwnAnimation) {
    manager->ShowToastError("first");
    manager->ShowToastError("second");
    std::vector<engine::GameObject*> copies = CopiesUnder(manager->_toastParent.Get(), "Error(Clone)");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(TextOf(copies[1]), "second");
    // References that turn false once their object is destroyed; the plain pointers in copies
    // could not be tested afterwards.
    engine::Ref<engine::GameObject> first = copies[0], second = copies[1];
    // One second passes before the third toast. After 75 more frames, 1.25 s, the first two are
    // 2.25 s old and gone, while the third at 1.25 s is still within its 2 s.
    sim.StepFrames(60, 1.0 / 60);
    manager->ShowToastError("third");
    EXPECT_TRUE(first);
    sim.StepFrames(75, 1.0 / 60);  // 2 s after the first two started
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(CopiesUnder(manager->_toastParent.Get(), "Error(Clone)").size(), 1u);
}

TEST_F(ToastManagerTest, DestroyToastRemovesTheCopy) {
    manager->ShowNormalToast("hello");
    engine::Ref<engine::GameObject> copy = CopiesUnder(manager->_toastParent.Get(), "Normal(Clone)").at(0);
    copy->GetComponent<ToastMessage>()->DestroyToast();
    // The removal is complete once the frame has ended.
    Frame();
    EXPECT_FALSE(copy);
}

TEST_F(ToastManagerTest, AMissingOrBrokenTemplateIsLoggedAndLeavesNothing) {
    LogCapture log;
    manager->_gameplayToast = {};
    manager->ShowGameplayToast("joined");
    EXPECT_EQ(log.Count(LogLevel::Error, "the gameplay toast template is missing."), 1);
    // This template can be copied but carries no ToastMessage to take the text.
    manager->_successToast = engine::ObjectTemplate("Bare", [](engine::GameObject&) {});
    manager->ShowToastSuccess("deleted");
    EXPECT_EQ(log.Count(LogLevel::Error, "has no ToastMessage"), 1);
    // No frame has passed, so the useless copy must be gone from the parent by the time the call
    // returns.
    EXPECT_EQ(manager->_toastParent->childCount(), 0);
}

TEST_F(ToastManagerTest, TheBuriedNoticeIsShownOrHiddenNotCounted) {
    engine::GameObject* notice = manager->_buriedMessage->gameObject();
    manager->ShowBuriedMessage();
    manager->ShowBuriedMessage();
    EXPECT_TRUE(notice->activeSelf());
    // One hide undoes two shows, which a counter would not do. The second hide below must change
    // nothing.
    manager->HideBuriedMessage();
    EXPECT_FALSE(notice->activeSelf());
    manager->HideBuriedMessage();
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(ToastManagerTest, TheManagerAndItsToastsSurviveASceneLoad) {
    manager->ShowNormalToast("stay");
    world.LoadScene(RegisterEmptyScene("Menu"));
    EXPECT_EQ(ToastManager::Instance(), manager);
    // The copy is still there because its parent belongs to the persistent manager.
    EXPECT_EQ(CopiesUnder(manager->_toastParent.Get(), "Normal(Clone)").size(), 1u);
}

}  // namespace
}  // namespace hs::test
