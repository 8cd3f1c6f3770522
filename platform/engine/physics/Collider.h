#pragma once
// A collider puts a shape of its object into the physics world: solid, or a trigger that reports
// entries. It is in the world exactly while it is active and enabled; on an inactive object or
// when disabled it has no fixture at all. The shape follows the transform's position, yaw and
// scale (x and z); a collider on a child of a Rigidbody's object is part of that body.

#include <cstdint>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/core/Registry.h"

class b2Fixture;

namespace engine {

class Rigidbody;

class Collider : public Behaviour {
  KC_TYPE(Collider)

  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  // A trigger reports entries instead of blocking. Switching while in the world puts the
  // collider back in afresh, so an overlap at that moment counts as an entry.
  void SetIsTrigger(bool value);
  // Offset of the shape in the object's local space (scaled and rotated with it).
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 value);

  // The Rigidbody whose body this collider is part of; null for static geometry and while the
  // collider is out of the world.
  Rigidbody* attachedRigidbody() const;
  // True while the collider is in the physics world.
  bool hasFixture() const { return fixture_ != nullptr; }

  static void Describe(TypeBuilder<Collider>& t);

  // Entering and leaving the world; subclasses do not take these over.
  void OnEnable() final;
  void OnDisable() final;

 protected:
  Collider() = default;

  // The unscaled shape in the object's local space, centred on center().
  struct Shape {
    bool circle = false;
    float halfX = 0.5f, halfZ = 0.5f;  // boxes
    float radius = 0.5f;               // circles
  };
  virtual Shape LocalShape() const = 0;
  // A subclass changed its shape; a collider in the world is updated at once.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  bool isTrigger_ = false;
  Vector3 center_{};
  PhysicsWorld* world_ = nullptr;
  PhysicsWorld::Body* body_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  uint64_t serial_ = 0;       // which fixture, so that a stale report is never delivered
  uint32_t seenVersion_ = 0;  // transform version the shape was built from
  size_t watchIndex_ = 0;     // a static collider's place in the world's watch list
  PhysicsWorld::BuiltShape built_;
};

}  // namespace engine

// The shapes, so that one include gives every collider type.
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
