/*
 * Turns a component's physics settings and motion calls into work on one Box2D body lying in the
 * ground plane: world x and z become Box2D x and y, and yaw becomes the negated Box2D angle.
 * Setters replace bad settings, store them and let Apply pass them to the PhysicsWorld. Velocity
 * calls reach the body directly when there is one and otherwise stay in the fields, while forces
 * need a live dynamic body. Moves of a live body are only noted here and queued with the world for
 * its next step.
 */
#include "platform/engine/physics/Rigidbody.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

namespace {
// 2+4+8+16+32+64 = 126, so bit 0 and the bits from 128 up count as unknown.
constexpr int kKnownBits = static_cast<int>(RigidbodyConstraints::FreezeAll);
constexpr int kFreezeX = static_cast<int>(RigidbodyConstraints::FreezePositionX);
constexpr int kFreezeZ = static_cast<int>(RigidbodyConstraints::FreezePositionZ);
constexpr int kFreezeYaw = static_cast<int>(RigidbodyConstraints::FreezeRotationY);

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Rigidbody::~Rigidbody() {
  // Normally out of the world since OnDisable; the object may be half torn down here.
  if (world_ && body_) world_->RemoveRigidbody(*this, /*rehome=*/false);
}

// world_ and body_ are not assigned in this class; PhysicsWorld, a friend, has access to them.
void Rigidbody::OnEnable() {
  Engine::Current().System<PhysicsWorld>().AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
  // Nothing to take out, and velocities set while out of the world stay stored.
  if (!world_ || !body_) return;
  // A body made afresh starts at rest, as a newly placed object does.
  velocity_ = {};
  angularVelocity_ = {};
  world_->RemoveRigidbody(*this);
}

// Without a world this does nothing, and the new setting simply stays in its field.
void Rigidbody::Apply() {
  if (world_) world_->ApplyRigidbody(*this);
}

void Rigidbody::SetIsKinematic(bool value) {
  // An unchanged value returns early, so the body is not set up again for nothing.
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  Apply();
}

void Rigidbody::SetMass(float value) {
  // Written as a negated test because NaN fails every comparison: value <= 0 would let it through.
  // The second half catches infinity.
  if (!(value > 0) || !std::isfinite(value)) {
    Log::Warning("Rigidbody on \"{}\": mass {} is not above 0; using 1", gameObject().name, value);
    value = 1;
  }
  mass_ = value;
  Apply();
}

void Rigidbody::SetDrag(float value) {
  // The same negated form as in SetMass, but 0 is allowed: it means no damping.
  if (!(value >= 0) || !std::isfinite(value)) {
    Log::Warning("Rigidbody on \"{}\": drag {} is negative or not a number; using 0",
                 gameObject().name, value);
    value = 0;
  }
  drag_ = value;
  Apply();
}

void Rigidbody::SetAngularDrag(float value) {
  if (!(value >= 0) || !std::isfinite(value)) {
    Log::Warning("Rigidbody on \"{}\": angularDrag {} is negative or not a number; using 0",
                 gameObject().name, value);
    value = 0;
  }
  angularDrag_ = value;
  Apply();
}

void Rigidbody::SetConstraints(int mask) {
  // A mask of 33 is 32 + 1: bit 0 is unknown, so it is logged and 32 is kept.
  if (mask & ~kKnownBits) {
    Log::Warning("Rigidbody on \"{}\": constraints {} has unknown bits; using {}",
                 gameObject().name, mask, mask & kKnownBits);
    mask &= kKnownBits;
  }
  constraints_ = mask;
  // These are the stored copies, cleared so that no speed remains on a frozen axis. A live body is
  // reached only through Apply below.
  if (mask & kFreezeX) velocity_.x = 0;
  if (mask & kFreezeZ) velocity_.z = 0;
  if (mask & kFreezeYaw) angularVelocity_ = {};
  Apply();
}

Vector3 Rigidbody::velocity() const {
  // With a body the simulation owns the velocity and the stored field may be out of date, so Box2D
  // is asked. Its (3, 4) comes back as (3, 0, 4).
  if (!body_) return velocity_;
  b2Vec2 v = body_->body->GetLinearVelocity();
  return {v.x, 0, v.y};
}

void Rigidbody::SetVelocity(Vector3 value) {
  if (!Finite(value)) {
    Log::Warning("Rigidbody on \"{}\": velocity is not a number; ignored", gameObject().name);
    return;
  }
  // With FreezePositionX, (3, 5, 4) becomes (0, 0, 4) on a dynamic body. A kinematic one keeps (3,
  // 0, 4), since its velocity is an order and not the result of a push.
  if (!isKinematic_) {
    if (constraints_ & kFreezeX) value.x = 0;
    if (constraints_ & kFreezeZ) value.z = 0;
  }
  velocity_ = {value.x, 0, value.z};
  // The field was set as well, so velocity() answers the same whether or not there is a body yet.
  if (body_) body_->body->SetLinearVelocity(b2Vec2(value.x, value.z));
}

Vector3 Rigidbody::angularVelocity() const {
  if (!body_) return angularVelocity_;
  // Box2D angles grow anticlockwise seen from above, while yaw grows clockwise, hence the sign
  // change here and in SetAngularVelocity.
  return {0, -body_->body->GetAngularVelocity(), 0};
}

void Rigidbody::SetAngularVelocity(Vector3 value) {
  if (!Finite(value)) {
    Log::Warning("Rigidbody on \"{}\": angularVelocity is not a number; ignored",
                 gameObject().name);
    return;
  }
  // Box2D would still turn a body whose rotation is fixed if told to.
  if ((constraints_ & kFreezeYaw) && !isKinematic_) value.y = 0;
  angularVelocity_ = {0, value.y, 0};
  if (body_) body_->body->SetAngularVelocity(-value.y);
}

Vector3 Rigidbody::position() const {
  if (!body_) return transform().position();
  b2Vec2 p = body_->body->GetPosition();
  // A body at (2, 5) under a transform at height 1 gives (2, 1, 5).
  return {p.x, transform().position().y, p.y};
}

Quaternion Rigidbody::rotation() const {
  Quaternion q = transform().rotation();
  return body_ ? PhysicsWorld::WithYaw(q, body_->body->GetAngle()) : q;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!Finite(force)) {
    Log::Warning("Rigidbody on \"{}\": force is not a number; ignored", gameObject().name);
    return;
  }
  // A force is not kept for later: without a body, or on a kinematic one, it is dropped, unlike a
  // velocity.
  if (!body_ || body_->body->GetType() != b2_dynamicBody) return;
  b2Body* body = body_->body;
  b2Vec2 f(force.x, force.z);
  // Box2D divides by the mass, so the modes that ignore mass multiply by it first. With mass 4 and
  // a force of 2, Force accelerates by 0.5 and Acceleration applies 8 to get 2. The true argument
  // wakes a sleeping body.
  switch (mode) {
    case ForceMode::Force:
      body->ApplyForceToCenter(f, true);
      break;
    case ForceMode::Acceleration:
      body->ApplyForceToCenter(body->GetMass() * f, true);
      break;
    case ForceMode::Impulse:
      body->ApplyLinearImpulseToCenter(f, true);
      break;
    case ForceMode::VelocityChange:
      body->ApplyLinearImpulseToCenter(body->GetMass() * f, true);
      break;
  }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Finite(torque)) {
    Log::Warning("Rigidbody on \"{}\": torque is not a number; ignored", gameObject().name);
    return;
  }
  if (!body_ || body_->body->GetType() != b2_dynamicBody || (constraints_ & kFreezeYaw)) return;
  b2Body* body = body_->body;
  // Box2D's inertia is about the body origin; the solver turns about the centre of mass.
  const float inertia =
      body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
  // Negated for the same reason as the angular velocity: a positive torque.y turns right.
  const float t = -torque.y;
  switch (mode) {
    case ForceMode::Force:
      body->ApplyTorque(t, true);
      break;
    // With mass 2, a centre of mass 1 away from the origin and GetInertia() of 5, inertia is 5 - 2
    // * 1 = 3. A torque.y of 4 then applies -12, which the solver divides back to -4.
    case ForceMode::Acceleration:
      body->ApplyTorque(inertia * t, true);
      break;
    case ForceMode::Impulse:
      body->ApplyAngularImpulse(t, true);
      break;
    case ForceMode::VelocityChange:
      body->ApplyAngularImpulse(inertia * t, true);
      break;
  }
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!Finite(position)) {
    Log::Warning("Rigidbody on \"{}\": MovePosition to a point that is not a number; ignored",
                 gameObject().name);
    return;
  }
  // With no body there is no step to wait for, so the transform moves at once.
  if (!body_) {
    transform().SetPosition(position);
    return;
  }
  // Only the target is noted. A second call before the step overwrites it, so the last one counts.
  moveTarget_ = position;
  hasMove_ = true;
  world_->AddMove(*this);
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  // Normalized first, so that the quaternion's length does not affect the angle. The finite check
  // is then made on this one number.
  const float angle = PhysicsWorld::ToBox2DAngle(rotation.Normalized());
  if (!std::isfinite(angle)) {
    Log::Warning("Rigidbody on \"{}\": MoveRotation to a rotation that is not a number; ignored",
                 gameObject().name);
    return;
  }
  if (!body_) {
    transform().SetRotation(rotation);
    return;
  }
  // Just the Box2D angle is kept, so tilt in the given rotation has no part in the queued turn.
  // Its flag is separate from hasMove_, so a move and a turn can wait together.
  turnTarget_ = angle;
  hasTurn_ = true;
  world_->AddMove(*this);
}

bool Rigidbody::IsSleeping() const {
  // Without a body the answer is false, not asleep.
  return body_ && !body_->body->IsAwake();
}

void Rigidbody::WakeUp() {
  if (body_) body_->body->SetAwake(true);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  // SetConstraints is overloaded, so its address needs the cast that picks the int version.
  t.Op("SetIsKinematic", &Rigidbody::SetIsKinematic)
      .Op("SetMass", &Rigidbody::SetMass)
      .Op("SetDrag", &Rigidbody::SetDrag)
      .Op("SetAngularDrag", &Rigidbody::SetAngularDrag)
      .Op("SetConstraints", static_cast<void (Rigidbody::*)(int)>(&Rigidbody::SetConstraints))
      .Op("WakeUp", &Rigidbody::WakeUp)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("constraints", &Rigidbody::constraints_)
      .Getter("velocity",
              [](const Rigidbody& r) {
                // Read through the accessor, not velocity_, so that a live body shows its current
                // speed.
                Vector3 v = r.velocity();
                return fmt::format("({}, {}, {})", v.x, v.y, v.z);
              })
      .Getter("angularVelocity",
              [](const Rigidbody& r) {
                Vector3 v = r.angularVelocity();
                return fmt::format("({}, {}, {})", v.x, v.y, v.z);
              })
      .Getter("isSleeping", [](const Rigidbody& r) { return r.IsSleeping(); });
}

}  // namespace engine
