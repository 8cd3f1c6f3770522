/*
 * Ties a collider's settings to its place in the physics world. OnEnable hands it to PhysicsWorld
 * and OnDisable takes it out; the world, a friend class, sets the private links. Setters store the
 * value first and tell the world only if world_ is set, so they also work on a disabled collider.
 */
#include "platform/engine/physics/Collider.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  // Normally out of the world since OnDisable; the object may be half torn down here, so
  // nothing but the fixture is touched.
  if (world_ && body_) world_->DestroyFixture(*this);
}

void Collider::SetIsTrigger(bool value) {
  // Setting the same value must not replace the collider, or a current overlap would count as a
  // new entry.
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  if (world_) world_->ReplaceCollider(*this);
}

void Collider::SetCenter(Vector3 value) {
  // One bad part refuses the whole vector, so the old centre stays complete.
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
    Log::Warning("{} on \"{}\": center is not a number; keeping ({}, {}, {})", TypeName(),
                 gameObject().name, center_.x, center_.y, center_.z);
    return;
  }
  center_ = value;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Null in two cases: no body at all, or a body without a Rigidbody.
  return body_ ? body_->rigidbody : nullptr;
}

void Collider::ShapeChanged() {
  if (world_) world_->RefreshShape(*this);
}

void Collider::OnEnable() {
  Engine::Current().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Op("SetIsTrigger", &Collider::SetIsTrigger)
      .Field("isTrigger", &Collider::isTrigger_)
      .Getter("center",
              [](const Collider& c) {
                return fmt::format("({}, {}, {})", c.center_.x, c.center_.y, c.center_.z);
              })
      .Getter("hasFixture", [](const Collider& c) { return c.hasFixture(); });
}

}  // namespace engine
