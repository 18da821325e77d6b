/*
 * Writes text through a world's clipboard and checks that the last text wins, that every write is
 * recorded and that another world's clipboard stays empty.
 */
#include "platform/mobile/ClipboardServiceHeadless.h"

#include <gtest/gtest.h>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::mobile {
namespace {

TEST(ClipboardServiceTest, EachWorldHasItsOwnRecordingClipboard) {
    engine::testing::Sim sim;
    engine::World& phone = sim.AddWorld("phone");
    engine::World& other = sim.AddWorld("other");
    ClipboardService& clipboard = Clipboard::Of(phone);
    auto& recorder = ClipboardServiceHeadless::Of(phone);
    // Both lookups give the same object, so the recorder sees what is written through the
    // interface.
    EXPECT_EQ(&clipboard, &recorder);
    clipboard.SetText("AB12CD");
    clipboard.SetText("XY34ZW");
    EXPECT_EQ(clipboard.GetText(), "XY34ZW");
    EXPECT_EQ(recorder.writes().size(), 2u);
    EXPECT_EQ(Clipboard::Of(other).GetText(), "");
}

}  // namespace
}  // namespace hs::mobile
