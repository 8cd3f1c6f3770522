#pragma once
// On each checkpoint's trigger volume: the walking player or a vehicle entering it completes it.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace game {

class CheckPointTrigger : public engine::Behaviour {
  KC_TYPE(CheckPointTrigger)

 public:
  void OnTriggerEnter(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<CheckPointTrigger>& t);

 private:
  void AddCheckPoint();
};

}  // namespace game
