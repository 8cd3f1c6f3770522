#pragma once
// Touch drags turn the free-look rig that orbits the walking cook. A finger that steers the
// joystick is left to the joystick; a second finger dragging beside it turns the view. Left
// alone, the rig swings round behind the walking cook.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace character {
class PlayerController;
}
namespace joystick {
class Joystick;
}
namespace rig {
class FreeLookRig;
}

namespace game {

// The frame's look input from the touches: a drag of the look finger times `factor`, nothing
// for a finger that rests or that belongs to the joystick. Shared with the free-flying camera.
engine::Vector2 TouchLookInput(const joystick::Joystick* stick, float factor);
// Whether a finger is down on the view to look, moving or resting.
bool LookFingerDown(const joystick::Joystick* stick);

class CameraController : public engine::Behaviour {
  KC_TYPE(CameraController)

 public:
  static constexpr float kLookFactor = 0.035f;
  // While the cook walks the camera swings round behind him by itself, so the player sees where
  // he goes, but only this many seconds after the player last looked (a drag, a finger resting
  // on the view, the game controller's right stick): the player's own view is his to keep.
  static constexpr float kRecentreWait = 1.5f;

  engine::Ref<rig::FreeLookRig> freeLookRig;
  engine::Ref<engine::Transform> target;
  float rotateSpeed = 0;
  engine::Vector3 offset{};

  void Start() override;
  // After every Update, so the joystick and the walking permission are as the frame left them.
  void LateUpdate() override;
  // Lets go of the rig, so that it does not turn on at the last rate when walking resumes.
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<CameraController>& t);

 private:
  bool ControlsAllowed() const;

  engine::Ref<character::PlayerController> userControl;
  engine::Ref<engine::Transform> targetPoint;
  float x = 0;
  float y = 0;
  float sinceLook_ = kRecentreWait;
};

}  // namespace game
