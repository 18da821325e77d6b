/*
 * Links a panel of buttons to the localization service. Awake gathers the buttons, subscribes to
 * locale changes and, once the service has initialised, applies the saved locale. A click runs
 * through SelectLocale, which sets the locale, saves it and recolours the buttons; a change made
 * elsewhere reaches the same recolouring through the subscription. The callbacks hold a Ref and
 * test it first, because they can run after this component is destroyed.
 */
#include "foundation/LanguagesSettingsManager.h"

#include "foundation/GameLocalePreference.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/ui/FindChild.h"

namespace hs {

// settings_ is not cleared when the service goes, so code that runs after Awake asks here instead
// of reading the pointer; the token tells whether it may still be used.
locale::LocalizationSettings* LanguagesSettingsManager::Settings() const {
    auto life = settingsLife_.lock();
    return life ? settings_ : nullptr;
}

void LanguagesSettingsManager::Awake() {
    auto& settings = locale::LocalizationSettings::Of(world());
    settings_ = &settings;
    settingsLife_ = settings.LifeToken();

    // Done before the completion callback is registered, so the buttons are already listed should
    // that callback run at once.
    FindLanguageButtons();

    engine::Ref<LanguagesSettingsManager> self(this);
    localeChanged_ = settings.SelectedLocaleChanged.AddListener([self](const locale::LocalePtr&) {
        if (self) self->UpdateLanguageButtons();
    });
    settings.GetInitializationOperation()->OnCompleted([self] {
        if (!self) return;
        if (auto* service = self->Settings()) {
            if (auto saved = GameLocalePreference::GetSavedLocale(service->GetAvailableLocales().get(),
                                                                  GameLocalePreference::SelectedLocaleKey))
                service->SetSelectedLocale(saved);
        }
        // Set even when there was no saved locale, so that OnEnable starts recolouring and
        // SelectLocale stops deferring.
        self->isInitialized_ = true;
        self->UpdateLanguageButtons();
    });
}

void LanguagesSettingsManager::FindLanguageButtons() {
    engine::Transform* panel = languagesPanel.Get();
    if (!panel) panel = ui::FindChildByName(*transform(), "Languages_Panel");
    if (!panel) {
        Log::Error("The language panel 'Languages_Panel' was not found under '" + name() + "'.");
        return;
    }
    languagesPanel = panel;

    engine::Ref<LanguagesSettingsManager> self(this);
    // The argument true takes in inactive children, so a panel that starts hidden still gets its
    // buttons connected.
    for (ui::Button* button : panel->gameObject()->GetComponentsInChildren<ui::Button>(true)) {
        std::string code = Text::Trim(button->gameObject()->name());
        // A button named "Close" is passed over, while "ar-SA" is taken as a locale code.
        if (code.find('-') == std::string::npos) continue;
        ui::Image* background = dynamic_cast<ui::Image*>(button->targetGraphic());
        if (!background) background = button->GetComponent<ui::Image>();
        if (!background) continue;

        // The colour is read here, before the first recolouring, because UpdateLanguageButtons
        // later overwrites it on the image.
        LanguageButton entry{button, background, background->color(), code, {}};
        entry.ClickAction = button->onClick.AddListener([self, code] {
            if (self) self->SelectLocale(code);
        });
        languageButtons_.push_back(std::move(entry));
    }
}

void LanguagesSettingsManager::OnEnable() {
    if (isInitialized_) UpdateLanguageButtons();
}

void LanguagesSettingsManager::OnDestroy() {
    if (auto* settings = Settings()) settings->SelectedLocaleChanged.RemoveListener(localeChanged_);
    for (auto& entry : languageButtons_)
        if (entry.Button) entry.Button->onClick.RemoveListener(entry.ClickAction);
}

void LanguagesSettingsManager::SelectLocale(const std::string& code) {
    auto* settings = Settings();
    if (!settings) return;
    // The callback sets isInitialized_ before calling back in, so the second pass goes on to the
    // lookup instead of queueing itself again.
    if (!isInitialized_) {
        engine::Ref<LanguagesSettingsManager> self(this);
        settings->GetInitializationOperation()->OnCompleted([self, code] {
            if (!self) return;
            self->isInitialized_ = true;
            self->SelectLocale(code);
        });
        return;
    }

    auto locale = GameLocalePreference::FindLocale(code, settings->GetAvailableLocales().get());
    if (!locale) {
        Log::Warning("Locale '" + code + "' was not found.");
        return;
    }
    // An unknown code has returned by now, so neither the current locale nor the saved one changes
    // for it.
    settings->SetSelectedLocale(locale);
    GameLocalePreference::SaveLocale(locale);
    // Called directly as well, so the highlight does not depend on the change event firing.
    UpdateLanguageButtons();
}

void LanguagesSettingsManager::UpdateLanguageButtons() {
    auto* settings = Settings();
    const auto selected = settings ? settings->GetSelectedLocale() : nullptr;
    // Points into languageButtons_, which must not grow or shrink before the colouring loop below
    // has compared addresses.
    const LanguageButton* chosen = nullptr;
    if (selected) {
        const std::string& code = selected->Identifier().Code();
        for (const auto& entry : languageButtons_)
            if (entry.LocaleCode == code) {
                chosen = &entry;
                break;
            }
        if (!chosen) {
            // An exact code wins; otherwise the first button with the same language code stands
            // in, so a regional variant without its own button still gets a highlight.
            const std::string language = GameLocalePreference::GetLanguageCode(code);
            for (const auto& entry : languageButtons_)
                if (GameLocalePreference::GetLanguageCode(entry.LocaleCode) == language) {
                    chosen = &entry;
                    break;
                }
        }
    }
    for (const auto& entry : languageButtons_) {
        if (!entry.Background) continue;
        if (&entry == chosen) {
            entry.Background->SetColor(SELECTED_LANGUAGE_COLOR);
        } else {
            // Starts from the recorded colour, not the current one, so a button that was selected
            // before loses the highlight colour and not just its opacity.
            Color faded = entry.OriginalBackgroundColor;
            faded.a = INACTIVE_LANGUAGE_ALPHA;
            entry.Background->SetColor(faded);
        }
    }
}

}  // namespace hs
