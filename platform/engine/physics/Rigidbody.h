#pragma once
// A Rigidbody makes its object's colliders (and its children's) one moving body. Dynamic bodies
// are moved by the simulation and write their pose back to the transform after each fixed
// step; kinematic ones move only by their velocity and MovePosition / MoveRotation, and push
// dynamic bodies without being pushed. Moving the transform by hand teleports the body.
//
// Inactive or disabled, a Rigidbody has no body, and its colliders are static geometry.
//
// Velocities are in the ground plane: velocity uses x and z, angularVelocity uses y (radians
// per second, positive turning right like a positive yaw).

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/core/Registry.h"

namespace engine {

// Bit values as scene data stores them: 14 freezes the position, 126 everything.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}

enum class ForceMode {
  Force,           // newtons, over the next step (mass matters)
  Acceleration,    // over the next step, whatever the mass
  Impulse,         // at once (mass matters)
  VelocityChange,  // at once, whatever the mass
};

class Rigidbody : public Behaviour {
  KC_TYPE(Rigidbody)

  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  float mass() const { return mass_; }
  // Not above 0 or not finite: logged, 1 is used.
  void SetMass(float value);
  // Linear and angular damping; a negative or non-finite value is logged and 0 used.
  float drag() const { return drag_; }
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);

  // RigidbodyConstraints bits. On the ground plane FreezePositionX / Z hold the body on those
  // axes against any push and FreezeRotationY stops it turning; the other bits are kept for
  // scene data. Unknown bits are logged and dropped.
  int constraints() const { return constraints_; }
  void SetConstraints(int mask);
  void SetConstraints(RigidbodyConstraints mask) { SetConstraints(static_cast<int>(mask)); }

  Vector3 velocity() const;
  void SetVelocity(Vector3 value);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 value);

  // The body's pose (y from the transform); the transform catches up after the step.
  Vector3 position() const;
  Quaternion rotation() const;

  // Dynamic bodies only; kinematic ones ignore forces.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // About the up axis (torque.y).
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // At the next fixed step. A kinematic body travels there during that step, pushing what is
  // in the way; a dynamic body is put there (and holds its frozen axes from there).
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  bool IsSleeping() const;
  void WakeUp();

  static void Describe(TypeBuilder<Rigidbody>& t);

  // Entering and leaving the world; subclasses do not take these over.
  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  void Apply();

  bool isKinematic_ = false;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  int constraints_ = 0;
  Vector3 velocity_{};         // while out of the world
  Vector3 angularVelocity_{};  // while out of the world

  PhysicsWorld* world_ = nullptr;
  PhysicsWorld::Body* body_ = nullptr;
  bool hasMove_ = false, hasTurn_ = false;
  Vector3 moveTarget_{};
  float turnTarget_ = 0;                          // Box2D angle
  float savedVx_ = 0, savedVy_ = 0, savedW_ = 0;  // kinematic velocity lent to a move
};

}  // namespace engine
