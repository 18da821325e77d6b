#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace hs {

namespace locale {
class LocalizationSettings;
}

// The language panel: each button under it whose object is named with a
// locale code (a name with a '-', such as "ar-SA") selects and saves that
// locale when clicked; the button of the current language is highlighted.
class LanguagesSettingsManager : public engine::Behaviour {
public:
    static constexpr float INACTIVE_LANGUAGE_ALPHA = 10.0f / 255.0f;
    static constexpr Color SELECTED_LANGUAGE_COLOR{0.0f, 166.0f / 255.0f, 1.0f / 255.0f, 1.0f};

    struct LanguageButton {
        engine::Ref<ui::Button> Button;
        engine::Ref<ui::Image> Background;
        Color OriginalBackgroundColor;
        std::string LocaleCode;
        engine::ListenerId ClickAction;
    };

    // The buttons' parent; when not set, the child named "Languages_Panel".
    engine::Ref<engine::Transform> languagesPanel;

    // Before the service is ready the choice waits for it, then applies.
    void SelectLocale(const std::string& code);

    const std::vector<LanguageButton>& languageButtons() const { return languageButtons_; }
    bool isInitialized() const { return isInitialized_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void FindLanguageButtons();
    void UpdateLanguageButtons();
    // Null once the service is gone.
    locale::LocalizationSettings* Settings() const;

    std::vector<LanguageButton> languageButtons_;
    bool isInitialized_ = false;
    locale::LocalizationSettings* settings_ = nullptr;
    std::weak_ptr<const bool> settingsLife_;
    engine::ListenerId localeChanged_;
};

}  // namespace hs
