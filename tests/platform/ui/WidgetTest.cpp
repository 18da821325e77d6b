/*
 * Checks the widgets and the path of pointer events through them. A virtual pointer enters,
 * presses and releases objects; presses climb to the nearest ancestor that handles them, and a
 * Button turns a press and release on itself into a click unless its own flag, a CanvasGroup or an
 * inactive object prevents it. Probes record events as strings so that their order can be
 * compared. The later tests cover Label, Image and the search for children by name.
 */
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestWorld.h"

namespace hs::ui::test {
namespace {

// Records the pointer events its object receives.
class PointerProbe : public engine::Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    // Kept in order of arrival; tests compare the whole list, so an extra or misplaced event fails
    // too.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
};

class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        // The panel is the button's parent, so a CanvasGroup added to it governs the button from
        // above.
        panel = Make("Panel");
        object = Make("Play", panel);
        button = object->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }

    engine::GameObject* panel;
    engine::GameObject* object;
    Button* button;
    int clicks = 0;
};

TEST_F(ButtonTest, TapClicksOnlyWhileEveryFlagAllowsIt) {
    struct Case {
        const char* what;
        bool interactable, groupInteractable, groupBlocks, active;
        int clicks;
    };
    // The first row allows everything and expects a click. Each other row switches off one flag
    // alone, so a failure points to that flag.
    const Case cases[] = {
        {"plain", true, true, true, true, 1},
        {"button off", false, true, true, true, 0},
        {"group off", true, false, true, true, 0},
        {"group passes the pointer through", true, true, false, true, 0},
        {"inactive object", true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        // The group is added in the first round and reused, so each round sets its flags again.
        auto* group = panel->GetComponent<CanvasGroup>();
        if (!group) group = panel->AddComponent<CanvasGroup>();
        button->SetInteractable(c.interactable);
        group->SetInteractable(c.groupInteractable);
        group->SetBlocksRaycasts(c.groupBlocks);
        object->SetActive(c.active);
        // A new pointer for each round carries no hover or press over from the one before.
        VirtualPointer pointer;
        pointer.Tap(*object);
        EXPECT_EQ(clicks, c.clicks);
        object->SetActive(true);
    }
}

TEST_F(ButtonTest, AGroupThatIgnoresItsParentsShieldsItsSubtree) {
    panel->AddComponent<CanvasGroup>()->SetInteractable(false);
    // The panel's group alone would refuse the tap. The object's own group allows it and ends the
    // walk upwards, so the panel's refusal is not reached.
    object->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    VirtualPointer().Tap(*object);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClick) {
    auto* probe = object->AddComponent<PointerProbe>();
    engine::GameObject* elsewhere = Make("Elsewhere");
    VirtualPointer pointer;
    pointer.MoveTo(object);
    pointer.Down();
    EXPECT_TRUE(button->isPointerDown());
    pointer.MoveTo(elsewhere);
    // Release ends the press wherever the pointer is: isPointerDown falls back to false although
    // no click is raised.
    pointer.Up();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPointerDown());
    // The up still goes to the object that took the down.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "down", "exit", "up"}));
}

TEST_F(ButtonTest, DownBubblesToTheFirstReceiverAndEnterReachesEveryParent) {
    auto* parentProbe = panel->AddComponent<PointerProbe>();
    // The icon handles nothing itself, so a press on it has to climb to its parent, the button, to
    // count as a click.
    engine::GameObject* icon = Make("Icon", object);
    VirtualPointer pointer;
    pointer.MoveTo(icon);
    pointer.Down();
    pointer.Up();
    EXPECT_EQ(clicks, 1);
    // The button took the down and up; the panel only heard the pointer come in.
    EXPECT_EQ(parentProbe->events, (std::vector<std::string>{"enter"}));
}

TEST_F(ButtonTest, MovingWithinAnObjectTellsOnlyWhatThePointerLeftOrReached) {
    auto* panelProbe = panel->AddComponent<PointerProbe>();
    auto* buttonProbe = object->AddComponent<PointerProbe>();
    engine::GameObject* icon = Make("Icon", object);
    auto* iconProbe = icon->AddComponent<PointerProbe>();
    auto* otherProbe = Make("Other", panel)->AddComponent<PointerProbe>();
    // What matters is which ancestors two targets share. From icon to button, both button and
    // panel are shared, so just the icon hears an exit. From icon to Other, the panel alone is
    // shared: icon and button hear an exit, and Other an enter.
    VirtualPointer pointer;
    pointer.MoveTo(icon);
    pointer.MoveTo(object);  // off the icon, still on the button
    pointer.MoveTo(icon);
    pointer.MoveTo(otherProbe->gameObject());  // a sibling of the button: still on the panel
    pointer.MoveTo(nullptr);
    using Events = std::vector<std::string>;
    EXPECT_EQ(iconProbe->events, (Events{"enter", "exit", "enter", "exit"}));
    EXPECT_EQ(buttonProbe->events, (Events{"enter", "exit"}));
    EXPECT_EQ(otherProbe->events, (Events{"enter", "exit"}));
    EXPECT_EQ(panelProbe->events, (Events{"enter", "exit"}));
}

TEST_F(ButtonTest, CanvasGroupAlphaMultipliesAndIsClamped) {
    auto* outer = panel->AddComponent<CanvasGroup>();
    auto* inner = object->AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    // 3 is held to 1, so the product is 0.5 * 1 = 0.5; without the clamp it would be 1.5.
    inner->SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(inner->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(*object), 0.5f);
    inner->SetEnabled(false);
    outer->SetAlpha(0.25f);
    // No frame has run since the alpha was set, so the product is worked out from the current
    // values at the call.
    EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(*object), 0.25f);
}

TEST_F(UiTest, LabelRaisesItsHookOnlyOnARealChange) {
    auto* label = Make("Title")->AddComponent<Label>();
    std::vector<std::string> seen;
    label->onTextChanged.AddListener([&](std::string text) { seen.push_back(std::move(text)); });
    label->SetText("Hello");
    // The repeat stays silent, but clearing the text is a change like any other and is announced
    // as an empty string.
    label->SetText("Hello");
    label->SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"Hello", ""}));
    EXPECT_EQ(label->text(), "");
}

TEST_F(UiTest, ALabelMeasuresItsTextInCharactersAndItsRectangle) {
    auto* label = Make("Name")->AddComponent<Label>();
    EXPECT_FLOAT_EQ(label->RectWidth(), 0);  // no rectangle
    label->SetFontSize(20);
    label->SetText("D\u00E9n\u0627");  // four characters, six bytes
    // The width goes by characters: 4 * 20 times the factor, where counting bytes would give 6 *
    // 20.
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 4 * 20 * Label::CharacterWidthPerFontSize);
    // The rectangle arrives after the label has already answered 0, so the label must look for it
    // at each call and not remember its absence.
    label->gameObject()->AddComponent<RectTransform>()->SetSizeDelta(Vector2(120, 30));
    EXPECT_FLOAT_EQ(label->RectWidth(), 120);
}

TEST_F(UiTest, ImageFillIsClampedAndNaNReadsAsEmpty) {
    auto* image = Make("Bar")->AddComponent<Image>();
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-1.0f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
    // NaN compares false with both limits, so a plain clamp would let it through; it needs its own
    // case to end at 0.
    image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(UiTest, FindChildByNameSearchesInactiveDescendantsIgnoringCase) {
    engine::GameObject* root = Make("Root");
    engine::GameObject* a = Make("A", root);
    engine::GameObject* hidden = Make("CloseButton", a);
    hidden->SetActive(false);
    a->SetActive(false);
    Make("closebutton", root);  // later in sibling order than the deeper match
    // The search goes depth first: it enters A before it reaches Root's second child. A
    // level-by-level search would return the shallower object instead.
    EXPECT_EQ(FindChildByName(*root->transform(), "CLOSEBUTTON"), hidden->transform());
    // With false as the third argument the deeper object no longer matches and the sibling is
    // found. The two names differ just in case, which is how the check tells them apart.
    EXPECT_EQ(FindChildByName(*root->transform(), "closebutton", false)->gameObject()->name(), "closebutton");
    // The starting object is not a candidate itself; the search covers its descendants.
    EXPECT_EQ(FindChildByName(*root->transform(), "Root"), nullptr);
    EXPECT_EQ(FindChildByName(*root->transform(), "Missing"), nullptr);
}

}  // namespace
}  // namespace hs::ui::test
