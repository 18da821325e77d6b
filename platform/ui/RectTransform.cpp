#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace hs::ui {

namespace {

// The rectangles of the subtrees being checked, one stretch per check on the
// thread's stack of checks: a handler's own check (a setter it calls) adds
// its stretch after the caller's and takes it off again before returning.
// Raw pointers are safe within one check, as a destroyed component's memory
// is kept until the end of the frame; IsAlive tells a destroyed one.
thread_local std::vector<RectTransform*> checkStack;

void CollectSubtree(engine::Transform& t, std::vector<RectTransform*>& out) {
    if (auto* rt = t.gameObject()->GetComponent<RectTransform>()) out.push_back(rt);
    for (int i = 0; i < t.childCount(); ++i) CollectSubtree(*t.GetChild(i), out);
}

// Stores `value`; answers whether it differs at all (not the approximate
// equality of vectors, so a tiny real change is still looked at).
bool Assign(Vector2& field, Vector2 value) {
    bool changed = field.x != value.x || field.y != value.y;
    field = value;
    return changed;
}

}  // namespace

// The canvas pass sets the same values every frame: only a real change
// walks the subtree.
void RectTransform::SetAnchorMin(Vector2 value) {
    if (Assign(anchorMin_, value)) Changed();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    if (Assign(anchorMax_, value)) Changed();
}

void RectTransform::SetAnchoredPosition(Vector2 value) { anchoredPosition_ = value; }

void RectTransform::SetSizeDelta(Vector2 value) {
    if (Assign(sizeDelta_, value)) Changed();
}

void RectTransform::SetPivot(Vector2 value) { pivot_ = value; }

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1.0f - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// Moving one corner keeps the other where it is.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 delta{value.x - offsetMin().x, value.y - offsetMin().y};
    sizeDelta_ = {sizeDelta_.x - delta.x, sizeDelta_.y - delta.y};
    anchoredPosition_ = {anchoredPosition_.x + delta.x * (1.0f - pivot_.x),
                         anchoredPosition_.y + delta.y * (1.0f - pivot_.y)};
    Changed();
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 delta{value.x - offsetMax().x, value.y - offsetMax().y};
    sizeDelta_ = {sizeDelta_.x + delta.x, sizeDelta_.y + delta.y};
    anchoredPosition_ = {anchoredPosition_.x + delta.x * pivot_.x, anchoredPosition_.y + delta.y * pivot_.y};
    Changed();
}

RectTransform* RectTransform::parentRect() const {
    const std::uint64_t epoch = world().hierarchyEpoch();
    if (parentRectEpoch_ != epoch) {
        engine::Transform* parent = transform()->parent();
        parentRect_ = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
        parentRectEpoch_ = epoch;
    }
    return parentRect_;
}

Vector2 RectTransform::ScreenPosition() const {
    Vector2 origin;  // the parent rectangle's lower-left corner on the screen
    Vector2 parentSize;
    if (RectTransform* parent = parentRect()) {
        const Rect r = parent->rect();
        origin = parent->ScreenPosition() + Vector2(r.x, r.y);
        parentSize = r.size();
    }
    const Vector2 anchor{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                         anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {origin.x + parentSize.x * anchor.x + anchoredPosition_.x,
            origin.y + parentSize.y * anchor.y + anchoredPosition_.y};
}

Rect RectTransform::rect() const {
    Vector2 parentSize;
    if (RectTransform* parent = parentRect()) parentSize = parent->rect().size();
    Vector2 size{parentSize.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 parentSize.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::Changed() {
    if (gameObject()) CheckDimensions();
}

void RectTransform::CheckDimensions() {
    // Collected first, as handlers may change the hierarchy they are told about.
    struct Stretch {
        std::size_t begin = checkStack.size();
        ~Stretch() { checkStack.resize(begin); }  // a handler may throw
    } stretch;
    CollectSubtree(*transform(), checkStack);
    const std::size_t end = checkStack.size();
    for (std::size_t i = stretch.begin; i < end; ++i)
        if (RectTransform* rt = checkStack[i]; rt->IsAlive()) rt->MeasureAndTell();
}

void RectTransform::MeasureAndTell() {
    const Vector2 size = rect().size();
    const bool first = !measuredSize_;
    if (!first && measuredSize_->x == size.x && measuredSize_->y == size.y) return;
    measuredSize_ = size;
    if (first || !gameObject()->activeInHierarchy()) return;
    std::vector<engine::Ref<engine::Component>> handlers;
    for (const auto& c : gameObject()->components())
        if (dynamic_cast<IRectTransformDimensionsHandler*>(c.get())) handlers.emplace_back(c.get());
    for (const auto& h : handlers)
        if (auto* handler = dynamic_cast<IRectTransformDimensionsHandler*>(h.Get())) handler->OnRectTransformDimensionsChange();
}

}  // namespace hs::ui
