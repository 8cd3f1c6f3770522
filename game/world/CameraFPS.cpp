/*
 * Flies a camera freely: each frame the joystick moves it along its own axes, then a look drag
 * turns it. Without a joystick it can still turn.
 */
#include "game/world/CameraFPS.h"

#include "game/world/CameraController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/joystick/Joystick.h"

namespace game {

void CameraFPS::Describe(engine::TypeBuilder<CameraFPS>& t) {
  t.Field("moveSpeed", &CameraFPS::moveSpeed)
      .Field("rotateSpeed", &CameraFPS::rotateSpeed)
      .Field("joystick", &CameraFPS::joystick)
      .Field("x", &CameraFPS::x)
      .Field("y", &CameraFPS::y);
}

void CameraFPS::Update() {
  engine::Transform& t = transform();
  const joystick::Joystick* stick = joystick.get();
  if (stick) {
    const float step = moveSpeed * static_cast<float>(engine::Time::deltaTime());
    const engine::Vector3 local{stick->Horizontal() * step, 0, stick->Vertical() * step};
    // The rotation turns the stick's step into the camera's facing, so pushing forward while
    // looking up also climbs.
    t.Translate(t.rotation() * local);
  }
  const engine::Vector2 look = TouchLookInput(stick, kLookFactor);
  x = look.x;
  y = look.y;
  t.Rotate({-rotateSpeed * y, rotateSpeed * x, 0});
  const engine::Vector3 e = t.eulerAngles();
  // Combined pitch and yaw turns can build up roll; zeroing it keeps the horizon level.
  t.SetEulerAngles({e.x, e.y, 0});
}

}  // namespace game
