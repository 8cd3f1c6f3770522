#pragma once
// The on-screen joystick: a finger that goes down inside its rectangle takes it over and steers
// it until it lifts; the offset from the rectangle's centre, over the handle range, gives the
// horizontal and vertical values. Without a finger the desktop's keys (WASD, arrows) and the game
// controller's left stick give the same values, and a scripted hold (the headless driver) beats
// both.
//
// The values are worked out in the input phase, right after the frame's touches are known, so
// every Update and LateUpdate of the frame reads the same values whatever order they run in.
// A finger's and the devices' values lie in the unit disc: a diagonal key press gives about 0.71
// on each axis, as a finger pushed to the rim would. A scripted hold gives exactly its values.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class RectTransform;
class Transform;
class GameObject;
}  // namespace engine

namespace joystick {

class Joystick : public engine::Behaviour {
  KC_TYPE(Joystick)

 public:
  // Share of the handle range near the centre that reads as 0; the rest is stretched back over
  // 0..1 so that the values still reach the rim.
  float deadZone = 0.1f;
  // Canvas units from the centre to full deflection; 0 or less uses half the rectangle's
  // smaller side.
  float handleRange = 0;
  // The knob drawn under the finger; moved with the value. Optional.
  engine::Ref<engine::RectTransform> handle;
  // Keys and the left stick feed the values when no finger holds the joystick.
  bool readDevices = true;

  // -1..1, right and up positive.
  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }
  engine::Vector2 Direction() const { return value_; }

  // The finger that steers the joystick, -1 when none does. Look controls that read drags
  // leave that finger alone.
  int fingerId() const { return finger_; }
  bool isHeld() const { return finger_ >= 0; }

  // Holds the joystick at (h, v) until released, as a finger would: the driver's
  // "joystick H V". (0, 0) lets go. Values outside -1..1 are clamped with a warning; a value
  // that is not a number is refused with an error and changes nothing.
  void SetScriptedHold(float h, float v);
  void ReleaseScriptedHold();
  bool hasScriptedHold() const { return scripted_; }

  // A joystick bottom-left on a canvas: a round base of size (canvas units) with a knob.
  // The base is the touch zone.
  static Joystick* Create(engine::Transform& canvasParent, engine::Vector2 anchoredPosition,
                          float size = 320);

  static void Describe(engine::TypeBuilder<Joystick>& t);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Refresh();
  bool TryClaim(engine::RectTransform& zone);
  engine::Vector2 FingerValue(engine::RectTransform& zone, engine::Vector2 screenPoint) const;
  engine::Vector2 ApplyDeadZone(engine::Vector2 raw) const;
  void PlaceHandle(engine::RectTransform& zone);

  engine::Vector2 value_;
  engine::Vector2 scriptedValue_;
  bool scripted_ = false;
  int finger_ = -1;
  int phaseHandler_ = 0;
  bool warnedNoRect_ = false;
};

}  // namespace joystick
