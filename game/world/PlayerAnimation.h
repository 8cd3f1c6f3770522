#pragma once
// The motorbike rider leans back once the bike backs up, and stays so for the rest of the scene.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace bikekit {
class BikeController;
}
namespace engine {
class Animator;
}

namespace game {

class PlayerAnimation : public engine::Behaviour {
  KC_TYPE(PlayerAnimation)

 public:
  // The rider's bike; set in the scene.
  void SetBikeControl(bikekit::BikeController* bike);

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<PlayerAnimation>& t);

 private:
  engine::Ref<bikekit::BikeController> bikeControl;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> currentPosition;
};

}  // namespace game
