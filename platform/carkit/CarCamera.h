#pragma once
// The van's follow camera: on a camera object of its own, it keeps third-person distance behind
// and third-person height above its target and swings round after the van's heading. Both
// values are read every frame, so whoever tunes them per van sees the change at once. With no
// target set it follows the van being driven (the enabled CarController).

#include "platform/carkit/ChaseView.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace carkit {

class CarController;

class CarCamera : public engine::Behaviour {
  KC_TYPE(CarCamera)

 public:
  engine::Ref<engine::Transform> target;
  float thirdPersonDistance = 8;
  float thirdPersonHeight = 3;
  // Height above the van's origin that the camera aims at.
  float lookHeight = 1.2f;
  // How quickly the camera swings round after the heading, per second; 0 snaps.
  float rotationDamping = 3;

  // What the camera follows this frame: the target, else the driven van; null when neither.
  engine::Transform* Followed();

  static void Describe(engine::TypeBuilder<CarCamera>& t);

  // How far a knock shakes the camera now, metres.
  float shake() const { return view_.shake; }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  ChaseView view_;
  engine::Ref<CarController> driven_;
};

}  // namespace carkit
