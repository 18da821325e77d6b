/*
 * Drives toggles, sliders, input fields and layout groups through taps and direct calls, and
 * checks that escaped rich text reads back unchanged. The tests of the first three collect events
 * in a vector and compare it with the final state, which separates reported changes from silent or
 * refused ones. Those objects are made through the UiTest fixture; the rich-text test only handles
 * strings and needs none.
 */
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestWorld.h"

namespace hs::ui::test {
namespace {

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ToggleFlipsOnTapOnlyWhileUsableAndReportsRealChanges) {
    engine::GameObject* panel = Make("Panel");
    engine::GameObject* object = Make("Sound", panel);
    auto* toggle = object->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    VirtualPointer().Tap(*object);
    toggle->SetIsOn(true);  // already on: no event
    // Silently turns the toggle off, so the last tap would add a second true if it got through.
    // The group that blocks it sits on the parent, not on the toggle itself.
    toggle->SetIsOnWithoutNotify(false);
    panel->AddComponent<CanvasGroup>()->SetInteractable(false);
    VirtualPointer().Tap(*object);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ControlsTest, SliderKeepsItsValueInRangeAndNotifiesChangesOnly) {
    auto* slider = Make("Minutes")->AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetRange(5, 1);  // either order
    EXPECT_EQ(slider->minValue(), 1);
    slider->SetWholeNumbers(true);
    slider->SetValue(2.6f);
    slider->SetValue(3.4f);  // rounds to 3
    slider->SetValue(3.2f);  // still 3: nothing
    slider->SetValue(99);
    // Not a number must not reach the listener: it would show up as a fourth entry in seen.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    slider->SetValueWithoutNotify(2);
    slider->SetInteractable(false);
    slider->Drag(4);
    // The 1 was reported before the first SetValue, when the set-up brought the value into the
    // range 1 to 5. Then 2.6 rounds to 3, and 99 is cut to 5. The silent set and the refused drag
    // add nothing.
    EXPECT_EQ(seen, (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(slider->value(), 2);
    // The position within the range: (2 - 1) / (5 - 1) = 0.25.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
}

TEST_F(ControlsTest, InputFieldTakesTypingOnlyWhileFocusedAndEndsTheEditOnLeaving) {
    engine::GameObject* object = Make("Name");
    auto* field = object->AddComponent<InputField>();
    field->SetCharacterLimit(4);
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    field->Type("ignored");
    EXPECT_EQ(field->text(), "");
    VirtualPointer().Tap(*object);
    EXPECT_TRUE(field->isFocused());
    field->Type("نورا سلام");  // cut by characters, never inside one
    // The limit of 4 counts characters, not bytes: these four letters take 8 bytes in UTF-8. The
    // space and the second word are dropped.
    EXPECT_EQ(field->text(), "نورا");
    // Deactivating the object takes the focus away, and that ends the edit and reports the text
    // once.
    object->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"نورا"});
}

TEST_F(ControlsTest, LayoutGroupSumsItsActiveChildrenAlongItsAxis) {
    engine::GameObject* list = Make("List");
    auto* group = list->AddComponent<LayoutGroup>();
    group->spacing = 10;
    group->paddingStart = 5;
    group->paddingEnd = 5;
    group->paddingAcross = 2;
    const float heights[] = {40, 60, 80};
    std::vector<engine::GameObject*> rows;
    for (float h : heights) {
        engine::GameObject* row = Make("Row", list);
        auto* element = row->AddComponent<LayoutElement>();
        element->preferredHeight = h;
        element->preferredWidth = h * 2;
        rows.push_back(row);
    }
    Make("Bare", list);  // asks for nothing but still takes a gap
    // The sum is 220: both paddings, three heights, and three gaps for four children, the bare one
    // adding a height of 0.
    EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 40 + 10 + 60 + 10 + 80 + 10 + 5);
    // Across the axis the widest child counts, not the sum: 80 * 2 = 160, plus paddingAcross on
    // both sides.
    EXPECT_FLOAT_EQ(group->preferredWidth(), 160 + 4);
    rows[2]->SetActive(false);
    rows[1]->GetComponent<LayoutElement>()->ignoreLayout = true;
    // An inactive or ignored child loses its gap along with its size. The first row and the bare
    // child remain, giving 60.
    EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 40 + 10 + 5);
    group->axis = LayoutGroup::Axis::Horizontal;
    EXPECT_FLOAT_EQ(group->preferredWidth(), 5 + 80 + 10 + 5);
}

TEST(RichTextTest, AnEscapedTextShowsExactlyAsWritten) {
    // The third text tries to close a noparse tag from inside, so escaping must also hold when the
    // text itself contains that closing tag.
    const std::string cases[] = {"Nora", "<b>big</b>", "a</noparse><color=red>x", "<", "نورا <i>"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RichText::Visible("<b>" + RichText::Escape(text) + "</b> wins"), text + " wins");
    }
    EXPECT_EQ(RichText::Visible("<color=black><b>Classic</b></color>"), "Classic");
    EXPECT_EQ(RichText::Escape("Nora"), "Nora");  // nothing to escape: unchanged
}

}  // namespace
}  // namespace hs::ui::test
