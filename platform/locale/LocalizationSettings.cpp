/*
 * Chooses a locale at start-up, stores the string tables and answers text lookups from them.
 * GetInitializationOperation asks the selectors, selects the result and has the operation
 * completed; GetLocalizedString finds the table, walks the locale chain in FindEntry and formats
 * the text. Changes to tables or locales raise one version counter that callers can compare.
 * Selectors and offered locales must be in place before the first initialisation call, because the
 * choice is made only once.
 */
#include "platform/locale/LocalizationSettings.h"

#include <set>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs::locale {

namespace {

LocalePtr FirstWithLanguage(const ILocalesProvider& locales, const LocaleIdentifier& identifier) {
    const std::string language = identifier.Language();
    // Both sides are wrapped in LocaleIdentifier to ignore case. With "ar-EG" wanted and "en",
    // "ar-SA", "ar" offered, "ar-SA" is returned as the first match in list order.
    for (const auto& locale : locales.Locales())
        if (LocaleIdentifier(locale->Identifier().Language()) == LocaleIdentifier(language)) return locale;
    return nullptr;
}

}  // namespace

SystemLocaleSelector::SystemLocaleSelector(std::string systemLanguageCode) : system_(systemLanguageCode) {}

LocalePtr SystemLocaleSelector::GetStartupLocale(const ILocalesProvider& availableLocales) {
    if (system_.IsEmpty()) return nullptr;
    if (auto locale = availableLocales.GetLocale(system_)) return locale;
    return FirstWithLanguage(availableLocales, system_);
}

SpecificLocaleSelector::SpecificLocaleSelector(std::string code) : locale_(code) {}

LocalePtr SpecificLocaleSelector::GetStartupLocale(const ILocalesProvider& availableLocales) {
    return availableLocales.GetLocale(locale_);
}

void InitializationOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (!done_) {
        callbacks_.push_back(std::move(callback));
        return;
    }
    try {
        callback();
    } catch (...) {
        Log::Exception(std::current_exception(), "Localisation initialised");
    }
}

void InitializationOperation::Complete() {
    // Set before the callbacks run, so OnCompleted runs them instead of queueing them again.
    done_ = true;
    // Moved out so that a callback which registers another does not change the list being walked;
    // the new one runs at once.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) OnCompleted(std::move(callback));
}

LocalizationSettings::LocalizationSettings() = default;

LocalizationSettings& LocalizationSettings::Of(engine::World& world) { return world.Slot<LocalizationSettings>(); }

LocalizationSettings* LocalizationSettings::Current() {
    auto* world = engine::World::TryCurrent();
    return world ? &Of(*world) : nullptr;
}

// The flag is cleared before the members are destroyed, so a holder that still has the token
// locked reads false.
LocalizationSettings::~LocalizationSettings() { *alive_ = false; }

void LocalizationSettings::SetAvailableLocales(std::shared_ptr<const ILocalesProvider> locales) {
    locales_ = std::move(locales);
    ++textVersion_;
}

void LocalizationSettings::SetSelectedLocale(LocalePtr locale) {
    // Compares pointers, not codes: a second Locale object with the same code counts as a change.
    // Null clears the selection and is passed to the listeners.
    if (locale == selected_) return;
    selected_ = std::move(locale);
    ++textVersion_;
    SelectedLocaleChanged.Invoke(selected_);
}

std::shared_ptr<InitializationOperation> LocalizationSettings::GetInitializationOperation() {
    if (initialization_) return initialization_;
    // Stored before any selector or listener runs, so a nested call gets this operation and does
    // not start another selection.
    initialization_ = std::make_shared<InitializationOperation>();

    if (!selected_ && locales_) {
        LocalePtr chosen;
        for (const auto& selector : selectors_) {
            if (!selector) continue;
            try {
                chosen = selector->GetStartupLocale(*locales_);
            } catch (...) {
                Log::Exception(std::current_exception(), "Start-up locale selector");
            }
            if (chosen) break;
        }
        if (!chosen && !locales_->Locales().empty()) chosen = locales_->Locales().front();
        // With nothing offered chosen is null, which matches the empty selection, so no event is
        // raised.
        SetSelectedLocale(std::move(chosen));
    }

    // Completing holds the operation, not the service, so a service that is
    // gone leaves nothing dangling.
    if (auto* world = engine::World::TryCurrent()) {
        world->scheduler().PostNextFrame([operation = initialization_] { operation->Complete(); });
    } else {
        initialization_->Complete();
    }
    return initialization_;
}

void LocalizationSettings::AddTable(StringTable table) {
    std::string name = table.Name();
    tables_.insert_or_assign(std::move(name), std::move(table));
    ++textVersion_;
}

// The fallback code is a plain field: a change of it is noticed here.
std::uint64_t LocalizationSettings::TextVersion() const {
    // Counted at the call, not at the edit: at version 5, changing "en" to "fr" and then to "de"
    // gives 6 on the next call.
    if (fallbackLocaleCode != versionedFallback_) {
        versionedFallback_ = fallbackLocaleCode;
        ++textVersion_;
    }
    return textVersion_;
}

bool LocalizationSettings::LoadTableFile(const std::filesystem::path& file) {
    // The old table stays if loading throws, since AddTable is reached only with a loaded one.
    try {
        AddTable(StringTable::LoadFile(file));
        return true;
    } catch (const Exception& e) {
        Log::Error("String table file '" + file.string() + "' was not loaded: " + e.Message());
        return false;
    }
}

void LocalizationSettings::OfferTableLocales() {
    std::set<std::string> codes;
    for (const auto& [name, table] : tables_)
        for (auto& code : table.LocaleCodes()) codes.insert(std::move(code));
    auto provider = std::make_shared<LocalesProvider>();
    // The set sorts the codes, and the first one becomes the default when no selector answers:
    // "en" and "ar" are offered as "ar", "en". AddLocale drops codes that differ only in case or
    // in '_' against '-'.
    for (const auto& code : codes) provider->AddLocale(MakeLocale(code));
    SetAvailableLocales(std::move(provider));
}

const StringTable* LocalizationSettings::GetTable(std::string_view name) const {
    auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : &it->second;
}

const std::string* LocalizationSettings::FindEntry(const StringTable& table, std::string_view key,
                                                   const LocalePtr& locale) const {
    // For "ar-SA" with the fallback "en" the order is "ar-SA", "ar", "en". The fallback's own
    // language is not tried: "en-US" does not lead on to "en".
    if (locale) {
        const auto& id = locale->Identifier();
        if (auto* text = table.GetEntry(id.Code(), key)) return text;
        if (auto* text = table.GetEntry(id.Language(), key)) return text;
    }
    if (!fallbackLocaleCode.empty()) return table.GetEntry(LocaleIdentifier(fallbackLocaleCode).Code(), key);
    return nullptr;
}

std::string LocalizationSettings::GetLocalizedString(std::string_view table, std::string_view key,
                                                     std::span<const FormatArg> arguments) const {
    return GetLocalizedString(table, key, arguments, selected_);
}

std::string LocalizationSettings::GetLocalizedString(std::string_view tableName, std::string_view key,
                                                     std::span<const FormatArg> arguments,
                                                     const LocalePtr& locale) const {
    const StringTable* table = GetTable(tableName);
    if (!table) {
        Log::Error("String table '" + std::string(tableName) + "' was not found.");
        return std::string(key);
    }
    const std::string* text = FindEntry(*table, key, locale);
    if (!text) {
        Log::Warning("No translation found for '" + std::string(key) + "' in " + std::string(tableName) +
                     (locale ? " for " + locale->Identifier().Code() : std::string()) + ".");
        return std::string(key);
    }
    if (arguments.empty()) return *text;
    try {
        return FormatArgs(*text, arguments);
    } catch (const FormatException& e) {
        Log::Error("Entry '" + std::string(key) + "' of " + std::string(tableName) +
                   " does not fit its arguments: " + e.Message());
        return *text;
    }
}

}  // namespace hs::locale
