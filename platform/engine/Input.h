#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

namespace hs::engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Escape, Return, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame, in pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// The input and screen of one World. The device side (a test, the headless
// app) drives it between frames; the World calls BeginFrame at the start of
// each frame, and the game reads a steady picture for the whole frame.
// Something pressed and released between two frames shows as both down and
// up in the next frame, so no tap is lost.
class InputState {
public:
    static constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

    // --- read by the game -------------------------------------------------
    bool GetKeyDown(KeyCode key) const { return keys_.Down(Index(key)); }
    bool GetKey(KeyCode key) const { return keys_.Held(Index(key)); }
    bool GetKeyUp(KeyCode key) const { return keys_.Up(Index(key)); }

    // The virtual axes of the keyboard, from the keys held this frame:
    // "Horizontal" is D or the right arrow minus A or the left arrow,
    // "Vertical" is W or the up arrow minus S or the down arrow; each -1, 0
    // or 1, without smoothing. Another name throws ArgumentException.
    float GetAxis(std::string_view axisName) const;

    // A button outside 0..2 throws ArgumentOutOfRangeException.
    bool GetMouseButtonDown(int button) const { return mouse_.Down(MouseIndex(button)); }
    bool GetMouseButton(int button) const { return mouse_.Held(MouseIndex(button)); }
    bool GetMouseButtonUp(int button) const { return mouse_.Up(MouseIndex(button)); }
    Vector2 mousePosition() const { return mousePosition_; }
    // Scroll since the previous frame.
    Vector2 mouseScrollDelta() const { return mouseScrollDelta_; }

    // Touches of this frame in the order their fingers went down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // An index outside 0..touchCount()-1 throws ArgumentOutOfRangeException.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // The screen is device state rather than an event: changes show at once.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    Rect safeArea() const { return safeArea_; }
    ScreenOrientation orientation() const { return orientation_; }
    float dpi() const { return dpi_; }

    // A text field has the keyboard: key presses are typing, not commands.
    bool isTextInputActive() const { return textInputActive_; }

    // --- driven by the device side ------------------------------------------
    void BeginFrame();
    void SetTextInputActive(bool active) { textInputActive_ = active; }

    void PressKey(KeyCode key) { keys_.Press(Index(key)); }
    void ReleaseKey(KeyCode key) { keys_.Release(Index(key)); }
    void PressMouseButton(int button) { mouse_.Press(MouseIndex(button)); }
    void ReleaseMouseButton(int button) { mouse_.Release(MouseIndex(button)); }
    void SetMousePosition(Vector2 position) { pendingMousePosition_ = position; }
    void ScrollMouse(Vector2 delta);

    // Finger ids are those of the device; one id is down at most once. A
    // misuse (an id already down, or not down) throws ArgumentException.
    void BeginTouch(int fingerId, Vector2 position);
    void MoveTouch(int fingerId, Vector2 position);
    void EndTouch(int fingerId);
    void CancelTouch(int fingerId);

    // Sets the size and the safe area (the full screen when omitted); the
    // orientation follows the aspect until SetOrientation says otherwise.
    void SetScreen(int width, int height);
    void SetScreen(int width, int height, Rect safeArea);
    void SetOrientation(ScreenOrientation orientation);
    void SetDpi(float dpi) { dpi_ = dpi; }

private:
    // Pressed/held/released of a set of buttons, shown frame by frame.
    template <std::size_t N>
    class Buttons {
    public:
        bool Down(std::size_t i) const { return down_[i]; }
        bool Held(std::size_t i) const { return held_[i]; }
        bool Up(std::size_t i) const { return up_[i]; }
        void Press(std::size_t i) {
            if (physical_[i]) return;  // auto-repeat is not a new press
            physical_[i] = true;
            pressed_[i] = true;
        }
        void Release(std::size_t i) {
            if (!physical_[i]) return;
            physical_[i] = false;
            released_[i] = true;
        }
        void BeginFrame() {
            down_ = pressed_;
            up_ = released_;
            // Pressed and released since the last frame: held for the frame
            // that shows it going down.
            held_ = physical_ | pressed_;
            pressed_.reset();
            released_.reset();
        }

    private:
        std::bitset<N> physical_, pressed_, released_;  // since the last frame
        std::bitset<N> down_, held_, up_;                // this frame
    };

    struct Finger {
        int fingerId;
        Vector2 position;       // latest, as driven
        Vector2 shownPosition;  // as shown in the last frame
        bool beganShown = false;
        bool ending = false;
        bool canceled = false;
        bool endShown = false;
    };

    static std::size_t Index(KeyCode key);
    static std::size_t MouseIndex(int button);
    Finger* FindDownFinger(int fingerId);
    Finger& RequireDownFinger(int fingerId);
    void End(int fingerId, bool canceled);

    Buttons<static_cast<std::size_t>(KeyCode::Count)> keys_;
    bool textInputActive_ = false;
    Buttons<kMouseButtonCount> mouse_;
    Vector2 mousePosition_, pendingMousePosition_;
    Vector2 mouseScrollDelta_, pendingScroll_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;

    int screenWidth_ = 0;
    int screenHeight_ = 0;
    Rect safeArea_{};
    ScreenOrientation orientation_ = ScreenOrientation::Unknown;
    bool orientationFromAspect_ = true;
    float dpi_ = 0.0f;
};

}  // namespace hs::engine
