#pragma once
// Arcade handling of a wheeled vehicle on the ground plane, worked on the Box2D body through its
// Rigidbody: the throttle pushes along the heading and fades towards top speed, the brake slows a
// forward roll and, once the vehicle has all but stopped, backs it up; with neither, rolling
// resistance brings it to rest. Sideways slip is taken out by the tyres' grip, and the heading
// turns as a bicycle with a wheelbase would, the steering angle narrowing as speed grows so that
// it is lively in town and steady on a straight.
//
// Speeds are in metres per second, turn rates come out as Rigidbody angular velocity (positive
// turns right). Collisions stay the physics world's: a wall takes the speed away and the next
// step starts from what is left. Header-only: the motorbike kit uses it too.

#include <algorithm>
#include <cmath>

#include "platform/carkit/DriveInput.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/core/Transform.h"

namespace carkit {

struct HandlingTuning {
  float maxSpeed = 22;  // forward top speed
  float maxReverseSpeed = 6;
  float acceleration = 7;  // from standstill at full throttle
  float brakeDeceleration = 14;
  float reverseAcceleration = 4;
  float rollingResistance = 1.5f;    // deceleration with neither pedal
  float maxSteerAngle = 32;          // degrees, at a crawl
  float highSpeedSteerShare = 0.3f;  // of the steering angle left at top speed
  float steerSpeed = 5;              // how fast the wheel follows the input, per second
  float wheelBase = 2.9f;            // metres between the axles
  float lateralGrip = 10;            // per second: how quickly sideways slip dies out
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

// One fixed step of handling on a body; dt is the step.
inline void StepHandling(const HandlingTuning& k, HandlingState& s, engine::Rigidbody& body,
                         const DriveCommand& c, float dt) {
  const engine::Transform& t = body.transform();
  const engine::Vector3 fwd = FlatForward(t);
  const engine::Vector3 right = RightOf(fwd);
  const engine::Vector3 v = body.velocity();
  float fs = engine::Vector3::Dot(v, fwd);
  float ls = engine::Vector3::Dot(v, right);

  fs = ForwardSpeedAfter(k, fs, c, dt);
  ls *= std::exp(-std::max(0.0f, k.lateralGrip) * dt);

  const float target = std::clamp(c.steer, -1.0f, 1.0f);
  const float follow = std::max(0.0f, k.steerSpeed) * dt;
  s.steer += std::clamp(target - s.steer, -follow, follow);
  const float speedShare = std::clamp(std::fabs(fs) / std::max(0.1f, k.maxSpeed), 0.0f, 1.0f);
  s.steerAngle = k.maxSteerAngle * s.steer * engine::Lerp(1, k.highSpeedSteerShare, speedShare);
  s.yawRate = fs / std::max(0.1f, k.wheelBase) * std::tan(s.steerAngle * engine::kDeg2Rad);

  s.speed = fs;
  s.sideSpeed = ls;
  s.pedal = std::clamp(c.throttle, 0.0f, 1.0f) - std::clamp(c.brake, 0.0f, 1.0f);
  body.SetVelocity(fwd * fs + right * ls);
  body.SetAngularVelocity({0, s.yawRate, 0});
}

}  // namespace carkit
