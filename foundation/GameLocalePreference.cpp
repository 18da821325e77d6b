/*
 * Turns locale codes into locales and keeps the chosen code in the current World's preferences. A
 * saved code is read back through FindLocale, so one that no longer matches exactly can still lead
 * to a locale of the same language. With no localisation service, no saved code or no match the
 * result is null, which callers must handle.
 */
#include "foundation/GameLocalePreference.h"

#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs {

namespace {

const locale::ILocalesProvider* CurrentLocales() {
    auto* settings = locale::LocalizationSettings::Current();
    return settings ? settings->GetAvailableLocales().get() : nullptr;
}

}  // namespace

locale::LocalePtr GameLocalePreference::FindLocale(std::string_view code) { return FindLocale(code, CurrentLocales()); }

locale::LocalePtr GameLocalePreference::FindLocale(std::string_view rawCode,
                                                   const locale::ILocalesProvider* availableLocales) {
    if (!availableLocales || Text::IsNullOrWhiteSpace(rawCode)) return nullptr;
    const std::string code = Text::Trim(rawCode);

    // The exact code goes first, so that "en-GB" is not answered with an earlier "en-US" by the
    // language rule below.
    for (const auto& locale : availableLocales->Locales())
        if (Text::EqualsIgnoreCase(locale->Identifier().Code(), code)) return locale;

    try {
        if (auto locale = availableLocales->GetLocale(locale::LocaleIdentifier(code))) return locale;
    } catch (...) {
        // A lookup that fails finds nothing; the language rule still may.
    }

    // If "pt-BR" is the only Portuguese locale and the steps above found nothing, "pt_PT" is cut
    // to "pt" and gets it. With several candidates the list order decides.
    const std::string language = GetLanguageCode(code);
    for (const auto& locale : availableLocales->Locales())
        if (Text::EqualsIgnoreCase(GetLanguageCode(locale->Identifier().Code()), language)) return locale;
    return nullptr;
}

locale::LocalePtr GameLocalePreference::GetSavedLocale() { return GetSavedLocale(CurrentLocales(), SelectedLocaleKey); }

locale::LocalePtr GameLocalePreference::GetSavedLocale(const locale::ILocalesProvider* availableLocales,
                                                       std::string_view key) {
    if (!availableLocales || Text::IsNullOrWhiteSpace(key)) return nullptr;
    auto& prefs = engine::World::Current().playerPrefs();
    if (!prefs.HasKey(key)) return nullptr;
    return FindLocale(prefs.GetString(key), availableLocales);
}

void GameLocalePreference::SaveLocale(const locale::LocalePtr& locale) {
    // A null locale leaves the earlier saved choice in place.
    if (!locale) return;
    auto& prefs = engine::World::Current().playerPrefs();
    prefs.SetString(SelectedLocaleKey, locale->Identifier().Code());
    prefs.Save();
}

std::string GameLocalePreference::GetLanguageCode(std::string_view code) {
    if (Text::IsNullOrWhiteSpace(code)) return {};
    std::string trimmed = Text::Trim(code);
    const size_t separator = trimmed.find_first_of("-_");
    // A cut at position 0 would leave an empty language, which would equal that of a locale with a
    // blank code, so "_GB" stays whole.
    if (separator == std::string::npos || separator == 0) return trimmed;
    return trimmed.substr(0, separator);
}

}  // namespace hs
