/*
 * Checks the feedback a button gives: it shrinks on press, grows back on release or exit, and
 * plays a sound and a vibration on a click. A virtual pointer drives real enter, press and release
 * events, and the results are read from the button's scale, the audio source's played sounds and
 * the headless haptic service. Scale changes are tweens, so the tests let them settle before
 * comparing.
 */
#include "foundation/UI_Button.h"

#include "foundation/VibrationsManager.h"
#include "platform/core/Log.h"
#include "platform/mobile/HapticServiceHeadless.h"
#include "platform/ui/PointerEvents.h"
#include "tests/foundation/AudioTestManager.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

class UI_ButtonTest : public FoundationTest {
protected:
    UI_ButtonTest() {
        audio = MakeTestAudioManager(world);
        Make("Vibrations")->AddComponent<VibrationsManager>();
        object = Make("Play");
        // Set before the component is added, which takes the current scale as its rest scale. A
        // value other than 1 shows that presses work relative to it.
        object->transform()->SetLocalScale({2, 2, 2});
        feedback = object->AddComponent<UI_Button>();
        feedback->pressSound = AudioManager::UISounds::SimpleClick;
        feedback->vibrate = true;
        // Fetched last because adding the feedback component is what brings the button along.
        button = object->GetComponent<ui::Button>();
    }

    Vector3 Scale() const { return object->transform()->localScale(); }
    void Settle() { sim.StepFrames(20, 1.0 / 60); }  // longer than the 0.2 s tweens
    // Counts on the source that belongs to the press sound chosen in the constructor.
    int Clicks() const { return static_cast<int>(audio->audioSources.at("simpleClick")->oneShotsPlayed().size()); }
    int Haptics() { return static_cast<int>(mobile::HapticServiceHeadless::Of(world).presetsPlayed().size()); }

    AudioManager* audio;
    engine::GameObject* object;
    UI_Button* feedback;
    ui::Button* button;
    ui::VirtualPointer pointer;
};

TEST_F(UI_ButtonTest, CreationAddsWhatItNeedsAndSwitchesTheButtonsOwnTransitionOff) {
    ASSERT_NE(button, nullptr);
    EXPECT_NE(object->GetComponent<ui::CanvasGroup>(), nullptr);
    EXPECT_EQ(button->transition(), ui::Selectable::Transition::None);
    EXPECT_FLOAT_EQ(feedback->restScale().x, 2);
}

TEST_F(UI_ButtonTest, APressShrinksTheButtonAndAReleaseInsideBringsItBack) {
    pointer.MoveTo(object);
    pointer.Down();
    Settle();
    // Nine tenths of the rest scale 2. Depth is checked too, as the shrinking is not limited to
    // the plane of the screen.
    EXPECT_NEAR(Scale().x, 1.8f, 1e-4);
    EXPECT_NEAR(Scale().z, 1.8f, 1e-4);
    pointer.Up();
    Settle();
    EXPECT_NEAR(Scale().x, 2, 1e-4);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(mobile::HapticServiceHeadless::Of(world).presetsPlayed(),
              std::vector<HapticPreset>{HapticPreset::Selection});
}

TEST_F(UI_ButtonTest, DraggingOutRestoresTheScaleOnExitNotOnRelease) {
    LogCapture log;
    pointer.MoveTo(object);
    pointer.Down();
    Settle();
    // Leaves while still pressed. The restore starts here, before the pointer is released.
    pointer.MoveTo(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "Restoring Scale !!! Play "), 1);
    Settle();
    EXPECT_NEAR(Scale().x, 2, 1e-4);
    pointer.Up();
    EXPECT_TRUE(feedback->pointerUp());
    EXPECT_EQ(Clicks(), 0);  // released outside: no click
    // Leaving at rest scale says nothing.
    pointer.MoveTo(object);
    // The scale was never changed by this visit, so there is nothing to restore and the log count
    // stays at one.
    pointer.MoveTo(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "Restoring Scale"), 1);
}

TEST_F(UI_ButtonTest, WithoutAnIncrementItNeverScalesButStillSoundsAndVibrates) {
    // A zero increment turns off the scaling alone; the click with its sound and haptic is a
    // separate path.
    feedback->m_PressScaleIncrement = 0;
    pointer.MoveTo(object);
    pointer.Down();
    Settle();
    EXPECT_FLOAT_EQ(Scale().x, 2);
    pointer.Up();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Haptics(), 1);
}

TEST_F(UI_ButtonTest, ADisabledButtonIsFadedDoesNotScaleAndDoesNotClick) {
    feedback->SetInteractable(false);
    EXPECT_FALSE(feedback->interactable());
    EXPECT_FLOAT_EQ(object->GetComponent<ui::CanvasGroup>()->alpha(), 0.6f);
    pointer.Tap(*object);
    Settle();
    EXPECT_FLOAT_EQ(Scale().x, 2);
    EXPECT_EQ(Clicks(), 0);
    feedback->SetInteractable(true);
    EXPECT_FLOAT_EQ(object->GetComponent<ui::CanvasGroup>()->alpha(), 1);
    pointer.Tap(*object);
    // A total of one means the tap on the disabled button added nothing.
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(UI_ButtonTest, TheSwitchesAndMissingManagersAreRespected) {
    feedback->vibrate = false;
    pointer.Tap(*object);
    EXPECT_EQ(Haptics(), 0);
    // The sound does not depend on the vibration switch.
    EXPECT_EQ(Clicks(), 1);
    audio->SetActive(false);
    pointer.Tap(*object);
    EXPECT_EQ(Clicks(), 1);
    // Without managers a click is silent, not an error.
    engine::DestroyImmediate(audio->gameObject());
    // The audio pointer is dead from here on, so the rest of the test must not call Clicks() and
    // looks at the log instead.
    engine::DestroyImmediate(VibrationsManager::Instance()->gameObject());
    // Switched on again so that the tap really gets to the point where the vibration manager is
    // missing.
    feedback->vibrate = true;
    LogCapture log;
    pointer.Tap(*object);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace hs::test
