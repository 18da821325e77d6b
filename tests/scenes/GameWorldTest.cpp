/*
 * Prepares a fresh world for each pair of saved and device language and checks which locale ends
 * up selected. A saved language that is supported wins, then the device's, and English is the
 * fallback.
 */
#include "scenes/GameWorld.h"

#include <gtest/gtest.h>

#include "platform/engine/Sim.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/mobile/IdentityServiceHeadless.h"

namespace hs {
namespace {

// The language a freshly prepared phone starts in, from what the player saved
// and what the phone speaks.
TEST(GameWorld, StartsInTheSavedLanguageElseThePhonesElseEnglish) {
    // A null saved means that no choice was ever stored.
    struct Case {
        const char* saved;
        const char* device;
        const char* expected;
    };
    // "ar-SA" has to match on its language part and gives "ar". French is not offered, so "fr-FR"
    // ends at "en", and an unknown saved "xx" must not be selected either.
    const Case cases[] = {
        {"ar", "en", "ar"},
        {nullptr, "ar-SA", "ar"},
        {nullptr, "fr-FR", "en"},
        {"xx", "fr", "en"},
    };
    for (const auto& c : cases) {
        // A new sim for each case keeps one case's saved language out of the next.
        engine::testing::Sim sim;
        engine::World& world = sim.AddWorld("phone");
        // Must be written before Prepare, which picks the starting language.
        if (c.saved) world.playerPrefs().SetString("SelectedLocale", c.saved);
        GameWorld::Prepare(world, std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), mobile::IdentitySettings{"test"}),
                           GameWorld::DefaultAssetsDirectory(),
                           c.device);
        sim.StepFrames(2);
        auto selected = locale::LocalizationSettings::Of(world).GetSelectedLocale();
        ASSERT_NE(selected, nullptr) << c.expected;
        // The dash stands in for a null saved, which must not be streamed as a C string.
        EXPECT_EQ(selected->Identifier().Code(), c.expected) << (c.saved ? c.saved : "-") << " / " << c.device;
    }
}

}  // namespace
}  // namespace hs
