/*
 * Builds the main menu as one object that carries UserNameManager and MainMenuManager, with the
 * panels and the splash screen as its children. The buttons hold no logic of their own: MenuButton
 * and NameButton attach listeners that call one of the two managers, and the managers reach the
 * panels through the fields filled in here. Build returns the panels so that its caller can go on
 * filling them, and FindPanel looks one up later by name.
 */
#include "scenes/MainMenuScene.h"

#include <functional>
#include <string>

#include "frontend/MainMenuManager.h"
#include "frontend/SettingsPanel.h"
#include "frontend/SplashScreenHandler.h"
#include "frontend/UserNameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "scenes/SettingsPanelScene.h"

namespace hs {

namespace {

// The game's legal pages.
constexpr const char* kPrivacyPolicyUrl = "https://hideseek.example/privacy-policy";
constexpr const char* kTermsOfServiceUrl = "https://hideseek.example/terms-of-service";

engine::GameObject* Child(std::string_view name, engine::GameObject& parent) {
    return engine::World::Current().CreateGameObject(std::string(name), parent.transform());
}

// Makes a child object to carry a single T and returns the component, for callers that do not need
// the object itself.
template <typename T>
T* Under(std::string_view name, engine::GameObject& parent) {
    return Child(name, parent)->AddComponent<T>();
}

// A button that calls `action` on the menu while the menu lives.
void MenuButton(std::string_view name, engine::GameObject& parent, MainMenuManager& menu,
                std::function<void(MainMenuManager&)> action) {
    // The listener keeps this Ref and its own copy of the action, since both are used long after
    // this call has returned.
    engine::Ref<MainMenuManager> self(&menu);
    Under<ui::Button>(name, parent)->onClick.AddPersistentListener([self, action] {
        if (self) action(*self);
    });
}

// The counterpart of MenuButton for the name manager, with the same check that the target still
// lives. It takes a member function pointer, so it fits actions without arguments. The call goes
// through Get() because ->* needs a plain pointer.
void NameButton(std::string_view name, engine::GameObject& parent, UserNameManager& names,
                void (UserNameManager::*action)()) {
    engine::Ref<UserNameManager> self(&names);
    Under<ui::Button>(name, parent)->onClick.AddPersistentListener([self, action] {
        if (self) (self.Get()->*action)();
    });
}

media::Animator* ErrorAnimator(std::string_view name, engine::GameObject& parent) {
    auto* animator = Under<media::Animator>(name, parent);
    animator->AddState(0, "Idle", 1);
    // The state's name comes from UserNameManager, so a change to that constant reaches the
    // animators of both name panels.
    animator->AddState(0, std::string(UserNameManager::ErrorAnimatorState), 0.5f, false);
    return animator;
}

void BuildNamePanels(UserNameManager& names, engine::GameObject& menuObject) {
    // Both name panels hang from the menu object and not from the main panel, so either can be
    // shown while the main panel is off. Each has its own input field and error animator, so an
    // error on one does not play on the other.
    engine::GameObject* welcome = Child(MainMenuScene::WelcomePanelName, menuObject);
    names.welcomePanel = welcome;
    names.welcomeInputField = Under<ui::InputField>("WelcomeInput", *welcome);
    names.welcomeErrorAnimator = ErrorAnimator("WelcomeError", *welcome);
    NameButton("Btn_Go", *welcome, names, &UserNameManager::OnClick_GoWelcome);

    engine::GameObject* edit = Child(MainMenuScene::EditPanelName, menuObject);
    names.editPanel = edit;
    names.editInputField = Under<ui::InputField>("EditInput", *edit);
    names.editErrorAnimator = ErrorAnimator("EditError", *edit);
    NameButton("Btn_Save", *edit, names, &UserNameManager::OnClick_EditUsername);
    // Only the edit panel has a close button; on the welcome panel Btn_Go is the single button.
    NameButton("Btn_Close", *edit, names, &UserNameManager::Close_UsernamePanel);
}

void BuildMainPanel(MainMenuManager& menu, UserNameManager& names, engine::GameObject& panel) {
    names.titleText = Under<ui::Label>("Title", panel);
    // The greeting carries the player's own name: never read as markup.
    names.titleText->SetRichText(false);
    menu.Title_GameVersion = Under<ui::Label>("Title_GameVersion", panel);
    NameButton("Btn_EditName", panel, names, &UserNameManager::Open_UsernamePanel);
    MenuButton("Btn_CreateRoom", panel, menu, [](MainMenuManager& m) { m.Open_CreateRoom(); });
    MenuButton("Btn_JoinRoom", panel, menu, [](MainMenuManager& m) { m.Open_JoinRoom(); });
    MenuButton("Btn_Settings", panel, menu, [](MainMenuManager& m) { m.OpenSettingsPanel(); });
    // Rate and Share are static, so the menu passed in goes unused. The buttons still work only
    // while the menu lives, because MenuButton checks that first.
    MenuButton("Btn_Rate", panel, menu, [](MainMenuManager&) { MainMenuManager::Rate(); });
    MenuButton("Btn_Share", panel, menu, [](MainMenuManager&) { MainMenuManager::Share(); });
}

void BuildSplash(engine::GameObject& menuObject) {
    engine::GameObject* splashObject = Child(MainMenuScene::SplashName, menuObject);
    auto* splash = splashObject->AddComponent<SplashScreenHandler>();
    splash->slider = Under<ui::Slider>("Bar", *splashObject);
}

}  // namespace

MainMenuScene::Panels MainMenuScene::Build() {
    engine::World& world = engine::World::Current();
    engine::GameObject* menuObject = world.CreateGameObject(std::string(MenuName));
    // Added first, so that it wakes before the menu that opens its panels.
    auto* names = menuObject->AddComponent<UserNameManager>();
    auto* menu = menuObject->AddComponent<MainMenuManager>();
    menu->privacyPolicyUrl = kPrivacyPolicyUrl;
    menu->termsOfServiceUrl = kTermsOfServiceUrl;

    // Carries the menu and four of its panels back to the caller. The terms panel is left out and
    // is reached through m_TermsPanel.
    Panels panels;
    panels.menu = menu;
    panels.main = Child(MainPanelName, *menuObject);
    panels.createRoom = Child(CreateRoomPanelName, *menuObject);
    panels.joinRoom = Child(JoinRoomPanelName, *menuObject);
    panels.settings = Child(SettingsPanelName, *menuObject);
    engine::GameObject* terms = Child(TermsPanelName, *menuObject);
    menu->m_MainPanel = panels.main;
    menu->m_CreateRoomPanel = panels.createRoom;
    menu->m_JoinRoomPanel = panels.joinRoom;
    menu->m_SettingsPanel = panels.settings;
    menu->m_TermsPanel = terms;
    menu->m_UserNameManager = names;
    // Both managers now hold the same main panel, so a change to how one shows or hides it affects
    // the other.
    names->mainPanel = panels.main;

    BuildMainPanel(*menu, *names, *panels.main);
    BuildNamePanels(*names, *menuObject);
    MenuButton("Btn_Agree", *terms, *menu, [](MainMenuManager& m) { m.OnClick_Agree(); });
    // Several panels have a Btn_Close, told apart only by their parent, so a search for that name
    // has to start at the right panel.
    MenuButton("Btn_Close", *panels.createRoom, *menu, [](MainMenuManager& m) { m.Close_CreateRoom(); });
    MenuButton("Btn_Close", *panels.joinRoom, *menu, [](MainMenuManager& m) { m.Close_JoinRoom(); });

    // The room's copy of this panel is built with false, and it gets no MainMenuOnly group.
    SettingsPanel* settings = SettingsPanelScene::Build(*panels.settings, true);
    MenuButton("Btn_Close", *panels.settings, *menu, [](MainMenuManager& m) { m.CloseSettingsPanel(); });
    // What only the main menu's settings offer.
    engine::GameObject* account = Child("MainMenuOnly", *panels.settings);
    MenuButton("Btn_PrivacyPolicy", *account, *menu, [](MainMenuManager& m) { m.PrivacyPolicy(); });
    MenuButton("Btn_TermsOfService", *account, *menu, [](MainMenuManager& m) { m.TermsOfService(); });
    MenuButton("Btn_DeleteAccount", *account, *menu, [](MainMenuManager& m) { m.DeletePlayerAccount(); });
    // One entry covers all three account buttons, because they share this parent.
    settings->disableButtons.emplace_back(account);

    // Comes after the panels, which makes the splash the last child of the menu object.
    BuildSplash(*menuObject);
    return panels;
}

// Searches below the live menu's transform, so it covers only what hangs under the menu. The
// result is null when there is no live menu or no child with that name, and callers must check for
// it.
engine::GameObject* MainMenuScene::FindPanel(std::string_view name) {
    MainMenuManager* menu = MainMenuManager::Instance();
    engine::Transform* panel = menu ? ui::FindChildByName(*menu->transform(), name, false) : nullptr;
    return panel ? panel->gameObject() : nullptr;
}

}  // namespace hs
