#pragma once
// Arcade handling of a wheeled vehicle on the ground plane, worked on the Box2D body through its
// Rigidbody: the throttle pushes along the heading and fades towards top speed, the brake slows a
// forward roll and, once the vehicle has all but stopped, backs it up; with neither, rolling
// resistance brings it to rest. Sideways slip is taken out by the tyres' grip, and the heading
// turns as a bicycle with a wheelbase would, the steering angle narrowing as speed grows.
//
// Steering is made for thumbs on buttons, which are all or nothing: the wheel winds on over a
// fraction of a second while an arrow is held and comes back quickly when it is let go, and the
// turn rate at full lock is held under a ceiling that falls with speed, so a held arrow at speed
// draws a wide, readable arc instead of spinning the vehicle round.
//
// A wall takes the speed the physics world's contact removed; when that is a real knock (more
// than bumpSpeed in one step) the vehicle bounces back off it by a share of the knock and its
// heading is swung part of the way along the wall, so a glancing hit slides on instead of
// sticking nose first. Each knock is counted, for the sound and the camera.
//
// Speeds are in metres per second, turn rates come out as Rigidbody angular velocity (positive
// turns right). Header-only: the motorbike kit uses it too.

#include <algorithm>
#include <cmath>

#include "platform/carkit/DriveInput.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/physics/Rigidbody.h"

namespace carkit {

struct HandlingTuning {
  float maxSpeed = 22;  // forward top speed
  float maxReverseSpeed = 6;
  float acceleration = 7;  // from standstill at full throttle
  float brakeDeceleration = 14;
  float reverseAcceleration = 4;
  float rollingResistance = 1.5f;    // deceleration with neither pedal
  float maxSteerAngle = 40;          // degrees, at a crawl
  float highSpeedSteerShare = 0.3f;  // of the steering angle left at top speed
  float steerSpeed = 2.5f;           // how fast the wheel winds on while held, per second
  float steerReturnSpeed = 9;        // how fast it comes back when let go, per second
  // Ceiling of the turn rate at full lock, degrees per second: turnRateSlow up to
  // turnRateSlowSpeed, falling in a straight line to turnRateFast at top speed. 0 leaves the
  // bicycle's own rate.
  float turnRateSlow = 75;
  float turnRateFast = 30;
  float turnRateSlowSpeed = 4;
  // A knock is a loss of more than this much speed in one step that the vehicle did not ask for.
  float bumpSpeed = 2.5f;
  float bounce = 0.3f;      // share of the knock given back off the wall
  float slideShare = 0.6f;  // of the angle to the wall that the heading swings along it
  float wheelBase = 2.9f;   // metres between the axles
  float lateralGrip = 10;   // per second: how quickly sideways slip dies out
  // Below this forward speed the brake pedal reverses.
  float reverseBelow = 0.4f;
};

struct HandlingState {
  float speed = 0;       // signed forward speed after the last step
  float sideSpeed = 0;   // sideways slip after the last step
  float steer = 0;       // the wheel, -1..1, following the input
  float steerAngle = 0;  // degrees after the speed limit on steering
  float yawRate = 0;     // radians per second, positive right
  float pedal = 0;       // throttle minus brake: negative while braking or backing up
  // What the last step asked of the body, to tell a knock from the vehicle's own slowing.
  engine::Vector3 velocity{};
  bool moving = false;
  // Knocks so far and how hard the last was (speed lost, m/s).
  int bumps = 0;
  float lastBump = 0;
  float swingLeft = 0;  // radians of the slide swing still to turn
};

// Heading helpers on the ground plane.
inline engine::Vector3 FlatForward(const engine::Transform& t) {
  engine::Vector3 f = t.forward();
  f.y = 0;
  const float len = f.Length();
  return len > 1e-6f ? f / len : engine::Vector3::forward();
}
inline engine::Vector3 RightOf(engine::Vector3 flatForward) {
  return {flatForward.z, 0, -flatForward.x};
}

inline float ForwardSpeedAfter(const HandlingTuning& k, float fs, const DriveCommand& c, float dt) {
  const float throttle = std::clamp(c.throttle, 0.0f, 1.0f);
  const float brake = std::clamp(c.brake, 0.0f, 1.0f);
  const float maxSpeed = std::max(0.1f, k.maxSpeed);
  if (throttle > 0 && throttle >= brake) {
    if (fs < -k.reverseBelow) return std::min(0.0f, fs + k.brakeDeceleration * throttle * dt);
    // The push fades as top speed nears, so the last metres per second come slowly.
    const float share = std::clamp(fs / maxSpeed, 0.0f, 1.0f);
    const float push = k.acceleration * throttle * (1 - share * share);
    if (fs > maxSpeed) return std::max(maxSpeed, fs - k.rollingResistance * dt);
    return std::min(maxSpeed, fs + push * dt);
  }
  if (brake > 0) {
    if (fs > k.reverseBelow) return std::max(0.0f, fs - k.brakeDeceleration * brake * dt);
    return std::max(-std::max(0.0f, k.maxReverseSpeed), fs - k.reverseAcceleration * brake * dt);
  }
  const float roll = k.rollingResistance * dt;
  if (fs > 0) return std::max(0.0f, fs - roll);
  return std::min(0.0f, fs + roll);
}

// The turn rate at full lock, radians per second, at a forward speed: the bicycle's, under the
// ceiling that falls with speed.
inline float FullLockTurnRate(const HandlingTuning& k, float speed) {
  const float v = std::fabs(speed);
  const float speedShare = std::clamp(v / std::max(0.1f, k.maxSpeed), 0.0f, 1.0f);
  const float angle = k.maxSteerAngle * engine::Lerp(1, k.highSpeedSteerShare, speedShare);
  const float bicycle = v / std::max(0.1f, k.wheelBase) * std::tan(angle * engine::kDeg2Rad);
  if (!(k.turnRateSlow > 0)) return bicycle;
  const float span = std::max(0.1f, k.maxSpeed - k.turnRateSlowSpeed);
  const float fall = std::clamp((v - k.turnRateSlowSpeed) / span, 0.0f, 1.0f);
  const float ceiling = engine::Lerp(k.turnRateSlow, k.turnRateFast, fall) * engine::kDeg2Rad;
  return std::min(bicycle, ceiling);
}

// The wheel after one step towards the input: wound on at steerSpeed, let back at
// steerReturnSpeed (also on the way through the middle to the other side).
inline float WheelAfter(const HandlingTuning& k, float wheel, float input, float dt) {
  const float target = std::clamp(input, -1.0f, 1.0f);
  const float on = std::max(0.0f, k.steerSpeed) * dt;
  const float back =
      std::max(0.0f, k.steerReturnSpeed > 0 ? k.steerReturnSpeed : k.steerSpeed) * dt;
  const bool easing = wheel * target < 0 || std::fabs(target) < std::fabs(wheel);
  if (!easing) return wheel + std::clamp(target - wheel, -on, on);
  const float aim = wheel * target < 0 ? 0.0f : target;
  return wheel + std::clamp(aim - wheel, -back, back);
}

// One fixed step of handling on a body; dt is the step.
inline void StepHandling(const HandlingTuning& k, HandlingState& s, engine::Rigidbody& body,
                         const DriveCommand& c, float dt) {
  const engine::Transform& t = body.transform();
  const engine::Vector3 fwd = FlatForward(t);
  const engine::Vector3 right = RightOf(fwd);
  engine::Vector3 v = body.velocity();
  if (s.moving) {
    const engine::Vector3 lost{s.velocity.x - v.x, 0, s.velocity.z - v.z};
    const float knock = lost.Length();
    // Only speed taken off the way it was going: a push from outside is no knock.
    if (knock > std::max(0.1f, k.bumpSpeed) && engine::Vector3::Dot(lost, s.velocity) > 0) {
      ++s.bumps;
      s.lastBump = knock;
      const engine::Vector3 away = lost * (-1 / knock);  // out of the wall
      v = v + away * (std::max(0.0f, k.bounce) * knock);
      // Along the wall, on the side the nose already points to.
      engine::Vector3 along = fwd - away * engine::Vector3::Dot(fwd, away);
      if (along.Length() > 0.2f) {
        along = along / along.Length();
        const float angle =
            std::atan2(engine::Vector3::Dot(along, right), engine::Vector3::Dot(along, fwd));
        // A glancing knock slides on; a steeper one only bounces.
        if (std::fabs(angle) < 50 * engine::kDeg2Rad)
          s.swingLeft = angle * std::clamp(k.slideShare, 0.0f, 1.0f);
      }
    }
  }
  float fs = engine::Vector3::Dot(v, fwd);
  float ls = engine::Vector3::Dot(v, right);

  fs = ForwardSpeedAfter(k, fs, c, dt);
  ls *= std::exp(-std::max(0.0f, k.lateralGrip) * dt);

  s.steer = WheelAfter(k, s.steer, c.steer, dt);
  const float speedShare = std::clamp(std::fabs(fs) / std::max(0.1f, k.maxSpeed), 0.0f, 1.0f);
  s.steerAngle = k.maxSteerAngle * s.steer * engine::Lerp(1, k.highSpeedSteerShare, speedShare);
  s.yawRate = (fs < 0 ? -1.0f : 1.0f) * FullLockTurnRate(k, fs) * s.steer;
  // The slide along a wall swings the heading over the next few steps.
  if (s.swingLeft != 0 && dt > 0) {
    const float part = s.swingLeft * (1 - std::exp(-dt / 0.1f));
    s.swingLeft = std::fabs(s.swingLeft - part) < 1e-3f ? 0 : s.swingLeft - part;
    s.yawRate += part / dt;
  }

  s.speed = fs;
  s.sideSpeed = ls;
  s.pedal = std::clamp(c.throttle, 0.0f, 1.0f) - std::clamp(c.brake, 0.0f, 1.0f);
  s.velocity = fwd * fs + right * ls;
  s.moving = true;
  body.SetVelocity(s.velocity);
  body.SetAngularVelocity({0, s.yawRate, 0});
}

}  // namespace carkit
