/*
 * Opens a room for two phones and works the settings panel on the second one, from the gameplay
 * button through the slider to the home button. Afterwards it reads the look sensitivity on both
 * phones, to show that the change stayed on the phone where it was made.
 */
#include <gtest/gtest.h>

#include "frontend/SettingsPanel.h"
#include "player/GameplayButtonsUI.h"
#include "player/camera/CameraDragPanel.h"
#include "tests/support/GameRoom.h"

namespace hs {
namespace {

class SettingsPanelRoomTest : public ::testing::Test, protected testsupport::GameRoom {};

// The room's settings panel reaches the local camera rig: the drag panel
// takes the new sensitivity at once, and home closes the panel.
TEST_F(SettingsPanelRoomTest, TheRoomsSliderRetunesTheLocalDragPanelAndHomeClosesIt) {
    std::vector<engine::World*> phones = Open({"Ava", "Ben"});
    ASSERT_EQ(phones.size(), 2u);
    engine::World& phone = *phones[1];
    In(phone, [&] {
        GameplayButtonsUI* buttons = phone.FindObjectOfType<GameplayButtonsUI>(true);
        CameraDragPanel* drag = phone.FindObjectOfType<CameraDragPanel>(true);
        EXPECT_TRUE(buttons && drag);
        // Plain returns stand in for ASSERT macros here: those return without a value, which a
        // lambda returning int does not allow.
        if (!buttons || !drag) return 0;
        buttons->TE_SettingsButton(true);
        SettingsPanel* panel = phone.FindObjectOfType<SettingsPanel>();
        EXPECT_NE(panel, nullptr);
        if (!panel) return 0;
        EXPECT_TRUE(panel->home->gameObject()->activeSelf()) << "the room's panel has its home button";
        EXPECT_EQ(panel->lookSensitivityText->text(), "32%");
        // The slider goes from 32% to its top, so both sensitivities must equal their maximum at
        // once; no frame runs in between.
        panel->lookSensitivitySlider->SetValue(1);
        EXPECT_FLOAT_EQ(drag->fpsSensitivity, drag->maxFpsSensitivity);
        EXPECT_FLOAT_EQ(drag->tpsSensitivity, drag->maxTpsSensitivity);
        panel->home->onClick.Invoke();
        EXPECT_FALSE(buttons->settingsUi->activeSelf());
        return 0;
    });
    EXPECT_FLOAT_EQ(In(phone, [] { return SettingsPanel::GetLookSensitivity(); }), 1.0f);
    EXPECT_FLOAT_EQ(In(*phones[0], [] { return SettingsPanel::GetLookSensitivity(); }), 0.32f) << "each phone its own";
}

}  // namespace
}  // namespace hs
