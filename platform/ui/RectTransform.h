#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"
#include "platform/engine/Component.h"

namespace hs::ui {

// A component that wants to hear when its object's rectangle changes size.
class IRectTransformDimensionsHandler {
public:
    virtual void OnRectTransformDimensionsChange() = 0;

protected:
    ~IRectTransformDimensionsHandler() = default;
};

// The rectangle of a UI object, placed in its parent's rectangle: the
// anchors are fractions of the parent's size, anchoredPosition is the pivot's
// offset from the anchors' reference point, and sizeDelta is how much bigger
// than the anchors' span the rectangle is. It sits beside the object's
// Transform, whose scale it leaves alone.
//
// Every setter that changes a size tells the handlers of each object in the
// subtree whose rectangle really changed size (and only those, so a handler
// that sets the same anchors again does not call itself back).
class RectTransform : public engine::Component {
public:
    static constexpr bool kDisallowMultiple = true;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 value);

    // The lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // In its own space: the pivot at the origin.
    Rect rect() const;
    // On a screen-space overlay canvas: where the pivot is on the screen, in
    // pixels from the lower-left corner, from the layout alone (a rectangle
    // without a parent rectangle is placed in the screen).
    Vector2 ScreenPosition() const;
    // A screen point relative to this rectangle's pivot (overlay canvas).
    Vector2 ScreenPointToLocalPoint(Vector2 screenPoint) const { return screenPoint - ScreenPosition(); }
    // The parent's RectTransform, if the parent has one.
    RectTransform* parentRect() const;

    // Looks for size changes in this subtree now and tells the handlers
    // (the UI pass does this every frame; a setter does it at once).
    void CheckDimensions();

private:
    void Changed();
    void MeasureAndTell();


    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};
    std::optional<Vector2> measuredSize_;  // as last told to handlers
    // parentRect's answer, good while the World's hierarchy epoch is the
    // one it was found at (the parent and its components are the same).
    mutable RectTransform* parentRect_ = nullptr;
    mutable std::optional<std::uint64_t> parentRectEpoch_;
};

}  // namespace hs::ui
