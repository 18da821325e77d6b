#pragma once

#include <string>
#include <string_view>

#include "platform/locale/Locale.h"

namespace hs {

// The player's choice of language, kept in the preferences as a locale code,
// and the rules that find a locale for a stored code.
class GameLocalePreference {
public:
    static constexpr std::string_view SelectedLocaleKey = "SelectedLocale";

    GameLocalePreference() = delete;

    // Among the current service's locales.
    static locale::LocalePtr FindLocale(std::string_view code);
    // The locale with the code (ignoring case), else the one the locales'
    // own lookup finds, else the first with the same language; or null.
    static locale::LocalePtr FindLocale(std::string_view code, const locale::ILocalesProvider* availableLocales);

    static locale::LocalePtr GetSavedLocale();
    static locale::LocalePtr GetSavedLocale(const locale::ILocalesProvider* availableLocales, std::string_view key);

    // Stores the locale's code and saves the preferences at once.
    static void SaveLocale(const locale::LocalePtr& locale);

    // The trimmed code cut before its first '-' or '_' ("" for a blank code;
    // the whole trimmed code when it has no separator or starts with one).
    static std::string GetLanguageCode(std::string_view code);
};

}  // namespace hs
