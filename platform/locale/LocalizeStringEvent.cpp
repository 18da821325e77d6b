/*
 * Binds a LocalizedString to the World's service on first need and passes its text on to
 * OnUpdateString while the component is enabled.
 */
#include "platform/locale/LocalizeStringEvent.h"

#include "platform/locale/LocalizationSettings.h"

namespace hs::locale {

void LocalizeStringEvent::SetEntry(std::string table, std::string entry) {
    string_.SetReference(std::move(table), std::move(entry));
    if (isActiveAndEnabled()) RefreshString();
}

void LocalizeStringEvent::RefreshString() {
    if (!string_.IsBound()) string_.Bind(LocalizationSettings::Of(world()));
    string_.RefreshString();
}

void LocalizeStringEvent::OnEnable() {
    if (!string_.IsBound()) string_.Bind(LocalizationSettings::Of(world()));
    // Added before the refresh below, because a refresh without listeners sends nothing.
    forward_ = string_.StringChanged().AddListener([this](const std::string& text) { OnUpdateString.Invoke(text); });
    string_.RefreshString();
}

void LocalizeStringEvent::OnDisable() { string_.StringChanged().RemoveListener(forward_); }

}  // namespace hs::locale
