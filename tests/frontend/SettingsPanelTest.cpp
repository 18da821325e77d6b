/*
 * Checks that the settings panel, the stored preferences and the live audio and haptics agree,
 * both at once and after a restart. Each test builds a panel by hand with MakePanel, drives its
 * slider or switches, and reads the outcome from SettingsPanel's static getters, the PlayerPrefs
 * and the widgets. Restart swaps in a new World on the same files, so what survives it must have
 * been saved. Knob slides need Frames to advance the Sim, while the other effects are expected
 * without a frame.
 */
#include "frontend/SettingsPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/VibrationsManager.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "tests/foundation/AudioTestManager.h"

namespace hs {
namespace {

// The two ends lie on opposite sides of the knob's starting x of 0, so a knob nobody placed
// matches neither.
constexpr float kOnX = 10;
constexpr float kOffX = -10;

// A phone that can be restarted (a new World on the same files), with the
// audio and haptics a scene holds, and settings panels built as the menu's.
class SettingsPanelTest : public ::testing::Test {
protected:
    SettingsPanelTest() { Open(); }
    ~SettingsPanelTest() override { scope.reset(); }

    // Replaces the world, audio and haptics pointers together. Preferences meant to affect audio
    // or haptics must be stored before this runs.
    void Open() {
        world = &sim.AddWorld("phone");
        scope = std::make_unique<engine::WorldScope>(*world);
        audio = test::MakeTestAudioManager(*world);
        haptics = world->CreateGameObject("Vibrations")->AddComponent<VibrationsManager>();
    }

    // The scope goes first because it refers to the world being removed. Panels and other objects
    // from before the restart are gone, so a test must build new ones.
    void Restart() {
        scope.reset();
        sim.RemoveWorld(*world);
        Open();
    }

    SettingToggle* Switch(const char* name, engine::GameObject& parent) {
        engine::GameObject* object = world->CreateGameObject(name, parent.transform());
        auto* toggle = object->AddComponent<SettingToggle>();
        toggle->button = object->AddComponent<ui::Button>();
        toggle->onBG = world->CreateGameObject("On", object->transform());
        toggle->offBG = world->CreateGameObject("Off", object->transform());
        toggle->handle = world->CreateGameObject("Knob", object->transform())->AddComponent<ui::RectTransform>();
        // The y of 7 is there to be left alone: a panel that sets the whole position instead of x
        // would lose it.
        toggle->handle->SetAnchoredPosition(Vector2{0, 7});
        toggle->onPos = kOnX;
        toggle->offPos = kOffX;
        return toggle;
    }

    SettingsPanel* MakePanel(bool isMainMenuPanel) {
        engine::GameObject* object = world->CreateGameObject("Settings");
        // The object stays inactive until its fields are filled, so the panel does not start with
        // null widgets. Activating it at the end lets it read the store and show the values.
        object->SetActive(false);
        auto* panel = object->AddComponent<SettingsPanel>();
        panel->isMainMenuPanel = isMainMenuPanel;
        panel->lookSensitivitySlider = world->CreateGameObject("Slider", object->transform())->AddComponent<ui::Slider>();
        panel->lookSensitivityText = world->CreateGameObject("Text", object->transform())->AddComponent<ui::Label>();
        panel->soundsButton = Switch("Sounds", *object);
        panel->musicButton = Switch("Music", *object);
        panel->hapticsButton = Switch("Haptics", *object);
        panel->home = world->CreateGameObject("Home", object->transform())->AddComponent<ui::Button>();
        // Stands for the buttons shown in the main menu and hidden elsewhere, the reverse of the
        // home button.
        panel->disableButtons.emplace_back(world->CreateGameObject("MenuOnly", object->transform()));
        object->SetActive(true);
        return panel;
    }

    // Checks the flag and both backgrounds, since exactly one background should show for either
    // state.
    static void ExpectShows(const SettingToggle& toggle, bool on) {
        EXPECT_EQ(toggle.isOn, on);
        EXPECT_EQ(toggle.onBG->activeSelf(), on);
        EXPECT_EQ(toggle.offBG->activeSelf(), !on);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim.Step(0.05);
    }

    engine::PlayerPrefs& prefs() { return world->playerPrefs(); }
    // Counts the sounds played so far, so a test compares it before and after a step.
    std::size_t Clicks() const { return audio->audioSources.at("simpleClick")->oneShotsPlayed().size(); }

    engine::testing::Sim sim;
    engine::World* world = nullptr;
    std::unique_ptr<engine::WorldScope> scope;
    AudioManager* audio = nullptr;
    VibrationsManager* haptics = nullptr;
};

TEST_F(SettingsPanelTest, AFirstRunShowsTheDefaultsAndWritesNothing) {
    SettingsPanel* panel = MakePanel(false);
    // The store is empty here, so 0.32 is the default and not a value read back.
    EXPECT_FLOAT_EQ(panel->lookSensitivitySlider->value(), 0.32f);
    EXPECT_EQ(panel->lookSensitivityText->text(), "32%");
    for (SettingToggle* t : {panel->soundsButton.Get(), panel->musicButton.Get(), panel->hapticsButton.Get()}) {
        ExpectShows(*t, true);
        EXPECT_FLOAT_EQ(t->handle->anchoredPosition().x, kOnX);
        EXPECT_FLOAT_EQ(t->handle->anchoredPosition().y, 7) << "only the knob's x moves";
    }
    EXPECT_FALSE(prefs().HasKey("LookSensitivity")) << "the slider was set without notifying";
    EXPECT_FALSE(prefs().IsDirty());
    EXPECT_TRUE(panel->home->gameObject()->activeSelf());
    EXPECT_FALSE(panel->disableButtons[0]->activeSelf());

    // Built beside the first panel in the same world, to show that the flag alone decides which
    // buttons appear.
    SettingsPanel* menuPanel = MakePanel(true);
    EXPECT_FALSE(menuPanel->home->gameObject()->activeSelf());
    EXPECT_TRUE(menuPanel->disableButtons[0]->activeSelf());
}

TEST_F(SettingsPanelTest, OnlyAStoredOneTurnsASwitchOn) {
    struct Case {
        int stored;
        bool on;
    };
    // 2 and -1 are here because a plain non-zero test would turn them on.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        prefs().DeleteAll();
        // The haptics switch is stored under "Vibrations", not under the name of its object.
        for (const char* key : {"Sounds", "Music", "Vibrations"}) prefs().SetInt(key, c.stored);
        prefs().SetFloat("LookSensitivity", 0.7f);
        prefs().Save();
        // The restart comes after the save because the audio manager takes its state from the
        // store when it is made, so a live one would keep the previous case's value.
        Restart();
        EXPECT_EQ(SettingsPanel::GetSoundsEnabled(), c.on) << c.stored;
        EXPECT_EQ(SettingsPanel::GetMusicEnabled(), c.on) << c.stored;
        EXPECT_EQ(SettingsPanel::GetHapticsEnabled(), c.on) << c.stored;
        EXPECT_FLOAT_EQ(SettingsPanel::GetLookSensitivity(), 0.7f);
        EXPECT_EQ(audio->isActive, c.on) << "audio reads the store when it is made";
        EXPECT_EQ(haptics->isActive, c.on);
    }
}

TEST_F(SettingsPanelTest, ThePercentageRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float sensitivity;
        const char* text;
    };
    // 0.125 gives 12.5, midway between 12 and 13, and goes to the even 12. 0.375 gives 37.5 and
    // goes up to 38. Rounding halves upwards would show 13% for the first.
    for (const Case& c : {Case{0.125f, "12%"}, Case{0.375f, "38%"}, Case{0.32f, "32%"}, Case{1, "100%"}, Case{0, "0%"},
                          Case{0.005f, "0%"}, Case{0.999f, "100%"}})
        EXPECT_EQ(SettingsPanel::PercentageText(c.sensitivity), c.text) << c.sensitivity;
}

TEST_F(SettingsPanelTest, MovingTheSliderStoresSavesAndShowsTheSensitivity) {
    SettingsPanel* panel = MakePanel(true);
    panel->lookSensitivitySlider->SetValue(0.375f);
    EXPECT_FLOAT_EQ(SettingsPanel::GetLookSensitivity(), 0.375f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("LookSensitivity"), 0.375f);
    // Not dirty means that the change was saved as well as set, which the restart below relies on.
    EXPECT_FALSE(prefs().IsDirty());
    EXPECT_EQ(panel->lookSensitivityText->text(), "38%");
    Restart();
    EXPECT_FLOAT_EQ(SettingsPanel::GetLookSensitivity(), 0.375f);
}

TEST_F(SettingsPanelTest, ASwitchFlipsStoresAppliesAtOnceAndSurvivesARestart) {
    SettingsPanel* panel = MakePanel(true);
    panel->soundsButton->button->onClick.Invoke();
    panel->hapticsButton->button->onClick.Invoke();
    EXPECT_FALSE(SettingsPanel::GetSoundsEnabled());
    EXPECT_TRUE(SettingsPanel::GetMusicEnabled());
    EXPECT_FALSE(SettingsPanel::GetHapticsEnabled());
    // The fallback of 9 tells a stored 0 from a missing key, which would answer 9.
    EXPECT_EQ(prefs().GetInt("Sounds", 9), 0);
    EXPECT_EQ(prefs().GetInt("Vibrations", 9), 0);
    EXPECT_FALSE(prefs().IsDirty());
    ExpectShows(*panel->soundsButton, false);
    ExpectShows(*panel->musicButton, true);
    EXPECT_FALSE(haptics->isActive);

    // Taken after the switches were pressed, so a click from the presses themselves cannot blur
    // the comparison.
    const std::size_t clicks = Clicks();
    audio->PlayUISound(AudioManager::UISounds::SimpleClick);
    EXPECT_EQ(Clicks(), clicks) << "silent at once";

    // The knob slides there in 0.2 s.
    EXPECT_GT(panel->soundsButton->handle->anchoredPosition().x, kOffX);
    // Five frames of 0.05 s make 0.25 s, just past the slide's end.
    Frames(5);
    EXPECT_FLOAT_EQ(panel->soundsButton->handle->anchoredPosition().x, kOffX);

    // Flipping back while the knob slides ends where the switch now is.
    panel->musicButton->button->onClick.Invoke();
    // One frame is 0.05 s, a quarter of the slide, so the second press meets a moving knob. The
    // six frames after it, 0.3 s, are enough for the new slide and for what was left of the old
    // one.
    Frames(1);
    panel->musicButton->button->onClick.Invoke();
    Frames(6);
    EXPECT_FLOAT_EQ(panel->musicButton->handle->anchoredPosition().x, kOnX);
    EXPECT_TRUE(SettingsPanel::GetMusicEnabled());

    Restart();
    EXPECT_FALSE(SettingsPanel::GetSoundsEnabled());
    EXPECT_FALSE(audio->isActive);
    SettingsPanel* reopened = MakePanel(true);
    ExpectShows(*reopened->soundsButton, false);
    // No frame has run since the panel was built, so a stored state places the knob directly
    // instead of sliding it.
    EXPECT_FLOAT_EQ(reopened->soundsButton->handle->anchoredPosition().x, kOffX);
    ExpectShows(*reopened->hapticsButton, false);
}

TEST_F(SettingsPanelTest, ADestroyedPanelNoLongerHearsItsSlider) {
    SettingsPanel* panel = MakePanel(true);
    // Kept apart from the panel, whose own field goes away with it.
    engine::Ref<ui::Slider> slider = panel->lookSensitivitySlider;
    // The slider outlives the panel when it sits elsewhere.
    slider->transform()->SetParent(nullptr);
    world->DestroyImmediate(panel->gameObject());
    slider->SetValue(0.9f);
    // Still the default: had the destroyed panel's listener remained, 0.9 would have been stored.
    EXPECT_FLOAT_EQ(SettingsPanel::GetLookSensitivity(), 0.32f);
}

}  // namespace
}  // namespace hs
