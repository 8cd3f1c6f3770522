#pragma once
// The motorbike's follow camera, on the main camera: it stays distance behind and height above
// its target, swinging round after the bike's heading. With no target it follows the bike being
// ridden (the enabled BikeController).

#include "platform/carkit/ChaseView.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace bikekit {

class BikeController;

class BikeCamera : public engine::Behaviour {
  KC_TYPE(BikeCamera)

 public:
  engine::Ref<engine::Transform> target;
  float distance = 5.5f;
  float height = 2.2f;
  float lookHeight = 1;
  float rotationDamping = 4;

  engine::Transform* Followed();

  static void Describe(engine::TypeBuilder<BikeCamera>& t);

  float shake() const { return view_.shake; }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  // Nearer than the van's: a bike is short.
  carkit::ChaseView view_{.pull = {0.3f, 1.8f, 1.5f}};
  engine::Ref<BikeController> ridden_;
};

}  // namespace bikekit
