#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Format.h"
#include "platform/engine/SceneEvent.h"
#include "platform/locale/Locale.h"
#include "platform/locale/StringTable.h"

namespace hs::engine {
class World;
}

namespace hs::locale {

// Asked in order at initialisation; the first locale that is not null
// becomes the selected one. A selector that throws is logged and skipped.
class IStartupLocaleSelector {
public:
    virtual ~IStartupLocaleSelector() = default;
    virtual LocalePtr GetStartupLocale(const ILocalesProvider& availableLocales) = 0;
};

// The device's language: the locale with its code, else the first with its
// language.
class SystemLocaleSelector : public IStartupLocaleSelector {
public:
    explicit SystemLocaleSelector(std::string systemLanguageCode);
    LocalePtr GetStartupLocale(const ILocalesProvider& availableLocales) override;

private:
    LocaleIdentifier system_;
};

// A fixed locale, the project's default.
class SpecificLocaleSelector : public IStartupLocaleSelector {
public:
    explicit SpecificLocaleSelector(std::string code);
    LocalePtr GetStartupLocale(const ILocalesProvider& availableLocales) override;

private:
    LocaleIdentifier locale_;
};

// The service's readiness. It completes on the frame after initialisation
// starts (at once when no World is current), so code that must wait for it
// really waits.
class InitializationOperation {
public:
    bool IsDone() const { return done_; }
    // Runs when it completes (at once if it has). A callback that throws is
    // logged and the others still run.
    void OnCompleted(std::function<void()> callback);

private:
    friend class LocalizationSettings;
    void Complete();

    bool done_ = false;
    std::vector<std::function<void()>> callbacks_;
};

// The localisation service of one World: string tables, the locales offered,
// the selected locale and the start-up selection.
class LocalizationSettings {
public:
    LocalizationSettings();
    ~LocalizationSettings();

    // The service of a World, made on first use.
    static LocalizationSettings& Of(engine::World& world);
    // The service of the current World, or null outside any World.
    static LocalizationSettings* Current();

    // Expires with this service, for holders that may outlive it.
    std::weak_ptr<const bool> LifeToken() const { return alive_; }
    LocalizationSettings(const LocalizationSettings&) = delete;
    LocalizationSettings& operator=(const LocalizationSettings&) = delete;

    // --- locales ---
    // Null when the project offers no locales.
    std::shared_ptr<const ILocalesProvider> GetAvailableLocales() const { return locales_; }
    void SetAvailableLocales(std::shared_ptr<const ILocalesProvider> locales);

    LocalePtr GetSelectedLocale() const { return selected_; }
    // Raises SelectedLocaleChanged when the locale is another one.
    void SetSelectedLocale(LocalePtr locale);
    engine::SceneEvent<LocalePtr> SelectedLocaleChanged;

    std::vector<std::shared_ptr<IStartupLocaleSelector>>& StartupSelectors() { return selectors_; }

    // --- initialisation ---
    // Starts the initialisation on first use: with no locale selected yet,
    // the start-up selectors choose one (else the first offered).
    std::shared_ptr<InitializationOperation> GetInitializationOperation();

    // --- string tables ---
    // A table with the same name replaces the old one.
    void AddTable(StringTable table);
    const StringTable* GetTable(std::string_view name) const;
    // Adds the table of a data file; a file that cannot be read or parsed is
    // logged as an error and answers false.
    bool LoadTableFile(const std::filesystem::path& file);
    // Offers every locale that some table has texts for, in code order.
    void OfferTableLocales();

    // Entries missing in a locale are taken from its language ("ar" for
    // "ar-SA"), then from this locale code.
    std::string fallbackLocaleCode = "en";

    // Grows whenever a lookup may answer differently: a table added or
    // replaced, another locale selected or offered, another fallback code.
    // A text built from lookups at one version holds while it stands still.
    std::uint64_t TextVersion() const;

    // The entry's text in `locale` (the selected one when not given) with
    // the positional arguments filled in. Without arguments the text is
    // returned as written. A missing entry is the key itself with a warning;
    // a missing table is the key with an error; a text whose placeholders do
    // not fit the arguments is logged and returned unformatted.
    std::string GetLocalizedString(std::string_view table, std::string_view key,
                                   std::span<const FormatArg> arguments = {}) const;
    std::string GetLocalizedString(std::string_view table, std::string_view key, std::span<const FormatArg> arguments,
                                   const LocalePtr& locale) const;

private:
    const std::string* FindEntry(const StringTable& table, std::string_view key, const LocalePtr& locale) const;

    std::shared_ptr<const ILocalesProvider> locales_;
    LocalePtr selected_;
    std::vector<std::shared_ptr<IStartupLocaleSelector>> selectors_;
    std::map<std::string, StringTable, std::less<>> tables_;
    std::shared_ptr<InitializationOperation> initialization_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    mutable std::uint64_t textVersion_ = 1;
    mutable std::string versionedFallback_ = fallbackLocaleCode;
};

}  // namespace hs::locale
