#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"

namespace hs::locale {

// One World with English and Arabic (Saudi Arabia) offered and a small
// table "T"; the World stays current for the test body.
class LocaleFixture : public ::testing::Test {
protected:
    LocaleFixture() {
        settings.SetAvailableLocales(std::make_shared<LocalesProvider>(std::vector<LocalePtr>{en, arSa}));
        StringTable table("T");
        table.AddEntry("en", "Hello", "Hello, {0}!");
        table.AddEntry("en", "Plain", "Plain {0} text");
        table.AddEntry("en", "OnlyEnglish", "Only in English");
        table.AddEntry("ar", "Hello", "مرحباً، {0}!");
        table.AddEntry("ar-SA", "Plain", "نص {0}");
        settings.AddTable(std::move(table));
    }

    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("peer");
    engine::WorldScope scope{world};
    LocalizationSettings& settings = LocalizationSettings::Of(world);
    LocalePtr en = MakeLocale("en");
    LocalePtr arSa = MakeLocale("ar-SA");
};

}  // namespace hs::locale
