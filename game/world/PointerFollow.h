#pragma once
// The arrow over a vehicle that turns towards the next checkpoint while the vehicle is driven.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace game {

class PointerFollow : public engine::Behaviour {
  KC_TYPE(PointerFollow)

 public:
  engine::Ref<engine::Transform> checkPoint;
  engine::Ref<engine::Transform> pointer;

  void SetPointer(bool status);

  void Update() override;

  static void Describe(engine::TypeBuilder<PointerFollow>& t);
};

}  // namespace game
