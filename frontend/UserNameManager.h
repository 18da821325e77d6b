/*
 * Ties two name entry panels and one localized title to a single saved name. The public panel and
 * click methods are the entry points, while saving, validation feedback and the title listener
 * stay private.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/locale/LocalizedString.h"
#include "platform/media/Animator.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace hs {

// The player's display name: the welcome panel that asks for it once, the
// edit panel that changes it, and the main menu's greeting.
class UserNameManager : public engine::Behaviour {
public:
    static constexpr std::string_view UserNameKey = "UserName";
    // The stored string reads differently from the constant, but finding it means the welcome is
    // finished. Changing it would bring the welcome state back to incomplete for existing players.
    static constexpr std::string_view WelcomeCompletedKey = "FirstTime";
    // Played on both error animators, so each needs a state of this name.
    static constexpr std::string_view ErrorAnimatorState = "Show";

    // Any of these references may be left empty; the code checks each one before use.
    engine::Ref<ui::Label> titleText;
    engine::Ref<engine::GameObject> welcomePanel;
    engine::Ref<ui::InputField> welcomeInputField;
    engine::Ref<media::Animator> welcomeErrorAnimator;
    engine::Ref<engine::GameObject> editPanel;
    engine::Ref<ui::InputField> editInputField;
    engine::Ref<media::Animator> editErrorAnimator;
    engine::Ref<engine::GameObject> mainPanel;

    UserNameManager();

    std::string CurrentUserName() const;
    bool HasCompletedWelcome() const;

    void OpenWelcomePanel();
    void Open_UsernamePanel();
    void Close_UsernamePanel();
    void HidePanels();
    void OnClick_GoWelcome();
    void OnClick_EditUsername();
    void RefreshTitleFromSavedUserName();
    void RefreshTitle(const std::string& name);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Returns true only once the name has been accepted and saved.
    bool TrySaveUserName(ui::InputField* input, media::Animator* errorAnimator, bool completeWelcome);
    void ConfigureInputFields();
    void OnTitleChanged(const std::string& text);
    static void SetActive(const engine::Ref<engine::GameObject>& panel, bool active);

    locale::LocalizedString usernameTitle;
    // Meaningful only while listening_ is true.
    engine::ListenerId titleListener_;
    bool listening_ = false;
};

}  // namespace hs
