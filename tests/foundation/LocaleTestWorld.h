#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "foundation/GameText.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs {

// One World, current for the test body, whose service offers the given
// locales and a "Runtime_Text" table filled by the test.
class LocaleTestWorld : public ::testing::Test {
protected:
    LocaleTestWorld() { Offer({"en", "ar"}); }

    void Offer(std::initializer_list<const char*> codes) {
        auto provider = std::make_shared<locale::LocalesProvider>();
        for (const char* code : codes) provider->AddLocale(locale::MakeLocale(code));
        settings.SetAvailableLocales(provider);
        locales = provider;
    }

    locale::LocalePtr Select(const char* code) {
        auto found = locales->GetLocale(locale::LocaleIdentifier(code));
        settings.SetSelectedLocale(found);
        return found;
    }

    // Each key's text is "<locale>:<key>", to see which entry was used.
    void AddMarkedEntries(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            table.AddEntry("en", key, std::string("en:") + key);
            table.AddEntry("ar", key, std::string("ar:") + key);
        }
        Commit();
    }

    void Commit() { settings.AddTable(table); }

    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("peer");
    engine::WorldScope scope{world};
    locale::LocalizationSettings& settings = locale::LocalizationSettings::Of(world);
    std::shared_ptr<locale::LocalesProvider> locales;
    locale::StringTable table{std::string(GameText::RuntimeTextTable)};
};

}  // namespace hs
