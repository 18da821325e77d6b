#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestWorld.h"

namespace hs::ui::test {
namespace {

// Counts the size changes it hears; may act on each.
class Listener : public engine::Behaviour, public IRectTransformDimensionsHandler {
public:
    int heard = 0;
    std::function<void()> onChange;
    void OnRectTransformDimensionsChange() override {
        ++heard;
        if (onChange) onChange();
    }
};

void Stretch(RectTransform& rt) {
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetSizeDelta({0, 0});
}

// A screen-sized canvas holding a fixed 400 x 300 box, and a stretched
// panel that listens, settled by one frame. The pass skips its look while
// the hierarchy keeps its shape: each case changes something the look
// depends on and expects the panel to hear it by the next frame.
class CanvasPassTest : public UiTest {
public:
    CanvasPassTest() {
        world.input().SetScreen(1000, 2000);
        canvas = Make("Canvas")->AddComponent<Canvas>();
        box = Make("Box", canvas->gameObject())->AddComponent<RectTransform>();
        box->SetSizeDelta({400, 300});
        plain = Make("Plain", canvas->gameObject());
        panel = Make("Panel", canvas->gameObject())->AddComponent<RectTransform>();
        Stretch(*panel);
        listener = panel->gameObject()->AddComponent<Listener>();
        Frame();
        Frame();
    }

    Canvas* canvas;
    RectTransform* box;
    engine::GameObject* plain;  // a child of the canvas without a rectangle
    RectTransform* panel;
    Listener* listener;
};

struct ShapeCase {
    std::string name;
    std::function<void(CanvasPassTest&)> act;
    float width;  // the panel's, after the next frame
};

TEST_F(CanvasPassTest, AChangeOfShapeIsHeardByTheNextFrame) {
    const ShapeCase cases[] = {
        {"moved under a smaller parent", [](CanvasPassTest& t) { t.panel->transform()->SetParent(t.box->transform()); }, 400},
        {"moved back under the canvas", [](CanvasPassTest& t) { t.panel->transform()->SetParent(t.canvas->transform()); }, 1000},
        {"moved under an object without a rectangle",
         [](CanvasPassTest& t) { t.panel->transform()->SetParent(t.plain->transform()); }, 0},
        {"that object gets a rectangle", [](CanvasPassTest& t) { t.plain->AddComponent<RectTransform>(); }, 100},
        {"its parent's rectangle removed",
         [](CanvasPassTest& t) { engine::World::Current().DestroyImmediate(t.plain->GetComponent<RectTransform>()); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = listener->heard;
        c.act(*this);
        Frame();
        EXPECT_FLOAT_EQ(panel->rect().width, c.width);
        EXPECT_EQ(listener->heard, before + 1);
    }
}

// A rectangle left as made was measured by no setter: the next pass must
// measure it, or its first real change would pass for a first measure.
TEST_F(CanvasPassTest, AnElementAddedBetweenFramesIsMeasuredSoItsFirstChangeIsHeard) {
    auto* late = Make("Late", box->gameObject())->AddComponent<RectTransform>();
    auto* lateListener = late->gameObject()->AddComponent<Listener>();
    Frame();
    EXPECT_EQ(lateListener->heard, 0);
    late->SetSizeDelta({50, 50});
    EXPECT_EQ(lateListener->heard, 1);
}

TEST_F(CanvasPassTest, ACanvasReactivatedAfterTheScreenChangedFollowsIt) {
    canvas->gameObject()->SetActive(false);
    world.input().SetScreen(2000, 1000);
    Frame();
    EXPECT_FLOAT_EQ(panel->rect().width, 1000);  // not driven while inactive
    const int before = listener->heard;
    canvas->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(panel->rect().width, 2000);
    EXPECT_EQ(listener->heard, before + 1);
}

TEST_F(CanvasPassTest, ACanvasFollowsTheScreenOnlyWhileNoCanvasIsAboveIt) {
    auto* other = Make("Other")->AddComponent<Canvas>();
    auto* otherRect = other->GetComponent<RectTransform>();
    Frame();
    EXPECT_FLOAT_EQ(otherRect->rect().width, 1000);
    other->transform()->SetParent(box->transform());
    world.input().SetScreen(800, 2000);
    Frame();
    EXPECT_FALSE(other->isRootCanvas());
    EXPECT_FLOAT_EQ(otherRect->rect().width, 1000);  // sized by its own anchors now
    EXPECT_FLOAT_EQ(panel->rect().width, 800);
    other->transform()->SetParent(nullptr);
    Frame();
    EXPECT_FLOAT_EQ(otherRect->rect().width, 800);
}

TEST_F(CanvasPassTest, AHandlerMayResizeAChildOrDestroyALaterRectangleDuringTheLook) {
    auto* child = Make("Child", panel->gameObject())->AddComponent<RectTransform>();
    Stretch(*child);
    auto* childListener = child->gameObject()->AddComponent<Listener>();
    auto* doomed = Make("Doomed", panel->gameObject())->AddComponent<RectTransform>();
    Stretch(*doomed);
    bool doomedHeard = false;  // its listener's memory goes at the end of the frame
    doomed->gameObject()->AddComponent<Listener>()->onChange = [&] { doomedHeard = true; };
    engine::Ref<engine::GameObject> doomedObject = doomed->gameObject();
    Frame();
    listener->onChange = [&] {
        child->SetSizeDelta({-100, 0});  // looks at the child's subtree at once
        world.DestroyImmediate(doomedObject.Get());
    };
    world.input().SetScreen(600, 2000);
    Frame();
    EXPECT_EQ(childListener->heard, 1);
    EXPECT_FLOAT_EQ(child->rect().width, 500);
    EXPECT_FALSE(doomedObject);
    EXPECT_FALSE(doomedHeard);
}

TEST_F(CanvasPassTest, TheParentRectangleFollowsTheHierarchy) {
    EXPECT_EQ(panel->parentRect(), canvas->GetComponent<RectTransform>());
    panel->transform()->SetParent(box->transform());
    EXPECT_EQ(panel->parentRect(), box);
    panel->transform()->SetParent(plain->transform());
    EXPECT_EQ(panel->parentRect(), nullptr);
    auto* added = plain->AddComponent<RectTransform>();
    EXPECT_EQ(panel->parentRect(), added);
}

}  // namespace
}  // namespace hs::ui::test
