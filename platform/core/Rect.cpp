/*
 * Answers point and overlap queries for a rectangle and maps points to and from its normalised
 * coordinates. The plain tests compare the edges as stored, while the allowInverse variants first
 * turn a negative size around with OrderMinMax and then run the same plain test.
 */
#include "platform/core/Rect.h"

#include "platform/core/Mathf.h"

namespace hs {

namespace {
// The same area with a non-negative width and height.
Rect OrderMinMax(Rect r) {
    // With x = 10 and width = -4 the edges are 10 and 6, so swapping them gives x = 6 and width =
    // 4.
    if (r.xMin() > r.xMax()) r = Rect::MinMaxRect(r.xMax(), r.yMin(), r.xMin(), r.yMax());
    if (r.yMin() > r.yMax()) r = Rect::MinMaxRect(r.xMin(), r.yMax(), r.xMax(), r.yMin());
    return r;
}
}  // namespace

bool Rect::Contains(Vector2 point) const {
    // A negative width or height puts max below min, so no point can pass.
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(Vector2 point, bool allowInverse) const {
    return allowInverse ? OrderMinMax(*this).Contains(point) : Contains(point);
}

bool Rect::Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    if (!allowInverse) return Overlaps(other);
    return OrderMinMax(*this).Overlaps(OrderMinMax(other));
}

Vector2 Rect::NormalizedToPoint(const Rect& rectangle, Vector2 normalizedRectCoordinates) {
    return {Mathf::Lerp(rectangle.xMin(), rectangle.xMax(), normalizedRectCoordinates.x),
            Mathf::Lerp(rectangle.yMin(), rectangle.yMax(), normalizedRectCoordinates.y)};
}

Vector2 Rect::PointToNormalized(const Rect& rectangle, Vector2 point) {
    return {Mathf::InverseLerp(rectangle.xMin(), rectangle.xMax(), point.x),
            Mathf::InverseLerp(rectangle.yMin(), rectangle.yMax(), point.y)};
}

}  // namespace hs
