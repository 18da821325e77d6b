/*
 * Checks when a ColorPalette raises its change event and when the EventSystem counts a pointer as
 * over the interface. A recording listener lets the palette test tell a stored colour from an
 * announced one. The event-system test steers a virtual pointer and changes a group above the
 * hovered object between two queries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ColorPalette.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "UiTestWorld.h"

namespace hs::ui::test {
namespace {

using PaletteTest = UiTest;

TEST_F(PaletteTest, ARealChangeIsAnnouncedOnceAndANonNumberIsIgnored) {
    auto* palette = Make("Palette")->AddComponent<ColorPalette>();
    std::vector<Color> heard;
    palette->onColorChanged.AddListener([&](Color c) { heard.push_back(c); });
    palette->SetColor(Color::red);
    palette->SetColor(Color::red);
    // NaN compares unequal even to itself, so a plain inequality check would announce this as a
    // change.
    palette->SetColor(Color(NAN, 0, 0, 1));
    palette->SetColorWithoutNotify(Color::blue);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].Equals(Color::red));
    EXPECT_TRUE(palette->color().Equals(Color::blue));
    palette->SetInteractable(false);
    // Choose is dropped while the palette is not interactable, so blue stays; the same call after
    // switching it back on is the second announcement.
    palette->Choose(Color::green);
    EXPECT_TRUE(palette->color().Equals(Color::blue));
    palette->SetInteractable(true);
    palette->Choose(Color::green);
    EXPECT_EQ(heard.size(), 2u);
}

using EventSystemTest = UiTest;

TEST_F(EventSystemTest, APointerIsOverTheInterfaceWhileItHoversWhatItCanReach) {
    EXPECT_EQ(EventSystem::current(), nullptr);
    auto* system = Make("EventSystem")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), system);
    engine::GameObject* panel = Make("Panel");
    panel->AddComponent<RectTransform>();
    engine::GameObject* button = Make("Button", panel);
    button->AddComponent<RectTransform>();

    VirtualPointer finger(3);
    EXPECT_FALSE(system->IsPointerOverGameObject(3));
    finger.MoveTo(button);
    EXPECT_TRUE(system->IsPointerOverGameObject(3));
    EXPECT_FALSE(system->IsPointerOverGameObject(-1));  // the mouse is elsewhere
    // A group that lets rays through hides its subtree from the pointer.
    panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    // The pointer has not moved since the last query, so the answer must follow the group's
    // present state, not what was true when the pointer entered.
    EXPECT_FALSE(system->IsPointerOverGameObject(3));
    panel->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);
    finger.MoveTo(nullptr);
    EXPECT_FALSE(system->IsPointerOverGameObject(3));
    system->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
}

}  // namespace
}  // namespace hs::ui::test
