/*
 * Checks how a RectTransform derives its size from its parent's rectangle, and when size handlers
 * are told of a change. The first tests use plain rectangles, the last a root Canvas that takes
 * its size from the screen. A probe on the child counts callbacks, and tests compare the count
 * around each step. A new screen size takes effect in a UI pass, which comes with a frame or a
 * forced update.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Behaviour.h"
#include "platform/ui/Canvas.h"
#include "tests/platform/ui/UiTestWorld.h"

namespace hs::ui::test {
namespace {

class SizeProbe : public engine::Behaviour, public IRectTransformDimensionsHandler {
public:
    int changes = 0;
    // Setting the same anchors again from the callback must not call it back.
    void OnRectTransformDimensionsChange() override {
        // Counting comes before the setter, so a nested callback would show up as an extra change
        // or recurse without end.
        ++changes;
        auto* rt = GetComponent<RectTransform>();
        rt->SetAnchorMin(rt->anchorMin());
    }
};

class RectTransformTest : public UiTest {
protected:
    RectTransformTest() {
        root = Make("Canvas")->AddComponent<RectTransform>();
        // The object called Canvas carries just a RectTransform, so its size is the one set here
        // and not the screen's.
        root->SetSizeDelta({1000, 2000});
        child = Make("Panel", root->gameObject())->AddComponent<RectTransform>();
        probe = child->gameObject()->AddComponent<SizeProbe>();
    }

    RectTransform* root;
    RectTransform* child;
    SizeProbe* probe;
};

TEST_F(RectTransformTest, SizeFollowsAnchorsOfTheParentPlusSizeDelta) {
    child->SetAnchorMin({0.1f, 0.25f});
    child->SetAnchorMax({0.9f, 0.75f});
    child->SetSizeDelta({-20, 10});
    // The anchors span 0.8 of 1000 and 0.5 of 2000, so the width is 800 - 20 = 780 and the height
    // 1000 + 10 = 1010. The x is minus half the width.
    Rect r = child->rect();
    EXPECT_FLOAT_EQ(r.width, 780);
    EXPECT_FLOAT_EQ(r.height, 1010);
    EXPECT_FLOAT_EQ(r.x, -390);  // pivot in the middle
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    child->SetSizeDelta({0, 0});
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    EXPECT_FLOAT_EQ(child->offsetMin().x, 10);
    EXPECT_FLOAT_EQ(child->offsetMin().y, 20);
    EXPECT_FLOAT_EQ(child->offsetMax().x, -30);
    EXPECT_FLOAT_EQ(child->offsetMax().y, -40);
    // Insets of 10 and 30 leave 1000 - 40 = 960; insets of 20 and 40 leave 2000 - 60 = 1940.
    EXPECT_FLOAT_EQ(child->rect().width, 960);
    EXPECT_FLOAT_EQ(child->rect().height, 1940);
}

TEST_F(RectTransformTest, HandlersHearRealSizeChangesOnlyAndDownTheSubtree) {
    child->SetAnchorMin({0, 0});  // first measure: nothing to compare with
    int before = probe->changes;
    child->SetAnchorMax({1, 1});
    EXPECT_EQ(probe->changes, before + 1);
    child->SetAnchoredPosition({5, 5});  // moves, same size
    child->SetAnchorMax({1, 1});
    EXPECT_EQ(probe->changes, before + 1);
    root->SetSizeDelta({2000, 1000});  // the parent rotates: the stretched child follows
    EXPECT_EQ(probe->changes, before + 2);
    // The root changes size once more, but a handler on an inactive object is not called.
    child->gameObject()->SetActive(false);
    root->SetSizeDelta({1000, 2000});
    EXPECT_EQ(probe->changes, before + 2);
}

}  // namespace
}  // namespace hs::ui::test

namespace hs::ui::test {
namespace {

TEST_F(UiTest, ARootCanvasFollowsTheScreenAndItsSubtreeHearsTheChange) {
    world.input().SetScreen(1080, 2200);
    auto* canvas = Make("Canvas")->AddComponent<Canvas>();
    auto* panel = Make("Panel", canvas->gameObject())->AddComponent<RectTransform>();
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetSizeDelta({0, 0});
    auto* probe = panel->gameObject()->AddComponent<SizeProbe>();
    EXPECT_FLOAT_EQ(panel->rect().width, 1080);
    EXPECT_FLOAT_EQ(panel->rect().height, 2200);
    Frame();
    int before = probe->changes;
    world.input().SetScreen(2200, 1080);
    EXPECT_EQ(probe->changes, before);  // not before the UI pass
    Frame();
    EXPECT_EQ(probe->changes, before + 1);
    EXPECT_FLOAT_EQ(panel->rect().width, 2200);
    world.input().SetScreen(1000, 1000);
    // The forced pass does the canvas work at once, so the probe hears the new screen size without
    // a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(probe->changes, before + 2);
    // A canvas under another is sized by its anchors like any rectangle.
    auto* inner = Make("Inner", panel->gameObject())->AddComponent<Canvas>();
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_TRUE(canvas->isRootCanvas());
}

}  // namespace
}  // namespace hs::ui::test
