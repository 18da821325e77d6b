/*
 * Checks that localised labels show Arabic in its joined display form through language changes, on
 * inactive objects and in scenes loaded later. Labels are wired as a scene would do it, with an
 * event whose listener writes the raw translation. ArabicLocalizedTMPTextInstaller then adds an
 * ArabicLocalizedTMPText to each such label, which has to replace that raw text with the shaped
 * one.
 */
#include "foundation/ArabicLocalizedTMPText.h"

#include "LocaleTestWorld.h"
#include "foundation/ArabicLocalizedTMPTextInstaller.h"
#include "platform/core/Text.h"
#include "platform/locale/LocalizeStringEvent.h"
#include "platform/ui/Label.h"

namespace hs {
namespace {

class ArabicLocalizedTMPTextTest : public LocaleTestWorld {
protected:
    ArabicLocalizedTMPTextTest() {
        table.AddEntry("en", "Title", "Hello");
        table.AddEntry("ar", "Title", "سلام");
        Commit();
    }

    // A label localised by the scene: its event writes the label through the
    // scene's binding.
    ui::Label* MakeLabel(const std::string& name, bool active = true) {
        auto* go = world.CreateGameObject(name);
        // The object stays inactive while it is wired, so the event cannot run before its
        // reference and listener are set.
        go->SetActive(false);
        auto* label = go->AddComponent<ui::Label>();
        auto* event = go->AddComponent<locale::LocalizeStringEvent>();
        event->StringReference().SetReference(std::string(GameText::RuntimeTextTable), "Title");
        // The listener holds a Ref and tests it, because the label may be destroyed while the
        // event can still fire.
        engine::Ref<ui::Label> target(label);
        event->OnUpdateString.AddPersistentListener([target](const std::string& text) {
            if (target) target->SetText(text);
        });
        go->SetActive(active);
        return label;
    }

    // Counts the components instead of looking for one, so that a double installation shows up as
    // 2.
    static int Count(ui::Label* label) {
        return static_cast<int>(label->gameObject()->GetComponents<ArabicLocalizedTMPText>().size());
    }

    // The four letters become three glyphs, since lam and alef join into one ligature. They are
    // stored in visual order from left to right: final meem first, then the ligature, then the
    // opening seen.
    static constexpr char32_t kShaped[] = U"\uFEE1\uFEFC\uFEB3";  // "سلام" for display
};

TEST_F(ArabicLocalizedTMPTextTest, TheLabelKeepsTheDisplayFormThroughLanguageChanges) {
    Select("ar");
    auto* label = MakeLabel("Title");
    EXPECT_EQ(label->text(), "سلام");  // the scene's binding alone writes the raw text
    ArabicLocalizedTMPTextInstaller::Initialize();
    // Text already on screen is reshaped on installation, without waiting for a language change.
    EXPECT_EQ(Text::CodePoints(label->text()), kShaped);

    Select("en");
    EXPECT_EQ(label->text(), "Hello");
    Select("ar");
    EXPECT_EQ(Text::CodePoints(label->text()), kShaped);
}

TEST_F(ArabicLocalizedTMPTextTest, InstallsOncePerLabelIncludingInactiveOnes) {
    Select("en");
    auto* shown = MakeLabel("Shown");
    auto* hidden = MakeLabel("Hidden", false);
    auto* bare = world.CreateGameObject("NoLabel");
    // An event on an object without a label must be passed over.
    bare->AddComponent<locale::LocalizeStringEvent>();

    ArabicLocalizedTMPTextInstaller::Initialize();
    ArabicLocalizedTMPTextInstaller::Initialize();  // not subscribed twice
    Select("ar");
    Select("en");
    EXPECT_EQ(Count(shown), 1);
    EXPECT_EQ(Count(hidden), 1);
    EXPECT_EQ(bare->GetComponent<ArabicLocalizedTMPText>(), nullptr);

    Select("ar");
    // The component was added while the object was inactive, so the shaped text has to appear on
    // activation.
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(Text::CodePoints(hidden->text()), kShaped);
}

TEST_F(ArabicLocalizedTMPTextTest, LabelsOfALaterSceneGetItWhenTheSceneLoads) {
    Select("ar");
    // The label does not exist until the scene loads, which is after Initialize, so the installer
    // has to react to the load itself.
    world.RegisterScene("Later", 2, [this](engine::Scene&) { MakeLabel("LaterTitle"); });
    ArabicLocalizedTMPTextInstaller::Initialize();
    world.LoadScene("Later");
    auto labels = world.FindObjectsOfType<ui::Label>(true);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(Count(labels[0]), 1);
    EXPECT_EQ(Text::CodePoints(labels[0]->text()), kShaped);
}

TEST_F(ArabicLocalizedTMPTextTest, WithoutALabelOrAnEventItDoesNothing) {
    Select("ar");
    auto* go = world.CreateGameObject("Empty");
    auto* component = go->AddComponent<ArabicLocalizedTMPText>();
    // With neither a label nor an event to work on, setting a text must be harmless and both
    // references stay null.
    component->SetText("سلام");
    EXPECT_EQ(component->targetText, nullptr);
    EXPECT_EQ(component->localizeStringEvent, nullptr);
}

}  // namespace
}  // namespace hs
