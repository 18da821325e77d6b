/*
 * Collects what the device side reports between frames and turns it into one fixed picture per
 * frame. Mouse position, scroll and finger changes wait in pending fields until BeginFrame copies
 * them into the fields the game reads. A finger shows Began, then Moved or Stationary, then Ended
 * or Canceled, one phase per frame, and flags on its entry in fingers_ record what has been shown.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <string>

#include "platform/core/Exception.h"

namespace hs::engine {

std::size_t InputState::Index(KeyCode key) {
    auto i = static_cast<std::size_t>(key);
    // A negative enum value becomes a huge size_t, so this one comparison catches both ends; Count
    // itself is refused too.
    if (i >= static_cast<std::size_t>(KeyCode::Count)) throw ArgumentOutOfRangeException("key");
    return i;
}

std::size_t InputState::MouseIndex(int button) {
    if (button < 0 || button >= kMouseButtonCount) {
        throw ArgumentOutOfRangeException("button", "Invalid mouse button index " + std::to_string(button) + ".");
    }
    return static_cast<std::size_t>(button);
}

void InputState::BeginFrame() {
    keys_.BeginFrame();
    mouse_.BeginFrame();
    mousePosition_ = pendingMousePosition_;
    mouseScrollDelta_ = pendingScroll_;
    // Scroll restarts at zero for each frame, while the pointer position carries over until it is
    // set again.
    pendingScroll_ = Vector2{};

    // A finger stays listed through the frame that reports its end and leaves one frame later.
    std::erase_if(fingers_, [](const Finger& f) { return f.endShown; });
    touches_.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        if (!f.beganShown) {
            // A finger that also moved or lifted before this frame shows its
            // begin first; the lift follows in the next frame.
            t.phase = TouchPhase::Began;
            f.beganShown = true;
        } else {
            // Measured from the last shown position, so several moves between frames merge: x
            // going 10, 12, 17 gives a delta of 7.
            t.deltaPosition = f.position - f.shownPosition;
            if (f.ending) {
                t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                f.endShown = true;
            } else {
                bool moved = t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f;
                t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        f.shownPosition = f.position;
        touches_.push_back(t);
    }
}

void InputState::ScrollMouse(Vector2 delta) {
    pendingScroll_ += delta;
}

const Touch& InputState::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        throw ArgumentOutOfRangeException("index", "Index " + std::to_string(index) + " is out of bounds of " +
                                                       std::to_string(touchCount()) + " touches.");
    }
    return touches_[static_cast<std::size_t>(index)];
}

InputState::Finger* InputState::FindDownFinger(int fingerId) {
    // Ending fingers do not match, so moving or ending a touch after its lift throws in
    // RequireDownFinger. The pointer goes stale once fingers_ grows or shrinks.
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [fingerId](const Finger& f) { return f.fingerId == fingerId && !f.ending; });
    return it == fingers_.end() ? nullptr : &*it;
}

InputState::Finger& InputState::RequireDownFinger(int fingerId) {
    Finger* f = FindDownFinger(fingerId);
    if (!f) throw ArgumentException("Finger " + std::to_string(fingerId) + " is not down.", "fingerId");
    return *f;
}

void InputState::BeginTouch(int fingerId, Vector2 position) {
    for (auto it = fingers_.begin(); it != fingers_.end(); ++it) {
        if (it->fingerId != fingerId) continue;
        // An id may return only after its end was shown; otherwise the old touch would vanish
        // without an Ended or Canceled phase. The new entry goes to the back, which keeps the list
        // in the order fingers went down.
        if (!it->endShown) {
            throw ArgumentException("Finger " + std::to_string(fingerId) +
                                        (it->ending ? " has not been seen lifting yet." : " is already down."),
                                    "fingerId");
        }
        fingers_.erase(it);
        break;
    }
    fingers_.push_back(Finger{fingerId, position, position});
}

void InputState::MoveTouch(int fingerId, Vector2 position) { RequireDownFinger(fingerId).position = position; }

void InputState::End(int fingerId, bool canceled) {
    Finger& f = RequireDownFinger(fingerId);
    f.ending = true;
    f.canceled = canceled;
}

void InputState::EndTouch(int fingerId) { End(fingerId, false); }
void InputState::CancelTouch(int fingerId) { End(fingerId, true); }

void InputState::SetScreen(int width, int height) {
    SetScreen(width, height, Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
}

void InputState::SetScreen(int width, int height, Rect safeArea) {
    if (width < 0 || height < 0) throw ArgumentOutOfRangeException(width < 0 ? "width" : "height");
    screenWidth_ = width;
    screenHeight_ = height;
    safeArea_ = safeArea;
    if (orientationFromAspect_) {
        // 1920 x 1080 gives LandscapeLeft; a square screen counts as Portrait.
        orientation_ = width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    }
}

void InputState::SetOrientation(ScreenOrientation orientation) {
    orientation_ = orientation;
    orientationFromAspect_ = false;
}

float InputState::GetAxis(std::string_view axisName) const {
    // Opposite keys cancel: D and A together give 1 - 1 = 0, while D plus the right arrow still
    // gives 1.
    auto held = [this](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
    if (axisName == "Horizontal") return held(KeyCode::D, KeyCode::RightArrow) - held(KeyCode::A, KeyCode::LeftArrow);
    if (axisName == "Vertical") return held(KeyCode::W, KeyCode::UpArrow) - held(KeyCode::S, KeyCode::DownArrow);
    throw ArgumentException("Input axis " + std::string(axisName) + " is not set up.", "axisName");
}

}  // namespace hs::engine
