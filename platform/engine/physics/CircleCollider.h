#pragma once

#include "platform/engine/physics/Collider.h"

namespace engine {

// A circle on the ground plane, scaled by the larger of the object's x and z scale.
class CircleCollider : public Collider {
  KC_TYPE(CircleCollider)

  float radius() const { return radius_; }
  // A negative or non-finite radius is logged; its absolute value (or 0.5) is used.
  void SetRadius(float value);

  static void Describe(TypeBuilder<CircleCollider>& t);

 protected:
  Shape LocalShape() const override;

 private:
  float radius_ = 0.5f;
};

// Seen from above, an upright sphere or capsule is its circle.
using SphereCollider = CircleCollider;
using CapsuleCollider = CircleCollider;

}  // namespace engine
