#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Button.h"

namespace hs {

// Asks the player once whether personalised ads and tracking may be used,
// keeps the answer in the preferences and applies it to the ad mediation
// and attribution services. Later launches apply the saved answer without
// asking. A missing answer counts as opted out.
class ConsentManager : public engine::Behaviour {
public:
    static constexpr std::string_view ConsentPreferenceKey = "UserOptedOut";

    engine::Ref<engine::GameObject> consentPanelAndroid;
    std::vector<engine::Ref<ui::Button>> agreeButton;
    std::vector<engine::Ref<ui::Button>> disagreeButton;
    engine::Ref<engine::GameObject> consentPanel;
    std::function<void()> consentResolvedCallback;

    void ShowSavedPrivacyConsentScreen();
    void ShowConsentScreen(std::function<void()> callback);
    void SetUserOptedOut(bool optedOut);

    static void ApplySavedPrivacyConsent();
    // Tells both services outright that there is no consent, without
    // saving an answer.
    static void ApplyNoConsent();
    static bool HasUsableButtons(const std::vector<engine::Ref<ui::Button>>& buttons);

protected:
    void OnDisable() override;

private:
    void RemoveHandlers();
    void Resolve();

    std::vector<std::pair<engine::Ref<ui::Button>, engine::ListenerId>> handlers_;
};

}  // namespace hs
