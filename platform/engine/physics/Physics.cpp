/*
 * Keeps a Box2D world in step with the scene's transforms by comparing version numbers. Simulate
 * takes changed transforms in, applies queued moves, steps the world, writes moved bodies back and
 * last runs the trigger handlers for what the contact listener queued. A collider's fixture sits
 * either on static_, tracked by watch_, or on a Body in movers_, tracked by that body's own list;
 * CreateFixture and DestroyFixture keep these lists and the collider's back pointers in agreement.
 * Raycast syncs poses before it looks, and the sight line and camera helpers at the end build on
 * it.
 */
#include "platform/engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/core/Transform.h"

namespace engine {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D needs shapes with some area; a part scaled to nothing (a pop-in tween) stays this big.
constexpr float kMinHalfExtent = 0.005f;
// Rays longer than this are cut, so that an "infinite" ray stays finite in Box2D.
constexpr float kMaxRayLength = 1e5f;
// Plain ints, so that they can be tested against the constraints_ mask. Freezing engine z holds
// Box2D's y axis.
constexpr int kFreezeX = static_cast<int>(RigidbodyConstraints::FreezePositionX);
constexpr int kFreezeZ = static_cast<int>(RigidbodyConstraints::FreezePositionZ);
constexpr int kFreezeYaw = static_cast<int>(RigidbodyConstraints::FreezeRotationY);

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// No Rigidbody means static, so the result follows the component alone and not what the body
// currently is; ApplyRigidbody relies on that to notice a switch between kinematic and dynamic.
b2BodyType BodyType(const Rigidbody* rb) {
  if (!rb) return b2_staticBody;
  return rb->isKinematic() ? b2_kinematicBody : b2_dynamicBody;
}

// Wakes the non-static bodies whose fixture bounds overlap the queried box. Bounds are coarser
// than shapes, so a near miss may be woken too, which costs only a little work.
class WakeQuery : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* fixture) override {
    b2Body* body = fixture->GetBody();
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    // True asks Box2D to go on with the query; false would end it after the first fixture.
    return true;
  }
};

// Box2D reports fixtures along a ray in no particular order. Returning the hit's fraction cuts the
// ray there, so a later report can only be nearer and the last one stored is the closest.
class ClosestRay : public b2RayCastCallback {
 public:
  explicit ClosestRay(bool hitTriggers) : hitTriggers_(hitTriggers) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    // -1 tells Box2D to ignore this fixture and leave the ray's length as it is; returning 0 would
    // end the cast.
    if (!hitTriggers_ && fixture->IsSensor()) return -1;
    this->fixture = fixture;
    this->point = point;
    this->normal = normal;
    this->fraction = fraction;
    return fraction;
  }
  b2Fixture* fixture = nullptr;
  b2Vec2 point{0, 0}, normal{0, 0};
  float fraction = 1;

 private:
  bool hitTriggers_;
};

// Reverses the cast made in MakeFixture. The fixture holds a bare pointer, so it must be destroyed
// before its collider is.
Collider* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

}  // namespace

// Records trigger entries during the step; game code runs only after the step is over.
class PhysicsWorld::ContactListener : public b2ContactListener {
 public:
  explicit ContactListener(PhysicsWorld& world) : world_(world) {}
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // Solid against solid needs no report; an entry needs at least one sensor.
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider* a = ColliderOf(fa);
    Collider* b = ColliderOf(fb);
    auto& continuing = world_.continuing_;
    for (size_t i = 0; i < continuing.size(); ++i) {
      const Continuing& k = continuing[i];
      // The serial is read from the collider the live fixture points to. The remembered pointer is
      // only compared and not followed, as its collider may be gone by now.
      auto is = [](const Collider* c, const Collider* want, uint64_t serial) {
        return c == want && Serial(c) == serial;
      };
      if ((is(a, k.rebuilt, k.rebuiltSerial) && is(b, k.other, k.otherSerial)) ||
          (is(b, k.rebuilt, k.rebuiltSerial) && is(a, k.other, k.otherSerial))) {
        // Each record excuses one contact. Were it kept, a real entry by the same pair later in
        // the step would be swallowed as well.
        continuing.erase(continuing.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
    world_.entries_.push_back(Entry(a, b));
  }

 private:
  PhysicsWorld& world_;
};

// Box2D's gravity is zero because its plane is the ground. The static body must exist before any
// collider or freeze joint is made, since both attach to it.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<ContactListener>(*this)) {
  world_->SetContactListener(listener_.get());
  b2BodyDef def;
  static_.body = world_->CreateBody(&def);
  phaseHandler_ =
      engine_.AddPhaseHandler(Phase::FixedStep, [this] { Simulate(engine_.fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemovePhaseHandler(phaseHandler_);
  // Scene objects are gone before systems are; anything still attached must not keep pointers
  // into the world.
  auto detach = [](Collider* c) {
    c->fixture_ = nullptr;
    c->body_ = nullptr;
    c->world_ = nullptr;
  };
  // The transforms hold a pointer to staticMoves_, a member of this object, so it has to be taken
  // back before the object goes.
  for (Watch& w : watch_) {
    detach(w.collider);
    w.transform->SetPoseChangeCounter(nullptr);
  }
  for (auto& b : movers_) {
    for (Collider* c : b->colliders) detach(c);
    b->rigidbody->body_ = nullptr;
    b->rigidbody->world_ = nullptr;
  }
  // Members are destroyed in reverse order of declaration, which would free listener_ while the
  // world still points to it. Dropping the world here puts that right.
  world_.reset();
}

// Static colliders are counted through watch_, the others through their body's list; a collider is
// in one or the other.
size_t PhysicsWorld::fixtureCount() const {
  size_t n = watch_.size();
  for (auto& b : movers_) n += b->colliders.size();
  return n;
}

// ---------------------------------------------------------------- bodies

PhysicsWorld::Body* PhysicsWorld::NewBody(Rigidbody& rb) {
  // The Body lives on the heap so that its address stays the same when movers_ grows or is
  // reordered; Rigidbodies and colliders keep raw pointers to it.
  auto owned = std::make_unique<Body>();
  Body* b = owned.get();
  Transform& t = rb.transform();
  b->transform = &t;
  b->rigidbody = &rb;

  b2BodyDef def;
  def.type = BodyType(&rb);
  Vector3 p = t.position();
  float angle = ToBox2DAngle(t.rotation());
  if (Finite(p) && std::isfinite(angle)) {
    def.position.Set(p.x, p.z);
    def.angle = angle;
  } else {
    Log::Error("physics: \"{}\" has a pose that is not a number; its body starts at the origin",
               t.gameObject().name);
  }
  def.linearVelocity.Set(rb.velocity_.x, rb.velocity_.z);
  // Negated for the same reason as the angle: an engine yaw rate of +2 is -2 in Box2D.
  def.angularVelocity = -rb.angularVelocity_.y;
  def.linearDamping = rb.drag_;
  def.angularDamping = rb.angularDrag_;
  def.fixedRotation = (rb.constraints_ & kFreezeYaw) != 0;
  b->body = world_->CreateBody(&def);
  // Records the pose the body really got, which is the origin when the transform's was not finite.
  // WriteBack compares against these values to see whether the body moved.
  b->x = def.position.x;
  b->y = def.position.y;
  b->angle = def.angle;
  // Recorded even after a bad pose, so SyncPoses does not try again until the transform changes.
  b->version = t.version();

  b->index = movers_.size();
  // The Body is in movers_ before mass and freeze are applied; both work on the b2Body, which
  // exists by now. ApplyFreeze also notes the position that frozen axes hold.
  movers_.push_back(std::move(owned));
  ApplyMass(*b);
  ApplyFreeze(*b);
  return b;
}

// Removes in constant time by moving the last entry into the gap, so the order of movers_ is not
// stable and index must be corrected for the one that moved. With three bodies, deleting index 0
// puts the former index 2 there. This also frees b, so callers must have dropped their pointers to
// it.
void PhysicsWorld::DeleteBody(Body* b) {
  world_->DestroyBody(b->body);  // its fixtures and joints go with it
  size_t i = b->index;
  if (i + 1 != movers_.size()) {
    movers_[i] = std::move(movers_.back());
    movers_[i]->index = i;
  }
  movers_.pop_back();
}

// Walks from the collider's own object up through its parents. Only a Rigidbody that has a body
// counts, so one not yet added or already removed is passed over and an outer one can be found
// instead.
Rigidbody* PhysicsWorld::NearestRigidbody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->body_) return rb;
  return nullptr;
}

PhysicsWorld::Body* PhysicsWorld::FindOwner(Collider& c) {
  Rigidbody* rb = NearestRigidbody(c);
  return rb ? rb->body_ : &static_;
}

void PhysicsWorld::ApplyMass(Body& b) {
  if (b.body->GetType() != b2_dynamicBody) return;
  // Box2D spreads mass by the solid shapes' areas (density 1); scale that to the set mass.
  b.body->ResetMassData();
  // Box2D gives and takes the inertia about the body's origin, not about its centre of mass.
  // Example: a 2 by 1 box has area 2 and so mass 2; for a set mass of 10 the ratio is 5, and the
  // inertia is multiplied by 5 to match.
  b2MassData md;
  b.body->GetMassData(&md);
  const float mass = b.rigidbody->mass_;
  const float ratio = md.mass > 0 ? mass / md.mass : 1;
  md.mass = mass;
  md.I *= ratio;
  // A body with no solid shape still turns under a torque, like a small disc.
  if (md.I <= 0) md.I = 0.125f * mass + mass * b2Dot(md.center, md.center);
  // SetMassData subtracts mass times squared centre offset again, which is why the fallback above
  // adds that term. What is left is 0.125 * mass, the inertia of a disc of radius 0.5.
  b.body->SetMassData(&md);
}

void PhysicsWorld::ApplyFreeze(Body& b) {
  // The old joint is anchored at the old place, so it goes first. Calling this again is therefore
  // how a body's frozen axes are moved to its current position.
  if (b.freezeJoint) {
    world_->DestroyJoint(b.freezeJoint);
    b.freezeJoint = nullptr;
  }
  if (b.body->GetType() != b2_dynamicBody) return;
  const int mask = b.rigidbody->constraints_;
  const bool fx = (mask & kFreezeX) != 0, fz = (mask & kFreezeZ) != 0;
  const b2Vec2 p = b.body->GetPosition();
  b.heldX = p.x;
  b.heldY = p.y;
  // A joint to the ground makes the held axes immovable to other bodies in the solver; the
  // write-back then removes what drift the solver leaves.
  if (fx && fz) {
    b2RevoluteJointDef def;
    def.Initialize(static_.body, b.body, p);
    b.freezeJoint = world_->CreateJoint(&def);
  } else if (fx || fz) {
    b2WheelJointDef def;  // a point on a line, free to turn, no spring
    // The axis given is the direction that stays free: with x frozen the body may slide along
    // Box2D's y, which is engine z.
    def.Initialize(static_.body, b.body, p, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
    b.freezeJoint = world_->CreateJoint(&def);
  }
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
  if (rb.body_) return;
  rb.world_ = this;
  Body* b = NewBody(rb);
  // Must be set before the loop below, since NearestRigidbody ignores a Rigidbody without a body
  // and would not name this one. Colliders nearer to another Rigidbody stay with that one.
  rb.body_ = b;
  // Colliders below that were static geometry, or part of an outer body, are part of this one.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->body_ && c->body_ != b && NearestRigidbody(*c) == &rb) {
      DestroyFixture(*c);
      CreateFixture(*b, *c);
    }
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb, bool rehome) {
  Body* b = rb.body_;
  if (!b) return;
  // ApplyMoves and Simulate follow body_ for each entry of these lists without a check, so a
  // Rigidbody must not stay in them without a body.
  std::erase(pendingMoves_, &rb);
  std::erase(restoreVelocity_, &rb);
  std::vector<Collider*> colliders;
  // The list is taken out first because DeleteBody frees b, and the colliders are needed
  // afterwards. Their fixtures are destroyed along with the body, so only the pointers have to be
  // cleared.
  colliders.swap(b->colliders);
  for (Collider* c : colliders) {
    c->fixture_ = nullptr;
    c->body_ = nullptr;
  }
  // Cleared before the colliders are placed again, so that FindOwner skips this Rigidbody and
  // finds an outer one or static_.
  rb.body_ = nullptr;
  DeleteBody(b);
  if (!rehome) return;
  // What stays in the world becomes static geometry or part of an outer body.
  for (Collider* c : colliders)
    if (c->isActiveAndEnabled() && !c->isDestroyPending()) CreateFixture(*FindOwner(*c), *c);
}

void PhysicsWorld::ApplyRigidbody(Rigidbody& rb) {
  Body* b = rb.body_;
  if (!b) return;
  b2Body* body = b->body;
  const b2BodyType type = BodyType(&rb);
  // The type comes first, as ApplyMass and ApplyFreeze act on dynamic bodies only. Mass follows
  // the type and the fixed rotation because Box2D recomputes its own mass data when either
  // changes.
  if (body->GetType() != type) body->SetType(type);
  body->SetLinearDamping(rb.drag_);
  body->SetAngularDamping(rb.angularDrag_);
  body->SetFixedRotation((rb.constraints_ & kFreezeYaw) != 0);
  ApplyMass(*b);
  ApplyFreeze(*b);
  if (rb.constraints_ & (kFreezeX | kFreezeZ)) {
    b2Vec2 v = body->GetLinearVelocity();
    if (rb.constraints_ & kFreezeX) v.x = 0;
    if (rb.constraints_ & kFreezeZ) v.y = 0;
    body->SetLinearVelocity(v);
  }
  body->SetAwake(true);
}

// ---------------------------------------------------------------- fixtures

PhysicsWorld::BuiltShape PhysicsWorld::ShapeIn(const Body& b, const Collider& c) const {
  const Transform& t = c.transform();
  Collider::Shape shape = c.LocalShape();
  BuiltShape out;
  out.circle = shape.circle;

  // The centre is brought to world space by the transform, then turned back into the body's frame.
  // Example: with the body at (10, 5) and yaw 0, a collider centre at (12, 5) becomes (2, 0). On
  // static_ world space is already the body's frame.
  Vector3 center = t.TransformPoint(c.center_);
  const float angle = ToBox2DAngle(t.rotation());
  if (b.transform) {
    const Transform& bt = *b.transform;
    Vector3 origin = bt.position();
    const float bodyAngle = ToBox2DAngle(bt.rotation());
    b2Vec2 local = b2MulT(b2Rot(bodyAngle), b2Vec2(center.x - origin.x, center.z - origin.z));
    out.x = local.x;
    out.y = local.y;
    out.angle = &t == &bt ? 0 : angle - bodyAngle;
  } else {
    out.x = center.x;
    out.y = center.z;
    out.angle = angle;
  }

  Vector3 s = t.lossyScale();
  const float sx = std::fabs(s.x), sz = std::fabs(s.z);
  out.halfX = std::max(kMinHalfExtent, shape.halfX * sx);
  out.halfY = std::max(kMinHalfExtent, shape.halfZ * sz);
  // A circle cannot be stretched, so the larger of the two scales wins: radius 0.5 under a scale
  // of 2 by 3 gives 1.5.
  out.radius = std::max(kMinHalfExtent, shape.radius * std::max(sx, sz));
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.angle) ||
      !std::isfinite(out.halfX) || !std::isfinite(out.halfY) || !std::isfinite(out.radius)) {
    Log::Error(
        "physics: the collider on \"{}\" has a pose or scale that is not a number; "
        "it keeps its last shape",
        t.gameObject().name);
    return c.fixture_ ? c.built_ : BuiltShape{shape.circle, 0, 0, 0, 0.5f, 0.5f, 0.5f};
  }
  return out;
}

// Builds from built_ alone, so the caller must have stored the shape there first. Box2D copies the
// shape, which is why locals will do.
b2Fixture* PhysicsWorld::MakeFixture(Body& b, Collider& c) {
  const BuiltShape& s = c.built_;
  b2PolygonShape poly;
  b2CircleShape circle;
  if (s.circle) {
    circle.m_p.Set(s.x, s.y);
    circle.m_radius = s.radius;
  } else {
    poly.SetAsBox(s.halfX, s.halfY, b2Vec2(s.x, s.y), s.angle);
  }
  b2FixtureDef def;
  def.shape = s.circle ? static_cast<b2Shape*>(&circle) : static_cast<b2Shape*>(&poly);
  def.isSensor = c.isTrigger_;
  // Triggers carry no mass.
  def.density = c.isTrigger_ ? 0.0f : 1.0f;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  return b.body->CreateFixture(&def);
}

void PhysicsWorld::CreateFixture(Body& b, Collider& c) {
  c.world_ = this;
  c.built_ = ShapeIn(b, c);
  c.fixture_ = MakeFixture(b, c);
  c.body_ = &b;
  // Each stay in the world gets its own number, so trigger entries recorded for an earlier fixture
  // of this collider no longer count as live.
  c.serial_ = ++nextSerial_;
  c.seenVersion_ = c.transform().version();
  if (&b == &static_) {
    c.watchIndex_ = watch_.size();
    watch_.push_back({&c.transform(), c.seenVersion_, &c});
    c.transform().SetPoseChangeCounter(&staticMoves_);
    WakeAround(c);
  } else {
    b.colliders.push_back(&c);
    ApplyMass(b);
    b.body->SetAwake(true);
  }
}

// Safe to call twice, as a collider without a body is left alone. Fixture and body pointers are
// cleared before HasStaticCollider runs, so this collider does not count itself.
void PhysicsWorld::DestroyFixture(Collider& c) {
  Body* b = c.body_;
  if (!b) return;
  b->body->DestroyFixture(c.fixture_);
  c.fixture_ = nullptr;
  c.body_ = nullptr;
  if (b == &static_) {
    const size_t i = c.watchIndex_;
    if (i + 1 != watch_.size()) {
      // The last watch fills the gap, and its collider must learn the new index, because
      // RefreshShape and later removals reach the watch through it.
      watch_[i] = watch_.back();
      watch_[i].collider->watchIndex_ = i;
    }
    watch_.pop_back();
    // The counter belongs to the transform, which several colliders on one object may share. It is
    // taken away only with the last static one, or the others would stop being noticed when they
    // move.
    if (!HasStaticCollider(c.gameObject())) c.transform().SetPoseChangeCounter(nullptr);
  } else {
    std::erase(b->colliders, &c);
    ApplyMass(*b);
    b->body->SetAwake(true);
  }
}

void PhysicsWorld::RebuildStatic(Collider& c) {
  // A fixture of the shared static body cannot be moved in the broad phase on its own, so it
  // is made afresh. What touches it now is still inside; its new contact is no entry.
  for (b2ContactEdge* edge = static_.body->GetContactList(); edge; edge = edge->next) {
    b2Contact* contact = edge->contact;
    // A contact exists as soon as two bounds overlap; only a touching pair was already inside.
    if (!contact->IsTouching()) continue;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (fa != c.fixture_ && fb != c.fixture_) continue;
    Collider* other = ColliderOf(fa == c.fixture_ ? fb : fa);
    continuing_.push_back({&c, c.serial_, other, other->serial_});
  }
  static_.body->DestroyFixture(c.fixture_);
  // The serial, watch entry and body pointer stay as they were, since to the rest of the code this
  // is still the same fixture. Entries already queued for it remain valid.
  c.fixture_ = MakeFixture(static_, c);
  WakeAround(c);
}

bool PhysicsWorld::HasStaticCollider(const GameObject& obj) const {
  for (auto& comp : obj.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->body_ == &static_) return true;
  return false;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.body_) return;
  CreateFixture(*FindOwner(c), c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  DestroyFixture(c);
}

// Unlike RebuildStatic this gives a new serial and leaves no continuing record, so after a trigger
// switch whatever already overlaps is reported as a fresh entry. The owner is looked up again too,
// which is how SyncPoses moves a reparented collider.
void PhysicsWorld::ReplaceCollider(Collider& c) {
  if (!c.body_) return;
  DestroyFixture(c);
  CreateFixture(*FindOwner(c), c);
}

void PhysicsWorld::RefreshShape(Collider& c) {
  Body* b = c.body_;
  if (!b) return;
  // Noted before the early return below, or a collider whose transform changed without altering
  // its shape in the body would be worked out again on every sync.
  c.seenVersion_ = c.transform().version();
  if (b == &static_) watch_[c.watchIndex_].seen = c.seenVersion_;
  BuiltShape s = ShapeIn(*b, c);
  if (s == c.built_) return;
  c.built_ = s;
  if (b == &static_) {
    RebuildStatic(c);
    return;
  }
  // Changed in place, so that touching contacts (and trigger overlaps) carry on.
  b2Shape* shape = c.fixture_->GetShape();
  if (s.circle) {
    auto* circle = static_cast<b2CircleShape*>(shape);
    circle->m_p.Set(s.x, s.y);
    circle->m_radius = s.radius;
  } else {
    static_cast<b2PolygonShape*>(shape)->SetAsBox(s.halfX, s.halfY, b2Vec2(s.x, s.y), s.angle);
  }
  // Setting the pose it already has refreshes the fixtures' bounds in the broad phase.
  b->body->SetTransform(b->body->GetPosition(), b->body->GetAngle());
  ApplyMass(*b);
  b->body->SetAwake(true);
}

void PhysicsWorld::WakeAround(const Collider& c) {
  // Box2D does not wake a sleeping body for a sensor; a trigger that appears on one must.
  WakeQuery query;
  world_->QueryAABB(&query, c.fixture_->GetAABB(0));
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::Teleport(Body& b) {
  Transform& t = *b.transform;
  // Taken before the pose is checked, so a bad pose is logged once per change and not on every
  // step.
  b.version = t.version();
  Vector3 p = t.position();
  float angle = ToBox2DAngle(t.rotation());
  if (!Finite(p) || !std::isfinite(angle)) {
    Log::Error("physics: \"{}\" was moved to a pose that is not a number; its body stays",
               t.gameObject().name);
    return;
  }
  b.body->SetTransform(b2Vec2(p.x, p.z), angle);
  b.x = p.x;
  b.y = p.z;
  b.angle = angle;
  b.body->SetAwake(true);
  // The freeze joint still holds the old position and would drag the body back.
  ApplyFreeze(b);
}

void PhysicsWorld::SyncPoses() {
  rehome_.clear();
  for (auto& owned : movers_) {
    Body& b = *owned;
    // The body is moved before its colliders are looked at, so shapes that are rebuilt get fresh
    // bounds at the new pose.
    if (b.transform->version() != b.version) Teleport(b);
    for (Collider* c : b.colliders) {
      if (c->transform().version() == c->seenVersion_) continue;
      // Reparented away from this body's Rigidbody (or under another one).
      if (NearestRigidbody(*c) != b.rigidbody) {
        rehome_.push_back(c);
      } else {
        RefreshShape(*c);
      }
    }
  }
  // Static geometry is looked at only in a step after one of its transforms moved.
  if (staticMoves_ != staticMovesSeen_) {
    staticMovesSeen_ = staticMoves_;
    for (size_t i = 0; i < watch_.size(); ++i) {
      if (watch_[i].transform->version() == watch_[i].seen) continue;
      Collider& c = *watch_[i].collider;
      if (NearestRigidbody(c)) {
        rehome_.push_back(&c);
        watch_[i].seen = watch_[i].transform->version();
      } else {
        RefreshShape(c);
      }
    }
  }
  // Moving fixtures between bodies changes the lists walked above, so after the walk.
  for (Collider* c : rehome_) ReplaceCollider(*c);
}

void PhysicsWorld::ApplyMoves(double dt) {
  // Turns a distance into the velocity that covers it in one step: with dt 0.02, inv is 50, and a
  // move of 0.1 needs a speed of 5.
  const float inv = dt > 0 ? static_cast<float>(1.0 / dt) : 0.0f;
  for (Rigidbody* rb : pendingMoves_) {
    Body& b = *rb->body_;
    b2Body* body = b.body;
    const b2Vec2 p = body->GetPosition();
    const float a = body->GetAngle();
    const b2Vec2 target = rb->hasMove_ ? b2Vec2(rb->moveTarget_.x, rb->moveTarget_.z) : p;
    float turn = 0;
    // Takes the short way round. From -3.1 to 3.1 the plain difference is 6.2, but the remainder
    // is about -0.083, a small turn across the half circle.
    if (rb->hasTurn_) turn = std::remainder(rb->turnTarget_ - a, 2 * b2_pi);
    if (body->GetType() == b2_kinematicBody) {
      // Travels there within the step, so that what is in the way is pushed.
      const b2Vec2 v = body->GetLinearVelocity();
      rb->savedVx_ = v.x;
      rb->savedVy_ = v.y;
      rb->savedW_ = body->GetAngularVelocity();
      if (rb->hasMove_) body->SetLinearVelocity(inv * (target - p));
      if (rb->hasTurn_) body->SetAngularVelocity(inv * turn);
      // Simulate puts the saved velocity back right after the step; otherwise the body would go on
      // travelling at the speed of this one move.
      restoreVelocity_.push_back(rb);
    } else {
      body->SetTransform(target, a + turn);
      body->SetAwake(true);
      // The held position must become the new one, or WriteBack would return the frozen axes to
      // where they were.
      ApplyFreeze(b);
    }
    rb->hasMove_ = rb->hasTurn_ = false;
  }
  pendingMoves_.clear();
}

void PhysicsWorld::WriteBack() {
  for (auto& owned : movers_) {
    Body& b = *owned;
    b2Body* body = b.body;
    if (!body->IsAwake()) continue;
    const int mask = b.rigidbody->constraints_;
    // The held values are set by ApplyFreeze for dynamic bodies only, so a kinematic body must not
    // be pulled to them.
    if ((mask & (kFreezeX | kFreezeZ)) && body->GetType() == b2_dynamicBody) {
      const bool fx = (mask & kFreezeX) != 0, fz = (mask & kFreezeZ) != 0;
      b2Vec2 v = body->GetLinearVelocity();
      if (fx) v.x = 0;
      if (fz) v.y = 0;
      body->SetLinearVelocity(v);
      const b2Vec2 p = body->GetPosition();
      const b2Vec2 held(fx ? b.heldX : p.x, fz ? b.heldY : p.y);
      if (held.x != p.x || held.y != p.y) body->SetTransform(held, body->GetAngle());
    }
    const b2Vec2 p = body->GetPosition();
    const float a = body->GetAngle();
    // Exact comparison is meant here: a body that did not move leaves its transform, and so its
    // version, untouched.
    if (p.x == b.x && p.y == b.y && a == b.angle) continue;
    Transform& t = *b.transform;
    if (p.x != b.x || p.y != b.y) t.SetPosition({p.x, t.position().y, p.y});
    if (a != b.angle) t.SetRotation(WithYaw(t.rotation(), a));
    b.x = p.x;
    b.y = p.y;
    b.angle = a;
    // The write above changed the version itself. Without recording it, here and for the colliders
    // below, SyncPoses would take the result of the step for a change by game code and teleport
    // the body.
    b.version = t.version();
    for (Collider* c : b.colliders) c->seenVersion_ = c->transform().version();
  }
}

// Read from where the rotation points the forward axis (or the right axis when forward is
// straight up or down).
float PhysicsWorld::YawDegrees(Quaternion q) {
  Vector3 f = q * Vector3::forward();
  // Forward at (1, 0, 0) gives atan2(1, 0), which is 90 degrees. When its flat part is shorter
  // than about 0.0001 the direction is mostly rounding noise, so right is used instead.
  if (f.x * f.x + f.z * f.z > 1e-8f) return std::atan2(f.x, f.z) * kRad2Deg;
  Vector3 r = q * Vector3::right();
  return std::atan2(-r.z, r.x) * kRad2Deg;
}

Quaternion PhysicsWorld::WithYaw(Quaternion q, float box2dAngle) {
  // Turns by the difference only, which is how tilt survives. Example: a Box2D angle of -pi/2
  // stands for yaw 90; if q has yaw 30, it is turned 60 degrees about the world's up axis.
  float delta = -box2dAngle * kRad2Deg - YawDegrees(q);
  return Quaternion::AngleAxis(delta, Vector3::up()) * q;
}

uint64_t PhysicsWorld::Serial(const Collider* c) {
  return c->serial_;
}

PhysicsWorld::TriggerEntry PhysicsWorld::Entry(Collider* a, Collider* b) {
  return {a, a->serial_, b, b->serial_};
}

// True only while the collider exists, has a fixture, and is in the same stay in the world as when
// the entry was recorded.
bool PhysicsWorld::Live(const Ref<Collider>& c, uint64_t serial) {
  const Collider* p = c.get();
  return p && p->fixture_ && p->serial_ == serial;
}

// Everything is re-read through references between calls: a handler may take either collider
// out of the world, or unload the whole scene.
void PhysicsWorld::Deliver(const Ref<Collider>& self, uint64_t selfSerial,
                           const Ref<Collider>& other, uint64_t otherSerial) {
  // The collider's object hears of it, and so does its Rigidbody's object when that is a parent.
  Ref<GameObject> targets[2] = {&self->gameObject(), nullptr};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0].get())
    targets[1] = &rb->gameObject();
  for (const Ref<GameObject>& target : targets) {
    GameObject* obj = target.get();
    if (!obj) continue;
    // A handler may add or remove components; walk a snapshot.
    std::vector<Ref<Behaviour>> handles;
    for (auto& comp : obj->components())
      if (auto* beh = dynamic_cast<Behaviour*>(comp.get())) handles.push_back(beh);
    for (const Ref<Behaviour>& h : handles) {
      // Checked before each call, not once, because the previous handler may have removed either
      // side. Returning also skips the parent's behaviours.
      if (!Live(self, selfSerial) || !Live(other, otherSerial)) return;
      Behaviour* beh = h.get();
      if (!beh || beh->isDestroyPending()) continue;
      // A handler that throws is logged and the rest still run, so one faulty behaviour cannot cut
      // short the others or leave the step by an exception.
      try {
        beh->OnTriggerEnter(*other);
      } catch (const std::exception& e) {
        Log::Error("{}.OnTriggerEnter on \"{}\" failed: {}", beh->TypeName(),
                   beh->gameObject().name, e.what());
      } catch (...) {
        Log::Error("{}.OnTriggerEnter on \"{}\" failed", beh->TypeName(), beh->gameObject().name);
      }
    }
  }
}

void PhysicsWorld::Dispatch() {
  if (entries_.empty()) return;
  std::vector<TriggerEntry> entries;
  // Swapped into a local so that the list being walked cannot change under the loop, whatever a
  // handler does to entries_.
  entries.swap(entries_);
  for (TriggerEntry& e : entries) {
    if (!Live(e.a, e.serialA) || !Live(e.b, e.serialB)) continue;
    // The trigger hears first, then what entered it.
    if (!e.a->isTrigger()) {
      std::swap(e.a, e.b);
      std::swap(e.serialA, e.serialB);
    }
    Deliver(e.a, e.serialA, e.b, e.serialB);
    // Checked again because the first delivery may have taken either collider out. When both are
    // triggers, the one Box2D listed first hears first.
    if (Live(e.a, e.serialA) && Live(e.b, e.serialB)) Deliver(e.b, e.serialB, e.a, e.serialA);
  }
}

// Listed once however often a step's target is set; ApplyMoves reads the target from the
// Rigidbody, so the latest one counts.
void PhysicsWorld::AddMove(Rigidbody& rb) {
  if (std::find(pendingMoves_.begin(), pendingMoves_.end(), &rb) == pendingMoves_.end())
    pendingMoves_.push_back(&rb);
}

void PhysicsWorld::Simulate(double dt) {
  // A locked world is in the middle of its own step and cannot be changed. The test written as
  // !(dt > 0) also turns away NaN.
  if (world_->IsLocked() || !(dt > 0)) return;
  SyncPoses();
  ApplyMoves(dt);
  entries_.clear();
  world_->Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
  // Records not used up by this step are dropped, or they could hide a real entry in a later one.
  continuing_.clear();
  // Done before Dispatch, so that handlers see the body's own velocity and not the one lent to the
  // move.
  for (Rigidbody* rb : restoreVelocity_) {
    b2Body* body = rb->body_->body;
    body->SetLinearVelocity(b2Vec2(rb->savedVx_, rb->savedVy_));
    body->SetAngularVelocity(rb->savedW_);
  }
  restoreVelocity_.clear();
  WriteBack();
  Dispatch();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                           bool hitTriggers) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Log::Warning("Physics.Raycast: origin, direction or distance is not a number");
    return false;
  }
  const float len = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  // A direction that is nearly straight up or down has no usable course on the ground, so it hits
  // nothing. On a miss *hit is left untouched.
  if (len < 1e-6f || !(maxDistance > 0)) return false;
  const float dist = std::min(maxDistance, kMaxRayLength);
  // Game code may have moved things since the last step.
  SyncPoses();
  const b2Vec2 from(origin.x, origin.z);
  // Dividing by len makes the direction's length irrelevant: a flat direction of (3, 4) with
  // distance 10 ends at from + (6, 8). A hit at fraction 0.25 is then 2.5 away.
  const b2Vec2 to = from + (dist / len) * b2Vec2(direction.x, direction.z);
  ClosestRay ray(hitTriggers);
  world_->RayCast(&ray, from, to);
  if (!ray.fixture) return false;
  if (hit) {
    hit->point = {ray.point.x, origin.y, ray.point.y};
    hit->normal = {ray.normal.x, 0, ray.normal.y};
    hit->distance = ray.fraction * dist;
    hit->collider = ColliderOf(ray.fixture);
  }
  return true;
}

namespace {

// A collider hides what is behind it when it is a box whose top stands above the sight line.
bool HidesAt(const Collider* collider, float sightHeight) {
  const auto* box = dynamic_cast<const BoxCollider*>(collider);
  if (!box) return false;
  const Vector3 top =
      box->transform().TransformPoint(box->center() + Vector3{0, box->size().y * 0.5f, 0});
  return top.y > sightHeight;
}

}  // namespace

float PhysicsWorld::SightDistance(Vector3 from, Vector3 to) {
  Vector3 flat = to - from;
  flat.y = 0;
  const float length = flat.Length();
  if (!(length > 1e-4f) || !Finite(from) || !Finite(to)) return length;
  const Vector3 dir = flat / length;
  // Walk the ray past what the line passes over; a ray that starts inside a shape skips it.
  float travelled = 0;
  // Each round either ends or steps past one shape. The limit bounds the work; after 16 shapes
  // that do not hide the target, the line counts as clear.
  for (int i = 0; i < 16 && travelled < length; ++i) {
    RaycastHit hit;
    if (!Raycast(from + dir * travelled, dir, length - travelled, &hit, false)) break;
    const float at = travelled + hit.distance;
    // The line's height is taken where it meets the shape. From height 1.5 to 3.5 over a length of
    // 8, it is at 2.0 after 2 units, so a box topping out at 1.8 is passed over.
    if (HidesAt(hit.collider, Lerp(from.y, to.y, at / length))) return at;
    // Starts the next ray just behind the face, inside the shape, where Box2D no longer reports
    // it; from the face itself the same hit could come back.
    travelled = at + 0.01f;
  }
  return length;
}

float PhysicsWorld::ClearShare(Vector3 lookPoint, Vector3 wanted, const SightPull& pull) {
  Vector3 flat = wanted - lookPoint;
  flat.y = 0;
  const float length = flat.Length();
  if (!(length > 1e-4f)) return 1;
  const float clear = SightDistance(lookPoint, wanted);
  if (clear >= length) return 1;
  // With length 5, clear 3, margin 0.3 and minDistance 0.8 the camera stands at 2.7, a share of
  // 0.54. The lower bound is capped at length because std::clamp needs its bounds in order.
  return std::clamp(clear - pull.margin, std::min(pull.minDistance, length), length) / length;
}

Vector3 PhysicsWorld::AtShare(Vector3 lookPoint, Vector3 wanted, float share,
                              const SightPull& pull) {
  if (share >= 1) return wanted;
  Vector3 placed = Vector3::Lerp(lookPoint, wanted, share);
  // Height does not follow the line down to the target but starts from the wanted height: at share
  // 0.54 and rise 1.6 the camera is about 0.74 above it.
  placed.y = wanted.y + (1 - share) * pull.rise;
  return placed;
}

Vector3 PhysicsWorld::PullInFront(Vector3 lookPoint, Vector3 wanted, const SightPull& pull) {
  return AtShare(lookPoint, wanted, ClearShare(lookPoint, wanted, pull), pull);
}

}  // namespace engine
