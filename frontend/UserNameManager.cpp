/*
 * Keeps the display name in the player prefs and shows it through a localized title that takes the
 * name as its argument. Both confirm handlers go through TrySaveUserName, which either plays the
 * failure feedback or saves the name and refreshes the title. The label is not written by the save
 * itself: refreshing the localized string raises its change event, and OnTitleChanged sets the
 * text. That listener is attached only between OnEnable and OnDisable.
 */
#include "frontend/UserNameManager.h"

#include "foundation/AudioManager.h"
#include "foundation/DisplayNameInputValidator.h"
#include "foundation/GameText.h"
#include "foundation/VibrationsManager.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"

namespace hs {

UserNameManager::UserNameManager() : usernameTitle(GameText::Localized("Username_Label")) {}

std::string UserNameManager::CurrentUserName() const { return world().playerPrefs().GetString(UserNameKey); }

// The key's presence is what counts, not the number stored under it.
bool UserNameManager::HasCompletedWelcome() const { return world().playerPrefs().HasKey(WelcomeCompletedKey); }

void UserNameManager::Awake() { ConfigureInputFields(); }

void UserNameManager::OnEnable() {
    ConfigureInputFields();
    // The argument is set before the refresh below, so the first text raised already holds the
    // saved name.
    usernameTitle.SetArguments(locale::MakeArguments(CurrentUserName()));
    if (!listening_) {
        // The reference lives as long as this component, so the listener
        // never outlives what it captures.
        titleListener_ = usernameTitle.StringChanged().AddListener([this](const std::string& text) { OnTitleChanged(text); });
        listening_ = true;
    }
    usernameTitle.RefreshString();
}

void UserNameManager::OnDisable() {
    // Without a registered listener titleListener_ means nothing, so there is nothing to remove.
    if (!listening_) return;
    usernameTitle.StringChanged().RemoveListener(titleListener_);
    listening_ = false;
}

void UserNameManager::ConfigureInputFields() {
    DisplayNameInputValidator::ConfigureInputField(welcomeInputField.Get(), 0);
    DisplayNameInputValidator::ConfigureInputField(editInputField.Get(), 0);
}

void UserNameManager::OpenWelcomePanel() {
    // Starts from the saved name, dropping whatever was typed and left unsaved.
    if (ui::InputField* input = welcomeInputField.Get()) input->SetText(CurrentUserName());
    SetActive(welcomePanel, true);
}

void UserNameManager::Open_UsernamePanel() {
    if (ui::InputField* input = editInputField.Get()) input->SetText(CurrentUserName());
    SetActive(editPanel, true);
}

void UserNameManager::Close_UsernamePanel() { SetActive(editPanel, false); }

void UserNameManager::HidePanels() {
    SetActive(welcomePanel, false);
    SetActive(editPanel, false);
}

void UserNameManager::OnClick_GoWelcome() {
    // A rejected name keeps the welcome panel open and does not open the main panel.
    if (!TrySaveUserName(welcomeInputField.Get(), welcomeErrorAnimator.Get(), true)) return;
    SetActive(welcomePanel, false);
    SetActive(mainPanel, true);
}

void UserNameManager::OnClick_EditUsername() {
    if (!TrySaveUserName(editInputField.Get(), editErrorAnimator.Get(), false)) return;
    SetActive(editPanel, false);
}

void UserNameManager::RefreshTitleFromSavedUserName() { RefreshTitle(CurrentUserName()); }

void UserNameManager::RefreshTitle(const std::string& name) {
    usernameTitle.SetArguments(locale::MakeArguments(name));
    usernameTitle.RefreshString();
}

// Trims, checks, then stores. A missing input field counts as an empty name and goes through the
// same check. Nothing is written to the prefs when the result is false.
bool UserNameManager::TrySaveUserName(ui::InputField* input, media::Animator* errorAnimator, bool completeWelcome) {
    const std::string name = input ? Text::Trim(input->text()) : std::string();
    if (!DisplayNameInputValidator::IsAcceptableName(name)) {
        if (errorAnimator) errorAnimator->Play(ErrorAnimatorState, 0, 0);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(AudioManager::UISounds::Failure);
        if (VibrationsManager* haptics = VibrationsManager::Instance()) haptics->Play(HapticPreset::Failure);
        return false;
    }
    // Shows the player the form that is stored: " Ann " becomes "Ann".
    if (input) input->SetText(name);
    engine::PlayerPrefs& prefs = world().playerPrefs();
    prefs.SetString(UserNameKey, name);
    // Only the welcome panel marks the welcome as done, and the mark goes out in the same Save as
    // the name.
    if (completeWelcome) prefs.SetInt(WelcomeCompletedKey, 1);
    prefs.Save();
    RefreshTitle(name);
    return true;
}

void UserNameManager::OnTitleChanged(const std::string& text) {
    if (ui::Label* label = titleText.Get()) label->SetText(GameText::ForDisplay(text));
}

void UserNameManager::SetActive(const engine::Ref<engine::GameObject>& panel, bool active) {
    if (engine::GameObject* object = panel.Get()) object->SetActive(active);
}

}  // namespace hs
