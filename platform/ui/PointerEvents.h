#pragma once

#include "platform/core/Vector2.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace hs::ui {

struct PointerEventData {
    int pointerId = -1;  // -1 the left mouse button, 0.. touch fingers
    Vector2 position;
    // Movement since the last drag event, in screen pixels.
    Vector2 delta;
    // Wheel or two-finger scroll of this event.
    Vector2 scrollDelta;
    // The object the press went to (the one that handled the down event).
    engine::Ref<engine::GameObject> pointerPress;
    // The object under the pointer when the event was sent.
    engine::Ref<engine::GameObject> pointerEnter;
};

// A component that wants pointer events implements the matching interfaces.
// Only components of objects active in the hierarchy receive them, and a
// behaviour only while it is enabled.
class IPointerDownHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;

protected:
    ~IPointerDownHandler() = default;
};

class IPointerUpHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;

protected:
    ~IPointerUpHandler() = default;
};

class IDragHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;

protected:
    ~IDragHandler() = default;
};

class IScrollHandler {
public:
    virtual void OnScroll(PointerEventData& eventData) = 0;

protected:
    ~IScrollHandler() = default;
};

class IPointerEnterHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;

protected:
    ~IPointerEnterHandler() = default;
};

class IPointerExitHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;

protected:
    ~IPointerExitHandler() = default;
};

class IPointerClickHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;

protected:
    ~IPointerClickHandler() = default;
};

// Sending one event. Down, up and click go to the first object, from the
// target up through its parents, that has a receiver of that event, and to
// every receiver on that object; they answer that object (nullptr when none
// took it). Enter and exit go to the target and each of its parents, up to
// and not including `stopAt` when that is one of them.
//
// Nothing reaches a target that is inactive or under a canvas group that does
// not block raycasts: such an object is not under the pointer at all.
namespace PointerEvents {
bool IsPointerTarget(const engine::GameObject& target);
engine::GameObject* SendDown(engine::GameObject& target, PointerEventData& eventData);
engine::GameObject* SendUp(engine::GameObject& target, PointerEventData& eventData);
engine::GameObject* SendClick(engine::GameObject& target, PointerEventData& eventData);
void SendEnter(engine::GameObject& target, PointerEventData& eventData, const engine::GameObject* stopAt = nullptr);
void SendExit(engine::GameObject& target, PointerEventData& eventData, const engine::GameObject* stopAt = nullptr);
// The object that would receive a click sent at `target`.
engine::GameObject* ClickReceiver(engine::GameObject& target);
}  // namespace PointerEvents

// One pointer (a finger or the mouse) moved over objects by a test or the
// headless app, in place of raycasts against a rendered screen. It sends the
// events a real pointer would: enter and exit as it moves between objects
// (not to the parents the two objects share, which it never left), a
// down to the object under it, an up to the object that took the down, and a
// click when it is released over the object that took the down.
class VirtualPointer {
public:
    explicit VirtualPointer(int pointerId = -1) { data_.pointerId = pointerId; }

    // Puts the pointer over `target` (nullptr: over nothing), sending exit to
    // the object it leaves and enter to the one it reaches.
    void MoveTo(engine::GameObject* target);
    void Down();
    void Up();
    // A touch: over the target, down, up, and off the screen again.
    void Tap(engine::GameObject& target);

    engine::GameObject* hovered() const { return hovered_.Get(); }
    // What the current World's pointer with this id hovers (the last one
    // moved), or null.
    static engine::GameObject* HoveredBy(int pointerId);
    engine::GameObject* pressed() const { return data_.pointerPress.Get(); }
    bool isDown() const { return down_; }

private:
    PointerEventData data_;
    engine::Ref<engine::GameObject> hovered_;
    engine::Ref<engine::GameObject> clickTarget_;
    bool down_ = false;
};

}  // namespace hs::ui
