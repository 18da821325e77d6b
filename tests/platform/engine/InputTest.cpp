/*
 * Feeds an InputState with key, mouse, touch and screen events by hand, calls BeginFrame where a
 * game frame would start, and compares what the getters answer. Key, button, pointer and touch
 * events reach the getters at the next BeginFrame, so the tests alternate events and frames, while
 * screen size and orientation are read back at once. Key and touch answers are folded into short
 * strings, so that one comparison covers a whole frame. No World is needed, and no InputState is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/engine/Input.h"

namespace hs::engine {
namespace {

// "D" down, "H" held, "U" up, "-" none: what the game sees in one frame.
std::string Seen(const InputState& in, KeyCode key) {
    // The three answers are independent, so letters can add up: a key pressed and released before
    // one frame reads "DHU".
    std::string s;
    if (in.GetKeyDown(key)) s += 'D';
    if (in.GetKey(key)) s += 'H';
    if (in.GetKeyUp(key)) s += 'U';
    return s.empty() ? "-" : s;
}

// Uses the same letters as Seen, so one expected string serves both the key and the button.
std::string SeenMouse(const InputState& in, int button) {
    std::string s;
    if (in.GetMouseButtonDown(button)) s += 'D';
    if (in.GetMouseButton(button)) s += 'H';
    if (in.GetMouseButtonUp(button)) s += 'U';
    return s.empty() ? "-" : s;
}

TEST(Input, KeysAndButtonsShowDownHeldUpFrameByFrame) {
    // Each step: what happens before the frame, and what the frame shows.
    struct Step {
        const char* events;  // p = press, r = release, in order
        const char* seen;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Events between two frames must not cancel out. "pr" reads DHU and then "-", while "rp" on a
    // held key also reads DHU but then H, because the key ended down.
    const Case cases[] = {
        {"press, hold, release", {{"p", "DH"}, {"", "H"}, {"", "H"}, {"r", "U"}, {"", "-"}}},
        {"press and release between two frames", {{"pr", "DHU"}, {"", "-"}}},
        {"release and press again between two frames", {{"p", "DH"}, {"rp", "DHU"}, {"", "H"}}},
        {"repeated press while held is no new press", {{"p", "DH"}, {"p", "H"}, {"r", "U"}}},
        {"release of a key not down", {{"r", "-"}}},
    };
    for (const auto& c : cases) {
        // A new state for each case, since the third case ends with the key still held.
        InputState in;
        int frame = 0;
        for (const auto& step : c.steps) {
            for (const char* e = step.events; *e; ++e) {
                if (*e == 'p') {
                    in.PressKey(KeyCode::Space);
                    in.PressMouseButton(1);
                } else {
                    in.ReleaseKey(KeyCode::Space);
                    in.ReleaseMouseButton(1);
                }
            }
            in.BeginFrame();
            EXPECT_EQ(Seen(in, KeyCode::Space), step.seen) << c.name << ", frame " << frame;
            EXPECT_EQ(SeenMouse(in, 1), step.seen) << c.name << ", frame " << frame;
            // A key that got no events must stay silent whatever happens to Space.
            EXPECT_EQ(Seen(in, KeyCode::Escape), "-") << c.name;
            ++frame;
        }
    }
}

TEST(Input, KeyboardAxesFollowTheKeysHeld) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal;
        float vertical;
    };
    // Opposite keys cancel even across the two key sets: S and UpArrow give -1 + 1 = 0. Two axes
    // at once stay at 1 each, with no scaling of the diagonal.
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A, KeyCode::D}, 0, 0},
        {{KeyCode::W, KeyCode::RightArrow}, 1, 1},
        {{KeyCode::S, KeyCode::UpArrow}, 0, 0},
        {{KeyCode::DownArrow}, 0, -1},
    };
    for (const auto& c : cases) {
        InputState in;
        for (KeyCode key : c.held) in.PressKey(key);
        in.BeginFrame();
        EXPECT_EQ(in.GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(in.GetAxis("Vertical"), c.vertical);
    }
    InputState in;
    EXPECT_THROW(in.GetAxis("Mouse X"), ArgumentException);
}

TEST(Input, EventsBetweenFramesWaitForTheNextFrame) {
    InputState in;
    in.BeginFrame();
    in.PressKey(KeyCode::F1);
    in.SetMousePosition({10, 20});
    in.ScrollMouse({0, 1});
    in.ScrollMouse({0, 2});
    // The press and the move are recorded but not yet shown; the getters still answer for the
    // frame begun before them.
    EXPECT_FALSE(in.GetKeyDown(KeyCode::F1));
    EXPECT_EQ(in.mousePosition().x, 0);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(KeyCode::F1));
    EXPECT_EQ(in.mousePosition().x, 10);
    EXPECT_EQ(in.mousePosition().y, 20);
    // Scrolling adds up between frames, 1 + 2 = 3, and starts again from zero at the next one,
    // whereas the pointer position stays.
    EXPECT_EQ(in.mouseScrollDelta().y, 3);
    in.BeginFrame();
    EXPECT_EQ(in.mouseScrollDelta().y, 0);
    EXPECT_EQ(in.mousePosition().y, 20);
}

TEST(Input, BadButtonsAndTouchIndicesThrow) {
    InputState in;
    EXPECT_THROW(in.GetMouseButton(3), ArgumentOutOfRangeException);
    EXPECT_THROW(in.PressMouseButton(-1), ArgumentOutOfRangeException);
    // GetTouch takes a position in the list of touches, while MoveTouch and the calls below take a
    // finger id, which must be down, or for BeginTouch not down.
    EXPECT_THROW(in.GetTouch(0), ArgumentOutOfRangeException);
    EXPECT_THROW(in.MoveTouch(4, {}), ArgumentException);
    in.BeginTouch(4, {});
    EXPECT_THROW(in.BeginTouch(4, {}), ArgumentException);
    in.EndTouch(4);
    // The first EndTouch counts at once for this check, though no frame has begun since.
    EXPECT_THROW(in.EndTouch(4), ArgumentException);
}

// Gives text such as "7M 2B". The letter is picked by the numeric value of the phase, so the table
// must keep the order of the enum.
std::string Phases(const InputState& in) {
    std::string s;
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        static const char* names[] = {"B", "M", "S", "E", "C"};
        if (!s.empty()) s += ' ';
        s += std::to_string(t.fingerId) + names[static_cast<int>(t.phase)];
    }
    return s;
}

TEST(Input, TouchesGoThroughTheirPhasesInFingerOrder) {
    InputState in;
    in.BeginTouch(7, {100, 100});
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "7B");

    // Finger 2 comes after 7 in the list although its id is lower: touches keep the order in which
    // they began.
    in.BeginTouch(2, {900, 50});
    in.MoveTouch(7, {110, 95});
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "7M 2B");
    // The delta is measured from the previous frame: 110 - 100 = 10 and 95 - 100 = -5.
    EXPECT_EQ(in.GetTouch(0).deltaPosition.x, 10);
    EXPECT_EQ(in.GetTouch(0).deltaPosition.y, -5);
    EXPECT_EQ(in.GetTouch(0).position.x, 110);

    in.MoveTouch(2, {900, 50});  // no real movement
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "7S 2S");
    EXPECT_EQ(in.GetTouch(0).deltaPosition.x, 0);

    in.MoveTouch(7, {120, 95});
    in.EndTouch(7);
    in.CancelTouch(2);
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "7E 2C");
    // The move made just before the lift is not lost: the ending touch still reports 120 - 110 =
    // 10.
    EXPECT_EQ(in.GetTouch(0).deltaPosition.x, 10);

    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, ATapBetweenTwoFramesShowsItsBeginThenItsEnd) {
    InputState in;
    in.BeginTouch(1, {5, 5});
    in.MoveTouch(1, {8, 5});
    in.EndTouch(1);
    EXPECT_THROW(in.BeginTouch(1, {}), ArgumentException);  // its lift is not seen yet
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "1B");
    // The move is folded into the first frame, so the touch begins at 8 and not at 5; the end
    // waits for the next frame.
    EXPECT_EQ(in.GetTouch(0).position.x, 8);
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "1E");
    // The same finger may go down again once its lift was seen.
    in.BeginTouch(1, {1, 1});
    in.BeginFrame();
    EXPECT_EQ(Phases(in), "1B");
}

TEST(Input, ScreenSizeSafeAreaAndOrientation) {
    InputState in;
    in.SetScreen(1080, 2200, Rect{0, 100, 1080, 2000});
    EXPECT_EQ(in.screenWidth(), 1080);
    EXPECT_EQ(in.safeArea().y, 100);
    EXPECT_EQ(in.orientation(), ScreenOrientation::Portrait);
    in.SetScreen(2200, 1080);
    EXPECT_EQ(in.orientation(), ScreenOrientation::LandscapeLeft);
    // Without a safe area argument the whole screen counts as safe.
    EXPECT_EQ(in.safeArea().width, 2200);
    in.SetOrientation(ScreenOrientation::LandscapeRight);
    in.SetScreen(2000, 1000);
    // A new landscape size keeps the landscape side already set and does not fall back to
    // LandscapeLeft.
    EXPECT_EQ(in.orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_THROW(in.SetScreen(-1, 5), ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace hs::engine
