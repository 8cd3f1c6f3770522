/*
 * Cleans and stores a box's size, then hands the physics world its half extents on the ground
 * plane. A new size reaches a collider already in the world through ShapeChanged.
 */
#include "platform/engine/physics/BoxCollider.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void BoxCollider::SetSize(Vector3 value) {
  Vector3 safe = value;
  // Each part is mended on its own: (-2, infinity, 3) becomes (2, 1, 3).
  for (float* v : {&safe.x, &safe.y, &safe.z}) {
    if (!std::isfinite(*v)) *v = 1;
    *v = std::fabs(*v);
  }
  if (!(safe == value))
    Log::Warning(
        "BoxCollider on \"{}\": size ({}, {}, {}) has a negative or non-number part; "
        "using ({}, {}, {})",
        gameObject().name, value.x, value.y, value.z, safe.x, safe.y, safe.z);
  size_ = safe;
  ShapeChanged();
}

Collider::Shape BoxCollider::LocalShape() const {
  Shape s;
  // Measured from the centre, so a size.x of 3 gives 1.5 to each side.
  s.halfX = size_.x * 0.5f;
  s.halfZ = size_.z * 0.5f;
  return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Inherit<Collider>().Getter("size", [](const BoxCollider& c) {
    return fmt::format("({}, {}, {})", c.size_.x, c.size_.y, c.size_.z);
  });
}

}  // namespace engine
