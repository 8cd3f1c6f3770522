#pragma once
// Locomotion of a walking character seen from behind: it goes where it is told at a share of
// its top speed, turns to face the way it goes, jumps from the ground and falls back to it.
//
// The physics world is flat (Box2D on x, z), so height is the kit's own: the character stands
// on groundHeight, and a jump is a simple ballistic arc above it. With a dynamic Rigidbody on
// the object the ground-plane motion goes through the body, so walls stop it; without one the
// transform is moved directly.
//
// The animator on the object (or below it) gets "Forward" (the share of top speed), and, when
// its controller has them, "Turn", "OnGround", "Jump" (vertical speed) and "Crouch".

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace character {

class ThirdPersonCharacter : public engine::Behaviour {
  KC_TYPE(ThirdPersonCharacter)

 public:
  // Metres per second at forward amount 1.
  float moveSpeed = 6;
  // Cap on the forward amount: the walk or run pace the owner chooses (0..1).
  float speedFactor = 1;
  // Degrees per second of turning, standing and at full pace.
  float stationaryTurnSpeed = 540;
  float movingTurnSpeed = 900;
  // Take-off speed (m/s) and the pull back down (m/s²).
  float jumpPower = 6;
  float gravity = 20;
  float groundHeight = 0;
  // Crouching slows the character to this share.
  float crouchSpeedShare = 0.5f;

  // One step of motion over the frame time (the fixed step when called from FixedUpdate).
  // move is in world space; its height is ignored and a length above 1 is cut to 1. A move that
  // is not a number is refused with an error and counts as standing still.
  void Move(engine::Vector3 move, bool crouch, bool jump);

  bool isGrounded() const { return grounded_; }
  // The share of top speed of the last step (0 when standing).
  float forwardAmount() const { return forward_; }
  // The last step's turn towards the move, -1 (left) .. 1 (right).
  float turnAmount() const { return turn_; }
  float verticalSpeed() const { return verticalSpeed_; }
  // Ground-plane velocity of the last step.
  engine::Vector3 velocity() const { return velocity_; }

  static void Describe(engine::TypeBuilder<ThirdPersonCharacter>& t);

 private:
  void Animate(bool crouch);
  void SetIfPresent(engine::Animator& a, const char* name, float value);
  void SetIfPresent(engine::Animator& a, const char* name, bool value);

  bool grounded_ = true;
  float forward_ = 0, turn_ = 0, verticalSpeed_ = 0;
  engine::Vector3 velocity_{};
};

}  // namespace character
