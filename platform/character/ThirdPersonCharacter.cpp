/*
 * Turns one movement request into a heading, a ground-plane velocity and a height, then writes
 * them to the body or the transform and to the animator. Each call to Move works in that order,
 * and the order matters: the pace needs the cleaned-up input, and Animate reads the members the
 * step has just set. Between calls only grounded_ and verticalSpeed_ steer the next step;
 * forward_, turn_ and velocity_ are results recomputed every time.
 */
#include "platform/character/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"

namespace character {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Yaw is measured from +z towards +x, so (0, 0, 1) gives 0 and (1, 0, 0) gives 90 degrees.
float YawOf(Vector3 forward) {
  return std::atan2(forward.x, forward.z) * engine::kRad2Deg;
}

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void ThirdPersonCharacter::Move(Vector3 move, bool crouch, bool jump) {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  if (!Finite(move)) {
    engine::Log::Error("ThirdPersonCharacter \"{}\": move ({}, {}, {}) is not a number; standing",
                       gameObject().name, move.x, move.y, move.z);
    move = {};
  }
  move.y = 0;
  float amount = move.Length();
  if (amount > 1) {
    move = move / amount;
    amount = 1;
  }
  // Below this length the direction is mostly noise, and the division by amount further down needs
  // a length above zero.
  const bool moving = amount > 1e-4f;

  engine::Transform& t = transform();
  const float yaw = YawOf(t.forward());
  float newYaw = yaw;
  turn_ = 0;
  if (moving) {
    // The remainder picks the shorter way round: from yaw 170 to -170 the raw difference is -340,
    // which becomes +20.
    const float delta = std::remainder(YawOf(move) - yaw, 360.0f);
    // At half pace the default speeds give 720 degrees per second, so a frame of 1/60 s turns at
    // most 12 degrees.
    const float rate = engine::Lerp(stationaryTurnSpeed, movingTurnSpeed, amount);
    const float step = std::max(0.0f, rate) * dt;
    newYaw = yaw + engine::Clamp(delta, -step, step);
    turn_ = engine::Clamp(delta / 90.0f, -1, 1);
  }

  const float pace =
      engine::Clamp01(speedFactor) * (crouch ? engine::Clamp01(crouchSpeedShare) : 1);
  forward_ = moving ? amount * pace : 0;
  // Dividing by amount leaves pure direction, so the input length counts once, through forward_:
  // an input of length 0.5 at moveSpeed 6 gives 3 m/s.
  velocity_ = moving ? move / amount * (forward_ * moveSpeed) : Vector3{};

  // Height: a jump leaves the ground, gravity brings the character back onto it.
  Vector3 p = t.position();
  if (grounded_ && p.y > groundHeight + 1e-3f) grounded_ = false;  // placed above the ground
  if (grounded_ && jump && !crouch) {
    verticalSpeed_ = jumpPower;
    grounded_ = false;
  }
  float y = p.y;
  if (!grounded_) {
    // Speed changes before height, so a jump at 6 m/s with gravity 20 and dt 0.02 rises by 5.6 *
    // 0.02 = 0.112 in its first step.
    verticalSpeed_ -= gravity * dt;
    y += verticalSpeed_ * dt;
    if (y <= groundHeight) {
      y = groundHeight;
      verticalSpeed_ = 0;
      grounded_ = true;
    }
  } else {
    verticalSpeed_ = 0;
    if (y < groundHeight) y = groundHeight;
  }

  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetVelocity(velocity_);
    // The heading is set by this method alone, so any spin the body has picked up is cleared.
    body->SetAngularVelocity({});
    // Only real changes touch the transform: each one re-places the body.
    if (y != p.y) t.SetPosition({p.x, y, p.z});
  } else {
    t.SetPosition({p.x + velocity_.x * dt, y, p.z + velocity_.z * dt});
  }
  if (newYaw != yaw) t.SetRotation(Quaternion::Euler(0, newYaw, 0));

  Animate(crouch);
}

void ThirdPersonCharacter::SetIfPresent(engine::Animator& a, const char* name, float value) {
  // A missing parameter is skipped silently here, whereas a direct SetFloat, as used for
  // "Forward", logs a warning.
  if (a.controller() && a.controller()->FindParameter(name)) a.SetFloat(name, value);
}

void ThirdPersonCharacter::SetIfPresent(engine::Animator& a, const char* name, bool value) {
  if (a.controller() && a.controller()->FindParameter(name)) a.SetBool(name, value);
}

void ThirdPersonCharacter::Animate(bool crouch) {
  engine::Animator* a = gameObject().GetComponentInChildren<engine::Animator>();
  if (!a) return;
  a->SetFloat("Forward", forward_);
  SetIfPresent(*a, "Turn", turn_);
  SetIfPresent(*a, "OnGround", grounded_);
  SetIfPresent(*a, "Crouch", crouch);
  SetIfPresent(*a, "Jump", verticalSpeed_);
}

void ThirdPersonCharacter::Describe(engine::TypeBuilder<ThirdPersonCharacter>& t) {
  t.Field("moveSpeed", &ThirdPersonCharacter::moveSpeed)
      .Field("speedFactor", &ThirdPersonCharacter::speedFactor)
      .Field("stationaryTurnSpeed", &ThirdPersonCharacter::stationaryTurnSpeed)
      .Field("movingTurnSpeed", &ThirdPersonCharacter::movingTurnSpeed)
      .Field("jumpPower", &ThirdPersonCharacter::jumpPower)
      .Field("gravity", &ThirdPersonCharacter::gravity)
      .Field("groundHeight", &ThirdPersonCharacter::groundHeight)
      .Field("crouchSpeedShare", &ThirdPersonCharacter::crouchSpeedShare)
      .Getter("isGrounded", [](const ThirdPersonCharacter& c) { return c.isGrounded(); })
      .Getter("forwardAmount", [](const ThirdPersonCharacter& c) { return c.forwardAmount(); })
      .Getter("verticalSpeed", [](const ThirdPersonCharacter& c) { return c.verticalSpeed(); });
}

}  // namespace character
