#pragma once
// Spins its object about the object's own z axis (wheels, fans, signs).

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace game {

class RotateAlongZ : public engine::Behaviour {
  KC_TYPE(RotateAlongZ)

 public:
  // Degrees per second of game time.
  float speed = 1;

  void Update() override;

  static void Describe(engine::TypeBuilder<RotateAlongZ>& t);
};

}  // namespace game
