/*
 * Represents an axis-aligned box as a centre and half-size, with the corners computed on demand.
 * Growing the box goes through its corners and rebuilds it with MinMax.
 */
#pragma once

#include <algorithm>

#include "platform/engine/core/Math.h"

namespace engine {

// An axis-aligned box by centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  constexpr Bounds() = default;
  // Takes the full size, not the half-size: corners 2 and 6 on one axis give centre 4, size 4 and
  // extents 2.
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  static constexpr Bounds MinMax(Vector3 lo, Vector3 hi) {
    return Bounds((lo + hi) * 0.5f, hi - lo);
  }

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  constexpr bool Contains(Vector3 p, float epsilon = 0) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x - epsilon && p.x <= hi.x + epsilon && p.y >= lo.y - epsilon &&
           p.y <= hi.y + epsilon && p.z >= lo.z - epsilon && p.z <= hi.z + epsilon;
  }
  void Encapsulate(Vector3 p) {
    Vector3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    *this = MinMax(lo, hi);
  }
  // Two opposite corners are enough, because both boxes are axis-aligned.
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
};

}  // namespace engine
