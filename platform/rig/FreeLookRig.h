#pragma once
// A camera that orbits a character. The horizontal axis is the orbit angle in degrees about the
// world's up axis, the camera's bearing from the character: 0 puts it on the character's +z side
// looking towards -z, 90 on its +x side, 180 on its -z side looking towards +z (behind a character
// that faces the world's forward, where the level load sets it); the vertical axis runs from 0
// (low, close orbit) through 0.5 (the middle orbit) to 1 (high above), blending the three orbits'
// heights and radii.
//
// Each axis moves by its input value times its speed per second of game time, so a look
// controller writes the frame's input and the rig turns; the game controller's right stick adds
// to it. The camera transform it drives (the main camera's) is placed in LateUpdate.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/physics/Physics.h"

namespace rig {

class FreeLookRig : public engine::Behaviour {
  KC_TYPE(FreeLookRig)

 public:
  struct Axis {
    float value = 0;
    // This frame's input, usually -1..1 but not limited; written by a look controller.
    float inputValue = 0;
    // Change of value per second at input 1.
    float speed = 300;
    float minValue = 0, maxValue = 360;
    // Wraps around (an angle) instead of stopping at the ends.
    bool wrap = true;
    // Input moves the value the other way.
    bool invert = false;
  };
  struct Orbit {
    float height;
    float radius;
  };

  // The character followed and the point looked at (the follow target when unset).
  engine::Ref<engine::Transform> follow;
  engine::Ref<engine::Transform> lookAt;
  // The camera placed by the rig; unset moves the rig's own transform.
  engine::Ref<engine::Transform> driven;
  Axis xAxis{};
  Axis yAxis{0.5f, 0, 1.5f, 0, 1, false, true};
  // Bottom, middle and top orbits about the follow target's position.
  Orbit orbits[3] = {{0.6f, 2.6f}, {2.2f, 4.5f}, {5.0f, 3.2f}};
  // Height above the look target's position that the camera aims at.
  float lookHeight = 1.4f;
  // The right stick adds its look axes to the inputs.
  bool readGamepad = true;
  // A wall between the character and its orbit spot pulls the camera in front of it, so the
  // player sees the cook rather than the back of a wall. Only solid boxes that stand higher than
  // the line of sight where it meets them count: the camera looks over counters, and past
  // people, poles and trigger volumes.
  bool avoidWalls = true;
  engine::PhysicsWorld::SightPull pull{0.3f, 0.8f, 1.6f};
  // A wall pulls the camera in at once, so it is never seen through; once clear the camera goes
  // back out at this share of the orbit per second, so passing a corner does not jerk the view.
  float pullOutRate = 2.5f;
  // Recentring: while `recentre` is set (a look controller sets it each frame it wants it), the
  // orbit angle eases round behind the follow target's facing, closing `recentreRate` of the gap
  // per second and turning at most `recentreSpeed` degrees per second.
  bool recentre = false;
  float recentreRate = 1.5f;
  float recentreSpeed = 120;

  float horizontalValue() const { return xAxis.value; }
  float verticalValue() const { return yAxis.value; }
  // The input values; a value that is not a number is refused with an error.
  void SetHorizontalInput(float value);
  void SetVerticalInput(float value);
  // Puts the orbit angle (degrees) or the height share at once; wrapped or clamped.
  void SetHorizontalValue(float value);
  void SetVerticalValue(float value);

  // The degrees recentring has turned the orbit so far, summed with their signs: what the camera
  // turned by itself, as opposed to by input. Walking read along the camera uses it so that a
  // held push keeps its way while the camera swings.
  double recentredDegrees() const { return recentred_; }

  // Where the camera goes for the current axis values, and where it looks.
  engine::Vector3 CameraPosition() const;
  engine::Vector3 LookPoint() const;
  // CameraPosition pulled in front of any wall in the way: where the camera settles.
  engine::Vector3 PlacedPosition() const;

  static void Describe(engine::TypeBuilder<FreeLookRig>& t);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  // How much of the way out to the orbit the camera stands now; below 0 before it is placed.
  float shownShare_ = -1;
  double recentred_ = 0;
  void Recentre(float dt);
  static void Advance(Axis& axis, float input, float dt);
  static void Settle(Axis& axis);
};

}  // namespace rig
