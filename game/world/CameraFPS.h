#pragma once
// A free-flying camera: the joystick moves it along its own axes and touch drags turn it,
// without ever rolling it.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace joystick {
class Joystick;
}

namespace game {

class CameraFPS : public engine::Behaviour {
  KC_TYPE(CameraFPS)

 public:
  static constexpr float kLookFactor = 0.05f;

  float moveSpeed = 10;
  float rotateSpeed = 10;
  engine::Ref<joystick::Joystick> joystick;

  void Update() override;

  static void Describe(engine::TypeBuilder<CameraFPS>& t);

 private:
  float x = 0;
  float y = 0;
};

}  // namespace game
