#pragma once
// The physics world: Box2D on the ground plane. Engine (x, z) is Box2D (x, y); a yaw about the
// engine's up axis is the negated Box2D angle, because turning right in the engine (forward
// towards +x) is clockwise seen from above, and Box2D angles run counter-clockwise.
//
// Colliders with no Rigidbody on their object or above it are static level geometry; with a
// kinematic Rigidbody they form a kinematic body, otherwise a dynamic one. Colliders on children
// of a Rigidbody's object are parts of that one body.
//
// Per fixed step: poses that game code changed are pushed to their bodies, the world steps,
// moving bodies write their pose back (x, z and yaw; y stays), then trigger entries are
// reported. Box2D only sees a trigger entry when one side is a dynamic body; a kinematic body
// does not enter a static trigger. An entry goes to every behaviour of the object, enabled or
// not, so that a disabled one can switch itself on when something arrives.
//
// All static colliders are fixtures of one Box2D body, and their transforms share one pose
// change counter, so that level geometry and triggers that stay put cost nothing per step
// however many there are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"

class b2World;
class b2Body;
class b2Joint;
class b2Fixture;

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point;       // y is the ray origin's height
  Vector3 normal;      // in the ground plane
  float distance = 0;  // along the ground plane
  Collider* collider = nullptr;
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step: what the engine runs in Phase::FixedStep.
  void Simulate(double dt);

  // The closest collider along a ray in the ground plane (the direction's y is ignored).
  // A ray that starts inside a shape does not hit that shape.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit = nullptr,
               bool hitTriggers = true);

  // How far the sight line from `from` to `to` runs on the ground plane before a solid box that
  // stands higher than the line where the line meets it: walls, buildings, vans; not counters it
  // passes over, nor people, poles (circles) or trigger volumes. The whole flat distance when
  // nothing is in the way; a shape the line starts inside does not count.
  float SightDistance(Vector3 from, Vector3 to);

  // How a camera stands in front of what hides its target: `margin` short of the blocking face,
  // never nearer than `minDistance` on the ground plane, never lower than it was wanted, and up to
  // `rise` higher when pulled in all the way, so it looks down over the target rather than into it.
  struct SightPull {
    float margin = 0.3f;
    float minDistance = 0.8f;
    float rise = 1.6f;
  };
  // `wanted` itself when the target at `lookPoint` can be seen from it; otherwise the place on
  // the line between them, in front of the first thing in the way.
  Vector3 PullInFront(Vector3 lookPoint, Vector3 wanted, const SightPull& pull);
  // The same in two steps, for a camera that eases back out: how much of the way from the target
  // to `wanted` is clear (1: all of it), and where a camera stands at a given share.
  float ClearShare(Vector3 lookPoint, Vector3 wanted, const SightPull& pull);
  static Vector3 AtShare(Vector3 lookPoint, Vector3 wanted, float share, const SightPull& pull);
  // The share a camera shows this frame, given the one it showed (below 0: none yet) and what is
  // clear now: in at once, so no wall is ever seen through, and back out at `outRate` a second,
  // so passing a corner does not jerk the view.
  static float EaseShare(float shown, float clear, float outRate, float dt) {
    return (shown < 0 || clear <= shown) ? clear : std::min(clear, shown + outRate * dt);
  }

  // For the debug view and tests: bodies of Rigidbodies, and colliders in the world.
  size_t rigidbodyCount() const { return movers_.size(); }
  size_t fixtureCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  class ContactListener;

  // One Box2D body and what mirrors it. The static one has no transform: its fixtures are
  // placed in world space.
  struct Body {
    b2Body* body = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;    // null for the static body
    std::vector<Collider*> colliders;  // not kept for the static body (see watch_)
    uint32_t version = 0;              // transform version last mirrored
    float x = 0, y = 0, angle = 0;     // Box2D pose last mirrored
    b2Joint* freezeJoint = nullptr;
    float heldX = 0, heldY = 0;  // where frozen position axes hold
    size_t index = 0;            // in movers_
  };
  // A static collider and the transform version its fixture was built from, packed so that
  // the per-step check reads little memory.
  struct Watch {
    Transform* transform;
    uint32_t seen;
    Collider* collider;
  };
  // Two colliders touching when a static fixture was rebuilt; Box2D reports them as a new
  // contact in the next step, but nothing entered anything.
  struct Continuing {
    const Collider* rebuilt;
    uint64_t rebuiltSerial;
    const Collider* other;
    uint64_t otherSerial;
  };
  // A fixture's shape in its body's frame, as last built.
  struct BuiltShape {
    bool circle = false;
    float x = 0, y = 0, angle = 0, halfX = 0, halfY = 0, radius = 0;
    bool operator==(const BuiltShape&) const = default;
  };
  // Serials tell a fixture from a later one of the same collider, so that a report about a
  // collider that left (and maybe came back) during the dispatch is dropped.
  struct TriggerEntry {
    Ref<Collider> a;
    uint64_t serialA = 0;
    Ref<Collider> b;
    uint64_t serialB = 0;
  };

  // --- called by the components
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  // Out and back in: a trigger switch.
  void ReplaceCollider(Collider& c);
  // The shape or the transform changed; the fixture is changed in place.
  void RefreshShape(Collider& c);
  void AddRigidbody(Rigidbody& rb);
  // rehome: the colliders that stay in the world move to another body (not while destroying).
  void RemoveRigidbody(Rigidbody& rb, bool rehome = true);
  // Type, damping, mass or constraints changed.
  void ApplyRigidbody(Rigidbody& rb);
  void AddMove(Rigidbody& rb);

  Body* NewBody(Rigidbody& rb);
  void DeleteBody(Body* b);
  Rigidbody* NearestRigidbody(const Collider& c) const;
  Body* FindOwner(Collider& c);
  BuiltShape ShapeIn(const Body& b, const Collider& c) const;
  b2Fixture* MakeFixture(Body& b, Collider& c);
  void CreateFixture(Body& b, Collider& c);
  void DestroyFixture(Collider& c);
  void RebuildStatic(Collider& c);
  bool HasStaticCollider(const GameObject& obj) const;
  void ApplyMass(Body& b);
  void ApplyFreeze(Body& b);
  void Teleport(Body& b);
  void WakeAround(const Collider& c);
  static TriggerEntry Entry(Collider* a, Collider* b);
  static uint64_t Serial(const Collider* c);
  // Yaw in degrees (engine) and its Box2D angle; WithYaw keeps any tilt of the rotation.
  static float YawDegrees(Quaternion q);
  static float ToBox2DAngle(Quaternion q) { return -YawDegrees(q) * kDeg2Rad; }
  static Quaternion WithYaw(Quaternion q, float box2dAngle);
  static bool Live(const Ref<Collider>& c, uint64_t serial);

  void SyncPoses();
  void ApplyMoves(double dt);
  void WriteBack();
  void Deliver(const Ref<Collider>& self, uint64_t selfSerial, const Ref<Collider>& other,
               uint64_t otherSerial);
  void Dispatch();

  Engine& engine_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactListener> listener_;
  // Level geometry and triggers; it also anchors the joints that hold frozen axes.
  Body static_;
  std::vector<Watch> watch_;  // every collider on static_
  uint32_t staticMoves_ = 0;  // bumped by the watched transforms
  uint32_t staticMovesSeen_ = 0;
  std::vector<std::unique_ptr<Body>> movers_;  // with a Rigidbody
  std::vector<TriggerEntry> entries_;
  std::vector<Continuing> continuing_;
  std::vector<Rigidbody*> pendingMoves_;
  std::vector<Rigidbody*> restoreVelocity_;  // kinematic bodies that lent their velocity to a move
  std::vector<Collider*> rehome_;
  uint64_t nextSerial_ = 0;
  int phaseHandler_ = 0;
};

// Static views of the live engine's physics world, as game code reads them.
struct Physics {
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                      RaycastHit* hit = nullptr, bool hitTriggers = true) {
    return Engine::Current().System<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit,
                                                            hitTriggers);
  }
};

}  // namespace engine
