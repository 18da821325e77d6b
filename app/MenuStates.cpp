/*
 * Turns the open menu panels into one line of text, reports it when it changes, and presses
 * through the first-launch panels. Observe drives this: it calls Describe, compares the result
 * with last_, then lets AnswerFirstLaunch press at most one button. Observe and Describe expect
 * the phone's World to be current already, while AtMainPanel opens its own scope.
 */
#include "app/MenuStates.h"

#include <string_view>

#include "frontend/MainMenuManager.h"
#include "frontend/SplashScreenHandler.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindChild.h"
#include "scenes/MainMenuScene.h"

namespace hs {

namespace {

struct PanelName {
    std::string_view root;
    const char* said;
};

// The order here is the order in which Describe names the panels.
constexpr PanelName kPanels[] = {
    {MainMenuScene::TermsPanelName, "terms"},          {MainMenuScene::WelcomePanelName, "welcome"},
    {MainMenuScene::EditPanelName, "name edit"},       {MainMenuScene::MainPanelName, "main"},
    {MainMenuScene::CreateRoomPanelName, "create room"}, {MainMenuScene::JoinRoomPanelName, "join room"},
    {MainMenuScene::SettingsPanelName, "settings"},
};

bool Shown(std::string_view root) {
    engine::GameObject* panel = MainMenuScene::FindPanel(root);
    return panel && panel->activeInHierarchy();
}

// Invokes the click handler directly, without a pointer, and does nothing when the panel or button
// is missing or not interactable.
void Press(std::string_view panelRoot, std::string_view button) {
    engine::GameObject* panel = MainMenuScene::FindPanel(panelRoot);
    ui::Button* b = panel ? ui::FindChildComponent<ui::Button>(*panel->transform(), button) : nullptr;
    if (b && b->IsInteractable()) b->onClick.Invoke();
}

}  // namespace

// The comma decides the plural: terms alone gives "terms panel", terms and main give "terms, main
// panels".
std::string MenuStates::Describe(engine::World& world) {
    if (!MainMenuManager::Instance()) return "";
    std::string panels;
    for (const PanelName& p : kPanels)
        if (Shown(p.root)) panels += (panels.empty() ? "" : ", ") + std::string(p.said);
    SplashScreenHandler* splash = world.FindObjectOfType<SplashScreenHandler>();
    std::string said = panels.empty() ? "no panel" : panels + (panels.find(',') == std::string::npos ? " panel" : " panels");
    return splash ? "splash screen over the " + said : said;
}

bool MenuStates::AtMainPanel(engine::World& world) {
    engine::WorldScope scope(world);
    return !world.FindObjectOfType<SplashScreenHandler>() && Shown(MainMenuScene::MainPanelName);
}

void MenuStates::AnswerFirstLaunch(engine::World& world) {
    // The splash hides itself; a person answers what is under it.
    if (world.FindObjectOfType<SplashScreenHandler>()) return;
    // One answer a frame, as a person reads each panel before pressing.
    if (Shown(MainMenuScene::TermsPanelName)) {
        // The welcome panel waits for a later call even if this press opens it.
        Press(MainMenuScene::TermsPanelName, "Btn_Agree");
    } else if (Shown(MainMenuScene::WelcomePanelName)) {
        // The welcome field holds the name the phone was given.
        Press(MainMenuScene::WelcomePanelName, "Btn_Go");
    }
}

// The state is said before it is answered, so each panel is reported before the press that may
// close it.
void MenuStates::Observe(engine::World& world, const Say& say) {
    std::string now = Describe(world);
    if (now != last_ && !now.empty()) say("menu: " + now);
    last_ = now;
    if (!now.empty()) AnswerFirstLaunch(world);
}

}  // namespace hs
