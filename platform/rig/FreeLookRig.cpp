/*
 * Orbits a camera around a followed target: xAxis holds the angle around it and yAxis the share of
 * the way through three orbits, each with its own height and radius. LateUpdate advances both axes
 * from the held input and the gamepad, lets Recentre swing the angle behind the target, then
 * places and aims the camera. Walls between the look point and the wanted position pull it in by a
 * share that is carried from frame to frame.
 */
#include "platform/rig/FreeLookRig.h"

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/Physics.h"

namespace rig {

using engine::Vector3;

void FreeLookRig::Settle(Axis& axis) {
  // Written as a negation so that a NaN limit is caught along with an empty or reversed range; the
  // value is then left unbounded. With wrapping over -180 to 180, 190 becomes -180 + 10 = -170.
  if (!(axis.maxValue > axis.minValue)) return;
  if (axis.wrap) {
    axis.value =
        axis.minValue + engine::Repeat(axis.value - axis.minValue, axis.maxValue - axis.minValue);
  } else {
    axis.value = engine::Clamp(axis.value, axis.minValue, axis.maxValue);
  }
}

void FreeLookRig::Advance(Axis& axis, float input, float dt) {
  // Speed is in axis units per second at full input: input 0.5 at speed 120 for 0.1 s moves the
  // value by 6.
  axis.value += (axis.invert ? -input : input) * axis.speed * dt;
  Settle(axis);
}

// The input is held, not used up: LateUpdate keeps turning by it until another value, such as 0,
// is set. A NaN let in here would spread to the axis value and stay there.
void FreeLookRig::SetHorizontalInput(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("FreeLookRig \"{}\": horizontal input {} is not a number", gameObject().name,
                       value);
    return;
  }
  xAxis.inputValue = value;
}

void FreeLookRig::SetVerticalInput(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("FreeLookRig \"{}\": vertical input {} is not a number", gameObject().name,
                       value);
    return;
  }
  yAxis.inputValue = value;
}

void FreeLookRig::SetHorizontalValue(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("FreeLookRig \"{}\": orbit angle {} is not a number", gameObject().name,
                       value);
    return;
  }
  xAxis.value = value;
  Settle(xAxis);
}

void FreeLookRig::SetVerticalValue(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("FreeLookRig \"{}\": height share {} is not a number", gameObject().name,
                       value);
    return;
  }
  yAxis.value = value;
  Settle(yAxis);
}

Vector3 FreeLookRig::LookPoint() const {
  // Without lookAt the follow target is watched; with neither, a point one unit ahead keeps the
  // present view.
  const engine::Transform* target = lookAt ? lookAt.get() : follow.get();
  if (!target) return transform().position() + transform().forward();
  return target->position() + Vector3{0, lookHeight, 0};
}

Vector3 FreeLookRig::CameraPosition() const {
  const engine::Transform* target = follow.get();
  if (!target) return transform().position();
  // The middle orbit at 0.5, the outer ones at the ends.
  const float s = engine::Clamp01(yAxis.value);
  // A share of 0.25 lies halfway between orbits 0 and 1, and 0.75 halfway between 1 and 2. Both
  // branches meet at orbit 1, so crossing 0.5 causes no jump.
  const Orbit& a = s < 0.5f ? orbits[0] : orbits[1];
  const Orbit& b = s < 0.5f ? orbits[1] : orbits[2];
  const float k = s < 0.5f ? s * 2 : (s - 0.5f) * 2;
  const float height = engine::Lerp(a.height, b.height, k);
  const float radius = engine::Lerp(a.radius, b.radius, k);
  // Angle 0 puts the camera on the target's +z side, which is why Recentre adds 180 to get behind
  // a target facing that way.
  const Vector3 back =
      engine::Quaternion::AngleAxis(xAxis.value, Vector3::up()) * Vector3{0, 0, radius};
  return target->position() + back + Vector3{0, height, 0};
}

// Gives the pulled-in position for this moment, without the easing that LateUpdate applies.
Vector3 FreeLookRig::PlacedPosition() const {
  const Vector3 wanted = CameraPosition();
  if (!avoidWalls || !follow || !engine::Engine::HasCurrent()) return wanted;
  engine::PhysicsWorld* physics = engine::Engine::Current().FindSystem<engine::PhysicsWorld>();
  if (!physics) return wanted;
  return physics->PullInFront(LookPoint(), wanted, pull);
}

void FreeLookRig::Recentre(float dt) {
  if (!recentre || !follow || !(dt > 0)) return;
  Vector3 facing = follow->forward();
  facing.y = 0;
  // A target facing straight up or down has no heading to get behind.
  if (facing.Length() < 1e-4f) return;
  const float behind = std::atan2(facing.x, facing.z) * engine::kRad2Deg + 180;
  // Takes the short way round: from 10 to 350 the gap is -20, not 340.
  const float gap = std::remainder(behind - xAxis.value, 360.0f);
  const float most = recentreSpeed * dt;
  // The exponential closes the same part of the gap over a given time at any frame rate, and the
  // clamp caps the speed. A gap of 90 at rate 2 over 0.1 s asks for about 16.3 degrees; with
  // recentreSpeed 90 it gets 9.
  const float turn = engine::Clamp(gap * (1 - std::exp(-recentreRate * dt)), -most, most);
  xAxis.value += turn;
  Settle(xAxis);
  recentred_ += turn;
}

void FreeLookRig::OnEnable() {
  // Replaces the share left from before, so that easing does not resume from an old view.
  shownShare_ = -1;
}

void FreeLookRig::LateUpdate() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  float lookX = 0, lookY = 0;
  if (readGamepad) {
    lookX = engine::Input::GetAxis("LookHorizontal");
    lookY = engine::Input::GetAxis("LookVertical");
  }
  Advance(xAxis, xAxis.inputValue + lookX, dt);
  Advance(yAxis, yAxis.inputValue + lookY, dt);
  Recentre(dt);
  // The axes have already moved by now, so input still counts while there is nothing to follow;
  // just the camera stays put.
  if (!follow) return;
  engine::Transform& cam = driven ? *driven : transform();
  const Vector3 look = LookPoint();
  const Vector3 wanted = CameraPosition();
  engine::PhysicsWorld* physics =
      avoidWalls ? engine::Engine::Current().FindSystem<engine::PhysicsWorld>() : nullptr;
  const float clear = physics ? physics->ClearShare(look, wanted, pull) : 1.0f;
  shownShare_ = engine::PhysicsWorld::EaseShare(shownShare_, clear, pullOutRate, dt);
  cam.SetPosition(engine::PhysicsWorld::AtShare(look, wanted, shownShare_, pull));
  // Aimed after the move, since the direction depends on where the camera ended up.
  cam.LookAt(look);
}

void FreeLookRig::Describe(engine::TypeBuilder<FreeLookRig>& t) {
  t.Op("SetHorizontalInput", &FreeLookRig::SetHorizontalInput)
      .Op("SetVerticalInput", &FreeLookRig::SetVerticalInput)
      .Op("SetHorizontalValue", &FreeLookRig::SetHorizontalValue)
      .Op("SetVerticalValue", &FreeLookRig::SetVerticalValue)
      .Field("follow", &FreeLookRig::follow)
      .Field("lookAt", &FreeLookRig::lookAt)
      .Field("driven", &FreeLookRig::driven)
      .Getter("horizontalValue", [](const FreeLookRig& r) { return r.xAxis.value; })
      .Getter("horizontalInput", [](const FreeLookRig& r) { return r.xAxis.inputValue; })
      .Getter("verticalValue", [](const FreeLookRig& r) { return r.yAxis.value; })
      .Getter("verticalInput", [](const FreeLookRig& r) { return r.yAxis.inputValue; })
      .Field("recentre", &FreeLookRig::recentre)
      .Getter("recentredDegrees", [](const FreeLookRig& r) { return r.recentredDegrees(); })
      .Field("lookHeight", &FreeLookRig::lookHeight)
      .Field("readGamepad", &FreeLookRig::readGamepad);
}

}  // namespace rig
