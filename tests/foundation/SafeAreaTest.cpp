/*
 * Checks how a panel's anchors are derived from the screen's safe area and when they are
 * recomputed. An anchor is the area's edge divided by the screen size, and the area is captured
 * once per World and reused after a rotation. Refreshes come from creation, frames, focus and
 * pause changes, a resized panel and a late timer. With logging on, an applied refresh writes a
 * log line, and several tests count those lines. Such tests first step past the refreshes of
 * creation.
 */
#include "foundation/SafeArea.h"

#include <functional>

#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "tests/foundation/FoundationTestWorld.h"

namespace hs::test {
namespace {

class SafeAreaTest : public FoundationTest {
protected:
    // A full-screen panel under a canvas; `conform` edits the component
    // before it is created.
    SafeArea* MakePanel(const std::function<void(SafeArea&)>& conform = {}) {
        engine::GameObject* canvas = Make("Canvas");
        canvas->AddComponent<ui::Canvas>();
        engine::GameObject* panel = Make("Panel", canvas);
        // Adding components to an inactive object holds their creation back until it is activated
        // below. By then the anchors and the edits made by conform are in place for the first
        // refresh.
        panel->SetActive(false);
        auto* rt = panel->AddComponent<ui::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        auto* safeArea = panel->AddComponent<SafeArea>();
        if (conform) conform(*safeArea);
        panel->SetActive(true);
        return safeArea;
    }

    // Compares with a tolerance because the anchors are float quotients.
    static void ExpectAnchors(const SafeArea& s, Vector2 min, Vector2 max) {
        EXPECT_NEAR(s.Panel->anchorMin().x, min.x, 1e-5);
        EXPECT_NEAR(s.Panel->anchorMin().y, min.y, 1e-5);
        EXPECT_NEAR(s.Panel->anchorMax().x, max.x, 1e-5);
        EXPECT_NEAR(s.Panel->anchorMax().y, max.y, 1e-5);
    }
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaOfANotchedScreen) {
    struct Case {
        const char* what;
        int width, height;
        Rect area;
        bool conformX, conformY;
        Vector2 min, max;
    };
    // In portrait the low edge is 100 / 2200 = 0.0454545 and the high edge (100 + 2000) / 2200 =
    // 0.9545454. In landscape the top is 1050 / 1080 = 0.9722222. An axis that does not conform
    // spans 0 to 1 whatever the area says.
    const Case cases[] = {
        {"portrait", 1080, 2200, {0, 100, 1080, 2000}, true, true, {0, 0.0454545f}, {1, 0.9545454f}},
        {"portrait, full height", 1080, 2200, {0, 100, 1080, 2000}, true, false, {0, 0}, {1, 1}},
        {"landscape", 2200, 1080, {100, 0, 2000, 1050}, true, true, {0.0454545f, 0}, {0.9545454f, 0.9722222f}},
        {"landscape, full width", 2200, 1080, {100, 0, 2000, 1050}, false, true, {0, 0}, {1, 0.9722222f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The area is captured once per World, so a shared World would go on using the first
        // case's area for the later ones.
        engine::World& phone = sim.AddWorld(c.what);  // each a fresh run of the app
        engine::WorldScope inPhone(phone);
        phone.input().SetScreen(c.width, c.height, c.area);
        engine::GameObject* panel = phone.CreateGameObject("Panel");
        panel->SetActive(false);
        panel->AddComponent<ui::RectTransform>();
        auto* safeArea = panel->AddComponent<SafeArea>();
        safeArea->ConformX = c.conformX;
        safeArea->ConformY = c.conformY;
        panel->SetActive(true);
        ExpectAnchors(*safeArea, c.min, c.max);
        // Holds for the rows with a switched-off axis too: the recorded area is the reported one,
        // not the widened one used for the anchors.
        EXPECT_TRUE(safeArea->LastSafeArea.Equals(c.area));
        EXPECT_EQ(safeArea->LastScreenSize, Vector2Int(c.width, c.height));
    }
}

TEST_F(SafeAreaTest, AScreenWithoutSizeLeavesTheAnchorsAlone) {
    SafeArea* s = MakePanel();  // the test World's screen has no size yet
    ExpectAnchors(*s, {0, 0}, {1, 1});
    Vector2 min, max;
    // With no screen size there is nothing to divide by, so the call reports failure.
    EXPECT_FALSE(s->TryGetAnchors({0, 0, 100, 100}, min, max));
}

TEST_F(SafeAreaTest, TheAreaIsCapturedOnceAndRotationRecomputesFromIt) {
    LogCapture log;
    world.input().SetScreen(1080, 2200, {0, 100, 1080, 2000});
    SafeArea* s = MakePanel([](SafeArea& a) { a.Logging = true; });
    // The second panel shares the capture made for the first, and the "Initial" line is therefore
    // expected once. Its own logging stays off.
    SafeArea* second = MakePanel();
    EXPECT_EQ(log.Count(LogLevel::Info, "Initial safe area captured by Panel: x=0, y=100, w=1080, h=2000 on full "
                                        "extents w=1080, h=2200"),
              1);
    EXPECT_GE(log.Count(LogLevel::Info, "New safe area applied to Panel: x=0, y=100, w=1080, h=2000"), 1);
    // The device rotates and reports another area: the captured one stays.
    world.input().SetScreen(2200, 1080, {100, 0, 2000, 1080});
    Frame();
    // The captured area is divided by the new screen size: the right edge is 1080 / 2200 and the
    // top (100 + 2000) / 1080, about 1.94. The result is not limited to 1.
    ExpectAnchors(*s, {0, 100.0f / 1080}, {1080.0f / 2200, 2100.0f / 1080});
    ExpectAnchors(*second, {0, 100.0f / 1080}, {1080.0f / 2200, 2100.0f / 1080});
    EXPECT_TRUE(s->LastSafeArea.Equals({0, 100, 1080, 2000}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Initial safe area captured"), 1);
}

TEST_F(SafeAreaTest, AnUnforcedRefreshSkipsChangesBelowTheTolerance) {
    world.input().SetScreen(1080, 2200, {0, 100, 1080, 2000});
    // A panel without a sized parent: editing its anchors does not resize it.
    engine::GameObject* panel = Make("Panel");
    panel->AddComponent<ui::RectTransform>();
    auto* s = panel->AddComponent<SafeArea>();
    sim.StepFrames(12);  // past the refreshes of creation
    // The computed minimum is (0, 100 / 2200 = 0.04545). The offsets here are 0.0005 and about
    // 0.00045, both under the tolerance, so the edited value must survive both the call and the
    // next frame.
    s->Panel->SetAnchorMin({0.0005f, 0.0459f});  // within 0.001: counts as matching
    s->Refresh(false);
    EXPECT_FLOAT_EQ(s->Panel->anchorMin().x, 0.0005f);
    Frame();
    EXPECT_FLOAT_EQ(s->Panel->anchorMin().x, 0.0005f);
    s->Panel->SetAnchorMin({0.01f, 0.0459f});  // beyond: re-applied
    s->Refresh(false);
    EXPECT_NEAR(s->Panel->anchorMin().x, 0, 1e-6);
    // The same small offset as before, but a forced refresh ignores the tolerance and writes the
    // exact anchors.
    s->Panel->SetAnchorMin({0.0005f, 0.0459f});
    s->Refresh(true);
    EXPECT_NEAR(s->Panel->anchorMin().x, 0, 1e-6);
}

// A restart replaces the running series instead of adding to it. The counts go 1 at focus loss, 4
// after three frames, 5 and 6 at the two pause changes, then 8 more, 14 in all. Three series
// running side by side would end at 6 + 5 + 8 + 8 = 27.
TEST_F(SafeAreaTest, FocusOrPauseRestartsTheDelayedRefreshForEightFrames) {
    world.input().SetScreen(1080, 2200, {0, 100, 1080, 2000});
    MakePanel([](SafeArea& a) { a.Logging = true; });
    sim.StepFrames(12);  // the refreshes of creation are over
    LogCapture log;
    auto applied = [&] { return log.Count(LogLevel::Info, "New safe area applied"); };
    world.SetApplicationFocus(false);
    EXPECT_EQ(applied(), 1);  // at once
    sim.StepFrames(3);
    EXPECT_EQ(applied(), 4);
    world.SetApplicationPaused(true);  // starts over
    EXPECT_EQ(applied(), 5);
    world.SetApplicationPaused(false);  // and over again, for the frames after the pause
    EXPECT_EQ(applied(), 6);
    // More frames than the series needs, so the count also shows that it stops after eight.
    sim.StepFrames(20);
    EXPECT_EQ(applied(), 14);
}

TEST_F(SafeAreaTest, APanelChangingSizeIsRefreshedAtOnce) {
    world.input().SetScreen(1080, 2200, {0, 100, 1080, 2000});
    SafeArea* s = MakePanel();
    sim.StepFrames(12);
    // The panel stretches with its sized canvas, so new anchors change its size. That alone
    // triggers the refresh, and the expected anchors are back without a frame in between.
    s->Panel->SetAnchorMax({0.5f, 0.5f});  // something else resizes it
    ExpectAnchors(*s, {0, 100.0f / 2200}, {1, 2100.0f / 2200});
}

TEST_F(SafeAreaTest, ALateRefreshComesTenSecondsOfGameTimeAfterStart) {
    world.input().SetScreen(1080, 2200, {0, 100, 1080, 2000});
    MakePanel([](SafeArea& a) { a.Logging = true; });
    // Slowed time separates the two clocks: a timer running on real time would fire too early for
    // the zero count below.
    engine::Time::SetTimeScale(0.5f);
    sim.StepFrames(12, 0.5);
    // Opened after the first frames so that the refreshes of creation are not counted.
    LogCapture log;
    sim.StepFrames(12, 0.5);  // 6 s of real time, 3 s of game time
    sim.StepFrames(30, 0.5);
    EXPECT_EQ(log.Count(LogLevel::Info, "New safe area applied"), 0);
    sim.StepFrames(8, 0.5);  // past 10 s of game time
    EXPECT_EQ(log.Count(LogLevel::Info, "New safe area applied"), 1);
}

TEST_F(SafeAreaTest, WithoutARectTransformItLogsAndDisablesItself) {
    LogCapture log;
    auto* s = Make("Loose")->AddComponent<SafeArea>();
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot apply safe area - no RectTransform found on Loose"), 1);
    // Disabling itself keeps the component out of later updates, where it would have no panel to
    // work on; the frame below runs with it in that state.
    EXPECT_FALSE(s->enabled());
    Frame();
}

}  // namespace
}  // namespace hs::test
