#pragma once

#include "platform/core/Vector2.h"

namespace hs {

// Axis-aligned rectangle from a corner (x, y) and a size; width and height may
// be negative, and xMin() is always x (xMax() is x + width).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static const Rect zero;
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Moving one edge keeps the opposite edge where it is.
    constexpr void SetXMin(float value) { float oldXMax = xMax(); x = value; width = oldXMax - x; }
    constexpr void SetYMin(float value) { float oldYMax = yMax(); y = value; height = oldYMax - y; }
    constexpr void SetXMax(float value) { width = value - x; }
    constexpr void SetYMax(float value) { height = value - y; }
    constexpr void SetMin(Vector2 value) { SetXMin(value.x); SetYMin(value.y); }
    constexpr void SetMax(Vector2 value) { SetXMax(value.x); SetYMax(value.y); }
    constexpr void SetPosition(Vector2 value) { x = value.x; y = value.y; }
    constexpr void SetSize(Vector2 value) { width = value.x; height = value.y; }
    constexpr void SetCenter(Vector2 value) { x = value.x - width / 2.0f; y = value.y - height / 2.0f; }
    constexpr void Set(float x_, float y_, float width_, float height_) { x = x_; y = y_; width = width_; height = height_; }

    // Min edges inside, max edges outside. With allowInverse a rectangle of
    // negative size counts as the one it spans.
    bool Contains(Vector2 point) const;
    bool Contains(Vector2 point, bool allowInverse) const;
    // True when the interiors share some area (touching edges do not count).
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;

    // Point from coordinates in 0..1 (clamped), and back.
    static Vector2 NormalizedToPoint(const Rect& rectangle, Vector2 normalizedRectCoordinates);
    static Vector2 PointToNormalized(const Rect& rectangle, Vector2 point);

    constexpr bool Equals(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

// Exact, as the engine compares rectangles.
constexpr bool operator==(const Rect& a, const Rect& b) { return a.Equals(b); }
constexpr bool operator!=(const Rect& a, const Rect& b) { return !a.Equals(b); }

}  // namespace hs
