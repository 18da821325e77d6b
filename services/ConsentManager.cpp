/*
 * Turns the stored privacy answer into a consent flag for ad mediation and AppsFlyer.
 * ShowConsentScreen keeps the caller's callback and enters ShowSavedPrivacyConsentScreen, which
 * applies a saved answer at once or binds the buttons and waits for a click. A click, or a panel
 * that cannot be used, goes through SetUserOptedOut. Both routes finish in Resolve, which hands
 * control back to the caller.
 */
#include "services/ConsentManager.h"

#include "foundation/AppsFlyerBootstrap.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/mobile/AdsMediationService.h"

namespace hs {
namespace {

void ApplyConsent(bool hasConsent) {
    if (auto* mediation = mobile::AdsMediationService::Of(engine::World::Current()))
        mediation->SetHasUserConsent(hasConsent);
    AppsFlyerBootstrap::StartAfterPrivacyConsent(hasConsent);
}

}  // namespace

bool ConsentManager::HasUsableButtons(const std::vector<engine::Ref<ui::Button>>& buttons) {
    for (const auto& button : buttons)
        if (button) return true;
    return false;
}

void ConsentManager::ApplySavedPrivacyConsent() {
    // The stored number means opted out, so it is inverted for ApplyConsent: 0 gives consent,
    // while 1 or a missing key (default 1) gives none.
    int value = engine::World::Current().playerPrefs().GetInt(ConsentPreferenceKey, 1);
    ApplyConsent(value == 0);
}

void ConsentManager::ApplyNoConsent() { ApplyConsent(false); }

void ConsentManager::ShowConsentScreen(std::function<void()> callback) {
    consentResolvedCallback = std::move(callback);
    ShowSavedPrivacyConsentScreen();
}

void ConsentManager::ShowSavedPrivacyConsentScreen() {
    consentPanel = consentPanelAndroid;
    if (world().playerPrefs().HasKey(ConsentPreferenceKey)) {
        if (consentPanel) consentPanel->SetActive(false);
        ApplySavedPrivacyConsent();
        Resolve();
        return;
    }
    if (consentPanel && HasUsableButtons(agreeButton) && HasUsableButtons(disagreeButton)) {
        // Drops the listeners of an earlier showing that got no answer; otherwise one click would
        // run the handler twice.
        RemoveHandlers();
        consentPanel->SetActive(true);
        engine::Ref<ConsentManager> self(this);
        auto bind = [&](const std::vector<engine::Ref<ui::Button>>& buttons, bool optedOut) {
            for (const auto& button : buttons) {
                if (!button) continue;
                engine::ListenerId id = button->onClick.AddListener([self, optedOut] {
                    if (self) self->SetUserOptedOut(optedOut);
                });
                handlers_.emplace_back(button, id);
            }
        };
        bind(agreeButton, false);
        bind(disagreeButton, true);
        return;
    }
    Log::Warning("Privacy consent screen is not configured; continuing without granting consent.");
    SetUserOptedOut(true);
}

void ConsentManager::SetUserOptedOut(bool optedOut) {
    RemoveHandlers();
    world().playerPrefs().SetInt(ConsentPreferenceKey, optedOut ? 1 : 0);
    world().playerPrefs().Save();
    if (consentPanel) consentPanel->SetActive(false);
    // Reads the value back from the preferences, so it has to come after SetInt.
    ApplySavedPrivacyConsent();
    Log::Info(Format("Personalized ads opted out: {0}", optedOut));
    Resolve();
}

void ConsentManager::Resolve() {
    // The member is emptied before the call, so one callback runs at most once and may itself call
    // ShowConsentScreen with a new one.
    std::function<void()> callback = std::exchange(consentResolvedCallback, nullptr);
    if (callback) callback();
}

void ConsentManager::RemoveHandlers() {
    for (auto& [button, id] : handlers_)
        if (button) button->onClick.RemoveListener(id);
    handlers_.clear();
}

void ConsentManager::OnDisable() { RemoveHandlers(); }

}  // namespace hs
