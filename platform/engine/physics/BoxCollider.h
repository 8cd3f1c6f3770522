#pragma once

#include "platform/engine/physics/Collider.h"

namespace engine {

// A box on the ground plane: size.x across the object's local x, size.z along its local z.
// size.y is kept for scene data and the renderer; physics does not use it.
class BoxCollider : public Collider {
  KC_TYPE(BoxCollider)

  Vector3 size() const { return size_; }
  // A negative or non-finite size is logged; its absolute value (or 1) is used.
  void SetSize(Vector3 value);

  static void Describe(TypeBuilder<BoxCollider>& t);

 protected:
  Shape LocalShape() const override;

 private:
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
