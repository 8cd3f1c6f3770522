#pragma once
// An axis-aligned rectangle: its lower-left corner and its size.

#include <algorithm>

#include "platform/engine/core/Math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static constexpr Rect MinMax(Vector2 lo, Vector2 hi) {
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // The lower edges belong to the rectangle and the upper ones do not, so that two rectangles
  // that meet never both hold a point.
  constexpr bool Contains(Vector2 p) const {
    return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
  }
  // Empty (zero size) when the two do not meet.
  static constexpr Rect Intersect(const Rect& a, const Rect& b) {
    float lx = std::max(a.x, b.x), ly = std::max(a.y, b.y);
    float hx = std::min(a.xMax(), b.xMax()), hy = std::min(a.yMax(), b.yMax());
    return {lx, ly, std::max(0.0f, hx - lx), std::max(0.0f, hy - ly)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
