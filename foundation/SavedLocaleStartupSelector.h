#pragma once

#include <string>

#include "foundation/GameLocalePreference.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs {

// Starts the game in the language the player chose last time; with no
// usable saved choice the service's next selector decides.
class SavedLocaleStartupSelector : public locale::IStartupLocaleSelector {
public:
    std::string playerPreferenceKey{GameLocalePreference::SelectedLocaleKey};

    locale::LocalePtr GetStartupLocale(const locale::ILocalesProvider& availableLocales) override;
};

}  // namespace hs
