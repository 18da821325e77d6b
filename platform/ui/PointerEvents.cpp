/*
 * Delivers pointer events to the components that handle them, and drives one simulated pointer.
 * Down, up and click climb from the target to the first object with a receiver, while enter and
 * exit visit the chain of parents up to a stopping object. Receivers are gathered as references
 * before they are called, since a handler may destroy the ones that come next. VirtualPointer
 * turns moves, presses and releases into these sends, and remembers the click's receiver from
 * press to release. What it hovers is also stored per World, where HoveredBy finds it.
 */
#include "platform/ui/PointerEvents.h"

#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/CanvasGroup.h"

namespace hs::ui {

namespace {

// Per World: what each pointer id hovers, for the event system's question.
struct HoveredPointers {
    // Held by Ref, so an object destroyed while hovered reads as null.
    std::unordered_map<int, engine::Ref<engine::GameObject>> byId;
};

template <typename H>
std::vector<engine::Ref<engine::Component>> ReceiversOn(const engine::GameObject& object) {
    std::vector<engine::Ref<engine::Component>> out;
    if (!object.activeInHierarchy()) return out;
    for (const auto& c : object.components()) {
        if (!dynamic_cast<H*>(c.get())) continue;
        // A component that is not a behaviour has no enabled flag to fail, so it passes.
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && !b->enabled()) continue;
        out.emplace_back(c.get());
    }
    return out;
}

// Calls every receiver, skipping one that an earlier receiver destroyed.
template <typename H, typename Call>
void Deliver(const std::vector<engine::Ref<engine::Component>>& receivers, Call&& call) {
    for (const auto& r : receivers)
        if (auto* h = dynamic_cast<H*>(r.Get())) call(*h);
}

// An object whose receivers are all disabled counts as having none, so the search goes on to its
// parent.
template <typename H>
engine::GameObject* FirstReceiverUpwards(engine::GameObject& target) {
    for (engine::Transform* t = target.transform(); t; t = t->parent())
        if (!ReceiversOn<H>(*t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

template <typename H, typename Call>
engine::GameObject* SendUpwards(engine::GameObject& target, PointerEventData& data, Call&& call) {
    if (!PointerEvents::IsPointerTarget(target)) return nullptr;
    engine::GameObject* receiver = FirstReceiverUpwards<H>(target);
    if (!receiver) return nullptr;
    // This is the object that was hit, not the parent that may handle the event, and it is left
    // unchanged when there is no receiver.
    data.pointerEnter = &target;
    Deliver<H>(ReceiversOn<H>(*receiver), [&](H& h) { call(h, data); });
    return receiver;
}

// From `target` up to, not including, `stopAt` (to the root when it is not
// an ancestor).
template <typename H, typename Call>
void SendToChain(engine::GameObject& target, const engine::GameObject* stopAt, PointerEventData& data, Call&& call) {
    // Collect first: a receiver may reparent or destroy objects of the chain.
    std::vector<engine::Ref<engine::GameObject>> chain;
    for (engine::Transform* t = target.transform(); t && t->gameObject() != stopAt; t = t->parent())
        chain.emplace_back(t->gameObject());
    // The target comes first, then its parents outwards. Receivers are looked up when an object's
    // turn comes, so changes made by earlier handlers count.
    for (const auto& object : chain)
        if (object) Deliver<H>(ReceiversOn<H>(*object), [&](H& h) { call(h, data); });
}

// The nearest object that is `a` or one of its parents and also `b` or one
// of its parents.
engine::GameObject* CommonAncestor(engine::GameObject& a, engine::GameObject& b) {
    // Climbing from `a` makes the first match the nearest one: for an icon and a caption in the
    // same button it is the button. The equality test covers `b` being `a` itself or one of its
    // parents.
    for (engine::Transform* t = a.transform(); t; t = t->parent())
        if (b.transform() == t || b.transform()->IsChildOf(t)) return t->gameObject();
    return nullptr;
}

}  // namespace

namespace PointerEvents {

bool IsPointerTarget(const engine::GameObject& target) {
    return target.IsAlive() && target.activeInHierarchy() && CanvasGroup::AllowsRaycasts(target);
}

engine::GameObject* SendDown(engine::GameObject& target, PointerEventData& eventData) {
    return SendUpwards<IPointerDownHandler>(target, eventData,
                                            [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
}

engine::GameObject* SendUp(engine::GameObject& target, PointerEventData& eventData) {
    return SendUpwards<IPointerUpHandler>(target, eventData,
                                          [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
}

engine::GameObject* SendClick(engine::GameObject& target, PointerEventData& eventData) {
    return SendUpwards<IPointerClickHandler>(target, eventData,
                                             [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
}

void SendEnter(engine::GameObject& target, PointerEventData& eventData, const engine::GameObject* stopAt) {
    if (!IsPointerTarget(target)) return;
    eventData.pointerEnter = &target;
    SendToChain<IPointerEnterHandler>(target, stopAt, eventData,
                                      [](IPointerEnterHandler& h, PointerEventData& d) { h.OnPointerEnter(d); });
}

void SendExit(engine::GameObject& target, PointerEventData& eventData, const engine::GameObject* stopAt) {
    // An exit is owed to whatever got the enter, even if it became inactive.
    SendToChain<IPointerExitHandler>(target, stopAt, eventData,
                                     [](IPointerExitHandler& h, PointerEventData& d) { h.OnPointerExit(d); });
}

engine::GameObject* ClickReceiver(engine::GameObject& target) {
    if (!IsPointerTarget(target)) return nullptr;
    return FirstReceiverUpwards<IPointerClickHandler>(target);
}

}  // namespace PointerEvents

engine::GameObject* VirtualPointer::HoveredBy(int pointerId) {
    engine::World* world = engine::World::TryCurrent();
    HoveredPointers* hovered = world ? world->TryGetSlot<HoveredPointers>() : nullptr;
    if (!hovered) return nullptr;
    auto it = hovered->byId.find(pointerId);
    return it == hovered->byId.end() ? nullptr : it->second.Get();
}

void VirtualPointer::MoveTo(engine::GameObject* target) {
    // An object destroyed while hovered reads as null here, so no exit is sent for it.
    engine::GameObject* old = hovered_.Get();
    if (old == target) return;
    // The objects above both stay under the pointer: they hear neither.
    engine::GameObject* common =
        old && target && PointerEvents::IsPointerTarget(*target) ? CommonAncestor(*old, *target) : nullptr;
    // With no target, or one the pointer cannot land on, `common` is null and the exit climbs to
    // the root.
    if (old) PointerEvents::SendExit(*old, data_, common);
    // Exit handlers still see the old object as hovered; enter handlers already see the new one,
    // here and through HoveredBy.
    hovered_ = target;
    if (engine::World* world = engine::World::TryCurrent()) world->Slot<HoveredPointers>().byId[data_.pointerId] = target;
    if (target) PointerEvents::SendEnter(*target, data_, common);
    // SendEnter leaves this alone when it refuses the target, and is not called at all for null.
    data_.pointerEnter = target;
}

void VirtualPointer::Down() {
    if (down_) return;
    down_ = true;
    data_.pointerPress.Reset();
    clickTarget_.Reset();
    engine::GameObject* over = hovered_.Get();
    if (!over) return;
    engine::GameObject* pressed = PointerEvents::SendDown(*over, data_);
    // A press on an object with no down receiver still counts for its click.
    clickTarget_ = PointerEvents::ClickReceiver(*over);
    // If a parent handles clicks but nothing handles the down, SendDown answers null and that
    // parent is recorded as pressed, so the up is sent to it.
    data_.pointerPress = pressed ? pressed : clickTarget_.Get();
}

void VirtualPointer::Up() {
    if (!down_) return;
    // Cleared before anything is sent, so a handler that calls Up again does nothing.
    down_ = false;
    // The up starts from the pressed object wherever the pointer is now, and comes before the
    // click.
    if (engine::GameObject* pressed = data_.pointerPress.Get()) PointerEvents::SendUp(*pressed, data_);
    // Read only after the up, as its handlers may have moved the pointer or destroyed either
    // object.
    engine::GameObject* over = hovered_.Get();
    engine::GameObject* clickTarget = clickTarget_.Get();
    // Receivers are compared, not hovered objects: a press on a button's icon released over its
    // caption still clicks the button.
    if (over && clickTarget && PointerEvents::ClickReceiver(*over) == clickTarget)
        PointerEvents::SendClick(*over, data_);
    data_.pointerPress.Reset();
    clickTarget_.Reset();
}

void VirtualPointer::Tap(engine::GameObject& target) {
    MoveTo(&target);
    Down();
    Up();
    MoveTo(nullptr);
}

}  // namespace hs::ui
