/*
 * Answers the service's startup query with the locale saved under playerPreferenceKey, limited to
 * the locales offered.
 */
#include "foundation/SavedLocaleStartupSelector.h"

namespace hs {

locale::LocalePtr SavedLocaleStartupSelector::GetStartupLocale(const locale::ILocalesProvider& availableLocales) {
    return GameLocalePreference::GetSavedLocale(&availableLocales, playerPreferenceKey);
}

}  // namespace hs
