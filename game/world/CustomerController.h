#pragma once
// A customer: waves at the player and turns to watch it until the food is handed over.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace engine {
class Animator;
}

namespace game {

class CustomerController : public engine::Behaviour {
  KC_TYPE(CustomerController)

 public:
  // With a transform the customer turns to it every frame and waves; with none it stops both.
  void LookAtPlayer(engine::Transform* player);
  // Stops looking and faces the way he stood when the scene was made, as a fresh load finds him.
  void ResetHeading();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<CustomerController>& t);

 private:
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::Animator> animator;
  bool lookAtPlayer = false;
  // The placed heading, taken before he first turns.
  engine::Quaternion standing_;
  bool placed_ = false;
};

}  // namespace game
