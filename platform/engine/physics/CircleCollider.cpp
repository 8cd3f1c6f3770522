/*
 * Cleans and stores a circle's radius and describes it to the physics world as an unscaled shape.
 */
#include "platform/engine/physics/CircleCollider.h"

#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void CircleCollider::SetRadius(float value) {
  float safe = std::isfinite(value) ? std::fabs(value) : 0.5f;
  // NaN compares unequal to every number, so it is logged as well as negative values: -2 gives 2,
  // NaN gives 0.5.
  if (safe != value)
    Log::Warning("CircleCollider on \"{}\": radius {} is negative or not a number; using {}",
                 gameObject().name, value, safe);
  radius_ = safe;
  ShapeChanged();
}

Collider::Shape CircleCollider::LocalShape() const {
  Shape s;
  s.circle = true;
  s.radius = radius_;
  return s;
}

void CircleCollider::Describe(TypeBuilder<CircleCollider>& t) {
  t.Inherit<Collider>()
      .Op("SetRadius", &CircleCollider::SetRadius)
      .Field("radius", &CircleCollider::radius_);
}

}  // namespace engine
