/*
 * Runs a real engine in steps of 1/60 second and checks what its physics world then reports:
 * trigger entries, contacts, constraints, forces, raycasts and sight lines. A test builds objects
 * through the fixture's helpers, sets velocities or transforms, calls Frames, then reads positions
 * and the colliders recorded by the probes. Entries are found during a step, so the expected
 * counts and positions depend on how many frames are run. Parameterized suites keep their inputs
 * and expected results in tables.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/physics/Rigidbody.h"
#include "tests/support/LogLines.h"

namespace engine::physics_test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Sixty frames make one second, so a body at 4 units per second covers 4 units in Frames(60). The
// distances and frame counts below are worked out from this step.
constexpr double kFrame = 1.0 / 60.0;

// Remembers every trigger entry it hears of.
class TriggerProbe : public Behaviour {
  KC_TYPE(TriggerProbe)
  void OnTriggerEnter(Collider& other) override { entered.push_back(&other); }
  int count() const { return static_cast<int>(entered.size()); }
  // Repeated entries by one collider are all kept, so count() can tell a second visit from a
  // first.
  std::vector<Ref<Collider>> entered;
};

// Throws out of a trigger handler, so that a test can check that the error is logged and the other
// handlers are still reached.
class ThrowingProbe : public Behaviour {
  KC_TYPE(ThrowingProbe)
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("order lost"); }
};

// Runs a callback from OnTriggerEnter, for handlers that change the world mid-dispatch.
class TriggerAction : public Behaviour {
  KC_TYPE(TriggerAction)
  void OnTriggerEnter(Collider& other) override {
    // Calling an empty std::function throws std::bad_function_call, so a TriggerAction whose
    // action is not set has to do nothing.
    if (action) action(other);
  }
  std::function<void(Collider&)> action;
};

using LogCapture = kctest::LogLines;

enum class ShapeKind { Box, Circle };

// GoogleTest builds a new fixture for each test, so a test starts with its own Engine and none of
// another test's objects. The helpers return raw pointers to objects living in e; they must not be
// used after the object is destroyed.
class PhysicsTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Step(kFrame);
  }
  PhysicsWorld& world() { return e.System<PhysicsWorld>(); }

  // size is the full width. For a circle it is halved into a radius, so size 1 gives radius 0.5
  // and the same reach along x as a box of size 1. Boxes are 1 high whatever the size.
  static Collider* AddShape(GameObject* obj, ShapeKind kind, float size) {
    if (kind == ShapeKind::Circle) {
      auto* c = obj->AddComponent<CircleCollider>();
      c->SetRadius(size / 2);
      return c;
    }
    auto* b = obj->AddComponent<BoxCollider>();
    b->SetSize({size, 1, size});
    return b;
  }
  // With the default size the box reaches 1 unit to either side of its centre along x, so a Player
  // of size 1 coming along x touches it once the centres are 1.5 apart.
  GameObject* Trigger(Vector3 at, ShapeKind kind = ShapeKind::Box, float size = 2) {
    GameObject* t = e.CreateGameObject("Checkpoint");
    t->transform().SetPosition(at);
    AddShape(t, kind, size)->SetIsTrigger(true);
    t->AddComponent<TriggerProbe>();
    return t;
  }
  // There is no Rigidbody, so the collider is static geometry. size is the full extent: a wall at
  // x = 10 with size.x 0.2 has its near face at 9.9.
  GameObject* Wall(Vector3 at, Vector3 size) {
    GameObject* w = e.CreateGameObject("Wall");
    w->transform().SetPosition(at);
    w->AddComponent<BoxCollider>()->SetSize(size);
    return w;
  }
  // A dynamic body tagged "Player" with no damping, so that a set velocity holds.
  GameObject* Player(Vector3 at, ShapeKind kind = ShapeKind::Circle, float size = 1) {
    GameObject* p = e.CreateGameObject("Player");
    p->tag = "Player";
    p->transform().SetPosition(at);
    auto* rb = p->AddComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    AddShape(p, kind, size);
    p->AddComponent<TriggerProbe>();
    return p;
  }
  // Dereferences without a check, so obj must carry a TriggerProbe, as objects from Trigger and
  // Player do. One from Wall has none until a test adds it.
  static TriggerProbe& Probe(GameObject* obj) { return *obj->GetComponent<TriggerProbe>(); }
  static Rigidbody& Body(GameObject* obj) { return *obj->GetComponent<Rigidbody>(); }

  Engine e;
};

// ---------------------------------------------------------------- trigger entry

struct EntryCase {
  // Becomes the last part of the test name, so it must be unique within the table and use just
  // letters, digits and underscores.
  const char* name;
  ShapeKind player;
  ShapeKind trigger;
  float triggerYaw;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsTriggerEntry : public PhysicsTest, public ::testing::WithParamInterface<EntryCase> {};

// At 4 units per second the player moves from x = -4 to -2 in the first 30 frames, so its front is
// at -1.5. Of the triggers, the box turned by 45 degrees reaches out furthest, to -1.41, and is
// still untouched. The other 150 frames carry the player on to x = 8.
TEST_P(PhysicsTriggerEntry, ReportsOneEntryToBothSidesWithTheOtherCollider) {
  const EntryCase& c = GetParam();
  GameObject* trigger = Trigger({0, 0, 0}, c.trigger);
  trigger->transform().SetEulerAngles({0, c.triggerYaw, 0});
  GameObject* player = Player({-4, 0, 0}, c.player);
  Body(player).SetVelocity({4, 0, 0});

  Frames(30);  // still short of the trigger
  EXPECT_EQ(Probe(trigger).count(), 0);
  Frames(150);  // through it and out the far side

  // ASSERT rather than EXPECT, because the next line indexes the vector and an empty one would be
  // undefined behaviour.
  ASSERT_EQ(Probe(trigger).count(), 1);
  Collider* entered = Probe(trigger).entered[0].get();
  EXPECT_EQ(entered, player->GetComponent<Collider>());
  EXPECT_TRUE(entered->CompareTag("Player"));
  ASSERT_EQ(Probe(player).count(), 1);
  EXPECT_EQ(Probe(player).entered[0].get(), trigger->GetComponent<Collider>());
  EXPECT_GT(player->transform().position().x, 2.0f) << "a trigger does not block";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsTriggerEntry,
    ::testing::Values(EntryCase{"CircleIntoBox", ShapeKind::Circle, ShapeKind::Box, 0},
                      EntryCase{"BoxIntoBox", ShapeKind::Box, ShapeKind::Box, 0},
                      EntryCase{"BoxIntoCircle", ShapeKind::Box, ShapeKind::Circle, 0},
                      EntryCase{"CircleIntoTurnedBox", ShapeKind::Circle, ShapeKind::Box, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// Speed 4 for 60 frames is 4 units, so the player goes from -4 to the centre, later out to x = 4,
// then back to 0. With the trigger's edge at 1 and a radius of 0.5, x = 4 is well outside.
TEST_F(PhysicsTest, LeavingAndEnteringAgainCountsAgainButStayingDoesNot) {
  GameObject* trigger = Trigger({0, 0, 0});
  GameObject* player = Player({-4, 0, 0});
  Rigidbody& rb = Body(player);

  rb.SetVelocity({4, 0, 0});
  Frames(60);  // to the middle
  rb.SetVelocity({0, 0, 0});
  Frames(120);  // long enough to fall asleep inside
  // Secures the premise: if the body were still awake, the count below would say nothing about a
  // sleeper inside a trigger.
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(Probe(trigger).count(), 1);

  // The body is asleep here, so setting a velocity must also wake it. Otherwise it would stay
  // inside and the second entry below could not occur.
  rb.SetVelocity({4, 0, 0});
  Frames(60);  // out the far side
  EXPECT_EQ(Probe(trigger).count(), 1);
  rb.SetVelocity({-4, 0, 0});
  Frames(60);  // back in
  EXPECT_EQ(Probe(trigger).count(), 2);
  EXPECT_EQ(Probe(player).count(), 2);
}

// The trigger's edges are at -2 and 2, so both circles touch it when their centres reach -2.5 and
// 2.5, after about 10 frames. After 40 frames they stand at -1 and 1, still clear of each other.
TEST_F(PhysicsTest, TwoPlayersInOneStepAreTwoEntries) {
  GameObject* trigger = Trigger({0, 0, 0}, ShapeKind::Box, 4);
  GameObject* a = Player({-3, 0, 0});
  GameObject* b = Player({3, 0, 0});
  b->name = "Second";
  Body(a).SetVelocity({3, 0, 0});
  Body(b).SetVelocity({-3, 0, 0});
  Frames(40);
  ASSERT_EQ(Probe(trigger).count(), 2);
  std::vector<GameObject*> who = {&Probe(trigger).entered[0]->gameObject(),
                                  &Probe(trigger).entered[1]->gameObject()};
  // The order of two entries found in one step is left open.
  EXPECT_THAT(who, ::testing::UnorderedElementsAre(a, b));
}

// The van has no collider of its own. Contact with the bumper's box must therefore reach the probe
// on the collider's object and the one on its body's object, while the trigger records the
// bumper's box.
TEST_F(PhysicsTest, ColliderOnAChildIsPartOfTheParentsBodyAndBothObjectsHear) {
  GameObject* trigger = Trigger({6, 0, 0});
  GameObject* van = e.CreateGameObject("Van");
  van->tag = "Player";
  auto* rb = van->AddComponent<Rigidbody>();
  auto* vanProbe = van->AddComponent<TriggerProbe>();
  GameObject* bumper = e.CreateGameObject("Bumper", &van->transform());
  bumper->transform().SetLocalPosition({2, 0, 0});
  auto* bumperBox = bumper->AddComponent<BoxCollider>();
  auto* bumperProbe = bumper->AddComponent<TriggerProbe>();
  EXPECT_EQ(bumperBox->attachedRigidbody(), rb);

  // After 60 frames the van is at x = 2 and the bumper's front at 4.5, short of the trigger's edge
  // at 5. Thirty more frames bring the front to 5.5.
  rb->SetVelocity({2, 0, 0});
  Frames(60);
  // The bumper reaches the trigger at van x = 6 - 1 - 2 - 0.5 = 2.5; the van itself is not there.
  EXPECT_NEAR(bumper->transform().position().x, van->transform().position().x + 2, 1e-4f);
  EXPECT_EQ(Probe(trigger).count(), 0);
  Frames(30);
  ASSERT_EQ(Probe(trigger).count(), 1);
  EXPECT_EQ(Probe(trigger).entered[0].get(), bumperBox);
  EXPECT_EQ(vanProbe->count(), 1);
  EXPECT_EQ(bumperProbe->count(), 1);
}

TEST_F(PhysicsTest, RigidbodyAddedLaterTakesOverTheObjectsStaticColliders) {
  GameObject* crate = e.CreateGameObject("Crate");
  auto* box = crate->AddComponent<BoxCollider>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // The existing collider must pass to the new body at once: no step runs before the checks that
  // follow.
  auto* rb = crate->AddComponent<Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(world().rigidbodyCount(), 1u);
  rb->SetVelocity({0, 0, 3});
  Frames(60);
  EXPECT_NEAR(crate->transform().position().z, 3, 0.01f);

  // Taken away, the collider stays in the world as static geometry where the crate stopped.
  e.Destroy(rb);
  Frames(1);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_TRUE(box->hasFixture());
  Frames(30);
  // 3.05 is 61 frames at 3 / 60 = 0.05 each: the body still moves in the step that follows Destroy
  // and is gone after it. The 30 frames since then add nothing.
  EXPECT_NEAR(crate->transform().position().z, 3.05f, 0.01f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, &hit));
  // The box is 1 deep, so its near face lies half a unit before the centre: 3.05 - 0.5 = 2.55.
  EXPECT_NEAR(hit.point.z, 2.55f, 0.01f);
}

// ---------------------------------------------------------------- constraints

enum class Push { Force, Torque, KinematicPusher, DynamicPusher };
// Any: how a free crate slides or turns under an off-centre shove is the solver's business.
enum Expect { kHolds, kMoves, kAny };

struct FreezeCase {
  const char* name;
  // A sum of bits: 2 and 8 freeze the position along x and z, 14 the whole position, 112 the whole
  // rotation, and 126 = 14 + 112 everything.
  int mask;
  Push push;
  Expect x, z, yaw;
};
void PrintTo(const FreezeCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsFreeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Pushes a crate for 90 frames in one of four ways and judges each axis by itself. A pusher starts
// at x = -3 and touches the crate when its centre reaches -1, so even at a steady speed of 4 it
// arrives after 30 frames and the contact has 60 frames to act.
TEST_P(PhysicsFreeze, HoldsFrozenAxesAgainstAPushAndLetsTheOthersMove) {
  const FreezeCase& c = GetParam();
  GameObject* crate = Player({0, 0, 0}, ShapeKind::Box, 1);
  Rigidbody& rb = Body(crate);
  rb.SetConstraints(c.mask);
  EXPECT_EQ(rb.constraints(), c.mask);

  // Stays null for Force and Torque. The uses further down are guarded by Push::DynamicPusher, for
  // which it is set.
  Rigidbody* pusher = nullptr;
  if (c.push == Push::KinematicPusher || c.push == Push::DynamicPusher) {
    GameObject* p = e.CreateGameObject("Pusher");
    // Off centre along z, so that a free crate is also shoved sideways and turned.
    p->transform().SetPosition({-3, 0, 0.4f});
    p->AddComponent<BoxCollider>();
    pusher = p->AddComponent<Rigidbody>();
    pusher->SetIsKinematic(c.push == Push::KinematicPusher);
    pusher->SetMass(5);
    pusher->SetVelocity({4, 0, 0});
  }
  // Maxima over the whole run, not the final pose: a frozen axis that slips and is then pulled
  // back must still fail.
  float maxDx = 0, maxDz = 0, maxTurn = 0;
  for (int i = 0; i < 90; ++i) {
    // A force lasts for one step, so it has to be applied again before each frame.
    if (c.push == Push::Force) rb.AddForce({20, 0, 20});
    if (c.push == Push::Torque) rb.AddTorque({0, 5, 0});
    if (c.push == Push::DynamicPusher) pusher->AddForce({60, 0, 0});
    Frames(1);
    Vector3 p = crate->transform().position();
    maxDx = std::max(maxDx, std::fabs(p.x));
    maxDz = std::max(maxDz, std::fabs(p.z));
    float yaw = crate->transform().eulerAngles().y;
    // The yaw is read as an angle from 0 to 360, where a small turn to the left shows up just
    // below 360. Taking the shorter way round makes 359 count as 1 degree.
    maxTurn = std::max(maxTurn, std::min(yaw, 360 - yaw));
  }
  // The two limits leave a gap between them: along x a value of 0.05 satisfies neither kMoves
  // (above 0.1) nor kHolds (below 0.002). kAny passes unchecked.
  auto check = [](Expect expect, float value, float moved, float held, const char* what) {
    if (expect == kMoves) {
      EXPECT_GT(value, moved) << what;
    } else if (expect == kHolds) {
      EXPECT_LT(value, held) << what;
    }
  };
  check(c.x, maxDx, 0.1f, 2e-3f, "x");
  check(c.z, maxDz, 0.1f, 2e-3f, "z");
  check(c.yaw, maxTurn, 1.0f, 0.05f, "yaw (degrees)");
  // Both boxes are 1 wide, so they touch with the pusher at x = -1, and 0.1 is allowed for slop. A
  // kinematic pusher is left out because contacts do not stop it.
  if (c.push == Push::DynamicPusher && c.x == kHolds) {
    EXPECT_LT(pusher->position().x, -0.9f) << "a held crate stops a dynamic pusher like a wall";
  }
}

// The plain force cases expect no turn even with mask 0, since AddForce is given no point to act
// on. The pushers hit off centre, so yaw is kAny there unless rotation is frozen as well.
INSTANTIATE_TEST_SUITE_P(
    Masks, PhysicsFreeze,
    ::testing::Values(
        FreezeCase{"NoneForce", 0, Push::Force, kMoves, kMoves, kHolds},
        FreezeCase{"AllForce", 126, Push::Force, kHolds, kHolds, kHolds},
        FreezeCase{"PositionForce", 14, Push::Force, kHolds, kHolds, kHolds},
        FreezeCase{"XForce", 2, Push::Force, kHolds, kMoves, kHolds},
        FreezeCase{"ZForce", 8, Push::Force, kMoves, kHolds, kHolds},
        FreezeCase{"NoneTorque", 0, Push::Torque, kHolds, kHolds, kMoves},
        FreezeCase{"RotationTorque", 112, Push::Torque, kHolds, kHolds, kHolds},
        FreezeCase{"PositionTorque", 14, Push::Torque, kHolds, kHolds, kMoves},
        FreezeCase{"NoneKinematic", 0, Push::KinematicPusher, kMoves, kAny, kAny},
        FreezeCase{"AllKinematic", 126, Push::KinematicPusher, kHolds, kHolds, kHolds},
        FreezeCase{"PositionKinematic", 14, Push::KinematicPusher, kHolds, kHolds, kAny},
        FreezeCase{"XKinematic", 2, Push::KinematicPusher, kHolds, kAny, kAny},
        FreezeCase{"NoneDynamic", 0, Push::DynamicPusher, kMoves, kAny, kAny},
        FreezeCase{"AllDynamic", 126, Push::DynamicPusher, kHolds, kHolds, kHolds}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ConstraintsEnumCombinesToTheStoredBits) {
  GameObject* crate = Player({0, 0, 0});
  Rigidbody& rb = Body(crate);
  rb.SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY);
  // 34 = 2 + 32, position along x and rotation about y.
  EXPECT_EQ(rb.constraints(), 34);
  rb.SetConstraints(RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(rb.constraints(), 126);
  // Unfrozen again, the crate moves from where it was held.
  rb.SetConstraints(RigidbodyConstraints::None);
  rb.SetVelocity({1, 0, 0});
  Frames(60);
  EXPECT_NEAR(crate->transform().position().x, 1, 0.01f);
}

// ---------------------------------------------------------------- walls

struct WallCase {
  const char* name;
  float speed;  // set once
  // Zero means that no force is applied and the box keeps the speed it was given.
  float force;  // every step
};
void PrintTo(const WallCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsWallStop : public PhysicsTest, public ::testing::WithParamInterface<WallCase> {};

// The wall is 0.2 thick and the box 1 wide. At speed 110 a step covers 110 / 60 = 1.83, more than
// both together, so looking at the positions between steps alone could miss the wall entirely.
TEST_P(PhysicsWallStop, DynamicBoxStopsAtAThinWall) {
  const WallCase& c = GetParam();
  Wall({10, 0, 0}, {0.2f, 2, 6});
  GameObject* box = Player({0, 0, 0}, ShapeKind::Box, 1);
  Rigidbody& rb = Body(box);
  rb.SetVelocity({c.speed, 0, 0});
  // Three seconds are enough for the slowest case: the box has 9.4 to go, which takes 1.88 seconds
  // at speed 5.
  for (int i = 0; i < 180; ++i) {
    if (c.force > 0) rb.AddForce({c.force, 0, 0});
    Frames(1);
    // Wall face at 9.9, box half width 0.5: a little slop, never through.
    ASSERT_LT(box->transform().position().x, 9.45f) << "frame " << i;
  }
  EXPECT_GT(box->transform().position().x, 9.3f) << "it did reach the wall";
  EXPECT_NEAR(box->transform().position().z, 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsWallStop,
                         ::testing::Values(WallCase{"Walking", 5, 0}, WallCase{"Driving", 40, 0},
                                           WallCase{"FasterThanTheWallPerStep", 110, 0},
                                           WallCase{"PressedByAForce", 0, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- moving by hand

enum class Mover { Player, Trigger };

class PhysicsMoveByHand : public PhysicsTest, public ::testing::WithParamInterface<Mover> {};

// A transform changed by hand has to reach the physics world before the next step looks for
// overlaps, whether it belongs to a dynamic body or to a static trigger. Either move puts the
// centres 0.5 apart along z, well inside.
TEST_P(PhysicsMoveByHand, MovingATransformMovesItsBodyAndTheTriggerFires) {
  GameObject* trigger = Trigger({10, 0, 0});
  GameObject* player = Player({0, 0, 0});
  Frames(90);
  // Asleep: only the teleport itself can make the overlap seen.
  ASSERT_TRUE(Body(player).IsSleeping());

  if (GetParam() == Mover::Player) {
    player->transform().SetPosition({10, 0, 0.5f});
  } else {
    trigger->transform().SetPosition({0, 0, 0.5f});
  }
  Frames(1);
  EXPECT_EQ(Probe(trigger).count(), 1);
  EXPECT_EQ(Probe(player).count(), 1);
  Vector3 p = Body(player).position();
  EXPECT_NEAR(p.x, GetParam() == Mover::Player ? 10 : 0, 1e-4f);
  Frames(30);
  EXPECT_EQ(Probe(trigger).count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Movers, PhysicsMoveByHand,
                         ::testing::Values(Mover::Player, Mover::Trigger), [](const auto& info) {
                           return std::string(info.param == Mover::Player ? "Player" : "Trigger");
                         });

TEST_F(PhysicsTest, WallMovedByHandBlocksWhereItNowIs) {
  GameObject* wall = Wall({20, 0, 0}, {0.5f, 1, 6});
  GameObject* box = Player({0, 0, 0}, ShapeKind::Box, 1);
  // Steps once with the wall at its first place, so that the later move has to update geometry the
  // world already holds.
  Frames(1);
  wall->transform().SetPosition({5, 0, 0});
  Body(box).SetVelocity({8, 0, 0});
  // Unblocked, the box would cover 16 units in these two seconds. The wall's near face is at 4.75
  // and the box's half width is 0.5, so it must stop at 4.25.
  Frames(120);
  EXPECT_NEAR(box->transform().position().x, 5 - 0.25f - 0.5f, 0.05f);
}

// Height and pitch have to come through unchanged while position and yaw are written back from the
// body. Angular velocity is in radians and Euler angles in degrees: pi / 2 per second for one
// second is a yaw of 90.
TEST_F(PhysicsTest, HeightAndTiltSurviveTheWriteBack) {
  GameObject* van = Player({0, 3, 0});
  van->transform().SetEulerAngles({10, 0, 0});
  Body(van).SetVelocity({1, 0, 0});
  Body(van).SetAngularVelocity({0, kPi / 2, 0});
  Frames(60);
  Vector3 p = van->transform().position();
  EXPECT_NEAR(p.y, 3, 1e-5f);
  EXPECT_NEAR(p.x, 1, 0.01f);
  Vector3 euler = van->transform().eulerAngles();
  EXPECT_NEAR(euler.x, 10, 0.05f);
  EXPECT_NEAR(euler.y, 90, 0.5f);
}

// The engine's yaw turns right (forward towards +x). A bar turned 30 degrees that way must lie
// where the transform says, and a positive angular velocity about y must turn it that way too.
class PhysicsYawSign : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Turns the bar by 30 degrees either through the transform or through a body spinning at pi / 6
// radians per second for 60 frames. The same ray then checks the collider against the transform's
// forward vector in both cases.
TEST_P(PhysicsYawSign, TurnedShapesLieWhereTheTransformPutsThem) {
  const bool spunByBody = GetParam();
  GameObject* bar = e.CreateGameObject("Bar");
  auto* box = bar->AddComponent<BoxCollider>();
  box->SetSize({4, 1, 0.2f});
  if (spunByBody) {
    auto* rb = bar->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetAngularVelocity({0, kPi / 6, 0});
    Frames(60);
    // Without this stop the extra frame would turn the bar by another half degree, more than the
    // 0.2 allowed below.
    rb->SetAngularVelocity({0, 0, 0});
    Frames(1);
  } else {
    bar->transform().SetEulerAngles({0, 30, 0});
  }
  EXPECT_NEAR(bar->transform().eulerAngles().y, 30, 0.2f);
  Vector3 forward = bar->transform().forward();
  EXPECT_GT(forward.x, 0.4f) << "turned right";

  // A ray down -z at x = 1.5 meets the bar's local +z face: dot(p, forward) = 0.1.
  const float x = 1.5f;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({x, 0, 5}, {0, 0, -1}, 20, &hit));
  // Solves dot(p, forward) = 0.1 for z. With forward = (0.5, 0, 0.866) that is (0.1 - 0.75) /
  // 0.866 = -0.75. A bar turned the other way would be met at about +0.98.
  EXPECT_NEAR(hit.point.z, (0.1f - x * forward.x) / forward.z, 0.01f);
  EXPECT_NEAR(hit.normal.x, forward.x, 0.01f);
  EXPECT_NEAR(hit.normal.z, forward.z, 0.01f);
  EXPECT_EQ(hit.collider, box);
}

INSTANTIATE_TEST_SUITE_P(Turners, PhysicsYawSign, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Body" : "Transform");
});

// ---------------------------------------------------------------- activation

enum class TakeOut { DeactivateObject, DeactivateParent, DisableCollider };

struct ActivationCase {
  const char* name;
  TakeOut how;
};
void PrintTo(const ActivationCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsActivation : public PhysicsTest,
                          public ::testing::WithParamInterface<ActivationCase> {};

// The three ways of taking the trigger out must behave alike: the fixture goes, visits by the
// player go unheard, and coming back around the player counts as an entry.
TEST_P(PhysicsActivation, TriggerOutOfTheWorldStopsCallingAndCountsAnEntryWhenBack) {
  const ActivationCase& c = GetParam();
  GameObject* area = e.CreateGameObject("Area");
  GameObject* trigger = Trigger({0, 0, 0});
  // Gives DeactivateParent a parent to switch off, so that the trigger's own active flag is left
  // alone in that case.
  trigger->transform().SetParent(&area->transform());
  Collider* shape = trigger->GetComponent<Collider>();
  GameObject* player = Player({-5, 0, 0});
  // One round is one entry: 5 frames at the centre, then 5 at x = -5, clear of the trigger's edge
  // at -1. The frames outside are needed, because an exit that no step sees would not make the
  // next visit a new entry.
  auto inOut = [&](int times) {
    for (int i = 0; i < times; ++i) {
      player->transform().SetPosition({0, 0, 0});
      Frames(5);
      player->transform().SetPosition({-5, 0, 0});
      Frames(5);
    }
  };
  auto set = [&](bool on) {
    switch (c.how) {
      case TakeOut::DeactivateObject:
        trigger->SetActive(on);
        break;
      case TakeOut::DeactivateParent:
        area->SetActive(on);
        break;
      case TakeOut::DisableCollider:
        shape->SetEnabled(on);
        break;
    }
  };
  inOut(2);
  EXPECT_EQ(Probe(trigger).count(), 2);
  const size_t fixtures = world().fixtureCount();

  set(false);
  // No frame runs between set and this check, so the fixture must go at once and not at the next
  // step.
  EXPECT_FALSE(shape->hasFixture());
  EXPECT_EQ(world().fixtureCount(), fixtures - 1);
  inOut(3);
  EXPECT_EQ(Probe(trigger).count(), 2);
  EXPECT_EQ(Probe(player).count(), 2);

  // Back while the player stands in it: that is an entry.
  player->transform().SetPosition({0, 0, 0});
  Frames(5);
  set(true);
  EXPECT_TRUE(shape->hasFixture());
  Frames(1);
  EXPECT_EQ(Probe(trigger).count(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsActivation,
    ::testing::Values(ActivationCase{"DeactivateObject", TakeOut::DeactivateObject},
                      ActivationCase{"DeactivateParent", TakeOut::DeactivateParent},
                      ActivationCase{"DisableCollider", TakeOut::DisableCollider}),
    [](const auto& info) { return std::string(info.param.name); });

// Collider and body are both added while the object is inactive, so neither may show up in the
// world yet. Activation has to create both and join them, and deactivation has to remove both, all
// without a step in between.
TEST_F(PhysicsTest, ColliderOnAnInactiveObjectHasNoFixtureUntilActivated) {
  GameObject* crate = e.CreateGameObject("Crate");
  crate->SetActive(false);
  auto* box = crate->AddComponent<BoxCollider>();
  auto* rb = crate->AddComponent<Rigidbody>();
  EXPECT_FALSE(box->hasFixture());
  EXPECT_EQ(world().rigidbodyCount(), 0u);
  crate->SetActive(true);
  EXPECT_TRUE(box->hasFixture());
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(world().rigidbodyCount(), 1u);
  crate->SetActive(false);
  EXPECT_EQ(world().rigidbodyCount(), 0u);
  EXPECT_EQ(world().fixtureCount(), 0u);
}

TEST_F(PhysicsTest, SwitchingAWallToATriggerLetsThePlayerThroughAndReportsTheEntry) {
  GameObject* gate = Wall({3, 0, 0}, {0.5f, 1, 4});
  auto* gateProbe = gate->AddComponent<TriggerProbe>();
  GameObject* player = Player({0, 0, 0});
  Body(player).SetVelocity({4, 0, 0});
  Frames(60);
  // The gate's near face is at 2.75, so a circle of radius 0.5 stops at about 2.25.
  EXPECT_LT(player->transform().position().x, 2.3f);
  EXPECT_EQ(gateProbe->count(), 0);

  gate->GetComponent<Collider>()->SetIsTrigger(true);
  // The wall took the speed away, so it is set again. From 2.25, 60 frames at speed 4 reach about
  // 6.25.
  Body(player).SetVelocity({4, 0, 0});
  Frames(60);
  EXPECT_GT(player->transform().position().x, 4.0f);
  EXPECT_EQ(gateProbe->count(), 1);
}

TEST_F(PhysicsTest, ReshapingATriggerAroundThePlayerIsNoNewEntry) {
  GameObject* trigger = Trigger({0, 0, 0});
  Player({0, 0, 0});
  Frames(2);
  ASSERT_EQ(Probe(trigger).count(), 1);
  // A pulsing checkpoint: scale and size change while the player stays inside.
  for (int i = 0; i < 30; ++i) {
    // The scale grows from 1.0 to 2.45 over the loop. A changed shape must not make the world
    // forget that the player was already inside.
    trigger->transform().SetLocalScale(Vector3::one() * (1.0f + 0.05f * static_cast<float>(i)));
    Frames(1);
  }
  // The cast holds because Trigger builds a BoxCollider unless it is asked for a circle.
  static_cast<BoxCollider*>(trigger->GetComponent<Collider>())->SetSize({3, 1, 3});
  Frames(5);
  EXPECT_EQ(Probe(trigger).count(), 1);
  // ...but the bigger shape is what the world now holds.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-20, 0, 0}, {1, 0, 0}, 40, &hit));
  // Half of size 3, times the last scale of 1 + 0.05 * 29 = 2.45, puts the left face at -3.675.
  // The ray is stopped by a trigger here because hitTriggers is left at its default.
  EXPECT_NEAR(hit.point.x, -1.5f * 2.45f, 0.01f);
}

// ---------------------------------------------------------------- destruction

enum class Doom { PlayerObject, TriggerObject, PlayerFromTheHandler, TriggerColliderOnly };

struct DestroyCase {
  const char* name;
  Doom what;
};
void PrintTo(const DestroyCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsDestroyMidOverlap : public PhysicsTest,
                                 public ::testing::WithParamInterface<DestroyCase> {};

// Removes one party while both bodies overlap the trigger, then checks that the other body carries
// on undisturbed. After 40 frames the two are at x = -1 and 1. Their paths are 1.2 apart in z, so
// circles of radius 0.5 pass without touching.
TEST_P(PhysicsDestroyMidOverlap, WorldCarriesOn) {
  const DestroyCase& c = GetParam();
  GameObject* trigger = Trigger({0, 0, 0});
  // Side by side in z, so that they pass each other.
  GameObject* player = Player({-3, 0, 0.6f});
  GameObject* other = Player({3, 0, -0.6f});
  other->name = "Other";
  Body(player).SetVelocity({3, 0, 0});
  Body(other).SetVelocity({-3, 0, 0});
  // A Ref tests false once its object is gone, so it can still be asked after the raw player
  // pointer has become invalid.
  Ref<GameObject> playerRef = player;
  if (c.what == Doom::PlayerFromTheHandler) {
    trigger->AddComponent<TriggerAction>()->action = [&](Collider& entered) {
      // The other body enters this trigger too and has to survive, hence the comparison.
      if (&entered.gameObject() == playerRef.get()) e.Destroy(&entered.gameObject());
    };
  }
  Frames(40);  // both inside
  ASSERT_EQ(Probe(other).count(), 1);
  switch (c.what) {
    case Doom::PlayerObject:
      e.Destroy(player);
      break;
    case Doom::TriggerObject:
      e.Destroy(trigger);
      break;
    case Doom::TriggerColliderOnly:
      e.Destroy(trigger->GetComponent<Collider>());
      break;
    // The handler has already destroyed the player during the 40 frames above.
    case Doom::PlayerFromTheHandler:
      break;
  }
  Frames(90);
  const bool playerGone = c.what == Doom::PlayerObject || c.what == Doom::PlayerFromTheHandler;
  EXPECT_EQ(static_cast<bool>(playerRef), !playerGone);
  EXPECT_EQ(world().rigidbodyCount(), playerGone ? 1u : 2u);
  EXPECT_EQ(Probe(other).count(), 1);
  // The survivor still moves and meets walls.
  Wall({-8, 0, 0}, {0.5f, 1, 4});
  // The other body is at 3 - 3 * 130 / 60 = -3.5 here. Another 90 frames would take it to -8, so a
  // stop at -7.25 shows that the new wall blocks it.
  Frames(90);
  EXPECT_NEAR(other->transform().position().x, -8 + 0.25f + 0.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    What, PhysicsDestroyMidOverlap,
    ::testing::Values(DestroyCase{"PlayerObject", Doom::PlayerObject},
                      DestroyCase{"TriggerObject", Doom::TriggerObject},
                      DestroyCase{"PlayerFromTheHandler", Doom::PlayerFromTheHandler},
                      DestroyCase{"TriggerColliderOnly", Doom::TriggerColliderOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// At 2.2 from the centre with radius 0.5 both players already overlap the trigger, whose edges are
// 2 away, so the first step finds both entries. The one still waiting when the handler runs must
// be dropped, because its object is no longer active.
TEST_F(PhysicsTest, DeactivatedByAnEarlierHandlerInTheSameStepIsNotReported) {
  GameObject* trigger = Trigger({0, 0, 0}, ShapeKind::Box, 4);
  GameObject* a = Player({-2.2f, 0, 0});
  GameObject* b = Player({2.2f, 0, 0});
  // Whichever is reported first takes the other out of the world.
  trigger->AddComponent<TriggerAction>()->action = [&](Collider& entered) {
    (&entered.gameObject() == a ? b : a)->SetActive(false);
  };
  Body(a).SetVelocity({3, 0, 0});
  Body(b).SetVelocity({-3, 0, 0});
  Frames(10);
  EXPECT_EQ(Probe(trigger).count(), 1);
  // Either player may be the one reported first, so the sum is checked.
  EXPECT_EQ(Probe(a).count() + Probe(b).count(), 1);
}

TEST_F(PhysicsTest, SceneReplacedFromAHandlerEndsTheDispatchSafely) {
  // The scene's builder adds nothing, which is why the fixture count must be 0 after the switch.
  e.RegisterScene("Town", 1, [](Scene&) {});
  GameObject* trigger = Trigger({0, 0, 0}, ShapeKind::Box, 4);
  Player({-2.2f, 0, 0});
  Player({2.2f, 0, 0});
  int calls = 0;
  trigger->AddComponent<TriggerAction>()->action = [&](Collider&) {
    ++calls;
    e.LoadScene("Town");
  };
  Frames(1);
  // Both players overlap the trigger from the start, so two entries are due in this step. One call
  // means that the second was not delivered after the first handler replaced the scene.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(world().fixtureCount(), 0u);
  Player({0, 0, 0});
  Frames(10);
}

TEST_F(PhysicsTest, RegisteredFieldsReadTheLiveBody) {
  GameObject* van = Player({0, 0, 0});
  Body(van).SetConstraints(RigidbodyConstraints::FreezeRotation);
  Body(van).SetVelocity({2, 0, 0});
  Frames(30);
  // VelocityChange adds straight to the velocity, so z becomes 6 while x stays 2.
  Body(van).AddForce({0, 0, 6}, ForceMode::VelocityChange);
  Frames(1);
  auto read = [](const Component& c, std::string_view field) {
    // An unregistered type or field gives "missing", which fails the comparison with readable text
    // where a null pointer would crash.
    const TypeInfo* type = Registry::Find(c.TypeName());
    const FieldInfo* f = type ? type->FindField(field) : nullptr;
    return f ? ValueToString(f->read(c)) : std::string("missing");
  };
  EXPECT_EQ(read(Body(van), "velocity"), "(2, 0, 6)");
  EXPECT_EQ(read(Body(van), "constraints"), "112");
  EXPECT_EQ(read(Body(van), "mass"), "1");
  EXPECT_EQ(read(*van->GetComponent<Collider>(), "radius"), "0.5");
  EXPECT_EQ(read(*van->GetComponent<Collider>(), "isTrigger"), "false");
  EXPECT_EQ(read(*van->GetComponent<Collider>(), "hasFixture"), "true");
}

// ---------------------------------------------------------------- bad input and failures

TEST_F(PhysicsTest, HandlerThatThrowsIsLoggedAndTheOthersStillHear) {
  // Created before the step, so that it is already capturing when the handler throws.
  LogCapture log;
  GameObject* trigger = e.CreateGameObject("Checkpoint");
  trigger->AddComponent<BoxCollider>()->SetIsTrigger(true);
  // The throwing and the recording handler sit on the same object: an exception that ended the
  // dispatch could keep the second one, or the player's own probe, from hearing of the entry.
  trigger->AddComponent<ThrowingProbe>();
  auto* probe = trigger->AddComponent<TriggerProbe>();
  GameObject* player = Player({0, 0, 0});
  Frames(2);
  EXPECT_EQ(probe->count(), 1);
  EXPECT_EQ(Probe(player).count(), 1);
  EXPECT_THAT(log.ProblemText(), AllOf(HasSubstr("ThrowingProbe.OnTriggerEnter"),
                                       HasSubstr("Checkpoint"), HasSubstr("order lost")));
}

struct BadInputCase {
  const char* name;
  std::function<void(GameObject*)> set;
  // Each part is searched for separately, so the wording between the parts may change without
  // failing the test.
  std::vector<std::string> logged;
  std::function<void(GameObject*)> check;
};
void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsBadInput : public PhysicsTest, public ::testing::WithParamInterface<BadInputCase> {};

// set runs before the two frames and check after them. Both are given just the object, so a case
// that has to step the world itself goes through Engine::Current().
TEST_P(PhysicsBadInput, IsLoggedAndASafeValueUsed) {
  const BadInputCase& c = GetParam();
  LogCapture log;
  GameObject* obj = e.CreateGameObject("Crate");
  c.set(obj);
  Frames(2);
  for (const std::string& part : c.logged) EXPECT_THAT(log.ProblemText(), HasSubstr(part));
  c.check(obj);
}

// Casts from x = -10 at a crate standing at the origin, so the result is minus its half width. A
// miss gives 99, which no hit can give because the ray ends at x = 10.
float RayToCrate() {
  RaycastHit hit;
  return Physics::Raycast({-10, 0, 0}, {1, 0, 0}, 20, &hit) ? hit.point.x : 99.0f;
}

// The expected values follow from the replacements: a width of -4 becomes 4, so the near face is
// at -2, and a NaN width becomes 1, so it is at -0.5. Of the constraint bits the known ones are
// kept: 999 & 126 = 102.
INSTANTIATE_TEST_SUITE_P(
    Values, PhysicsBadInput,
    ::testing::Values(
        BadInputCase{"NegativeBoxSize",
                     [](GameObject* o) {
                       o->AddComponent<BoxCollider>()->SetSize({-4, 1, 2});
                     },
                     {"Crate", "size (-4, 1, 2)", "(4, 1, 2)"},
                     [](GameObject*) { EXPECT_NEAR(RayToCrate(), -2, 0.01f); }},
        BadInputCase{"NanBoxSize",
                     [](GameObject* o) {
                       o->AddComponent<BoxCollider>()->SetSize({NAN, 1, 1});
                     },
                     {"Crate", "size (nan, 1, 1)", "(1, 1, 1)"},
                     [](GameObject*) { EXPECT_NEAR(RayToCrate(), -0.5f, 0.01f); }},
        BadInputCase{"NegativeRadius",
                     [](GameObject* o) { o->AddComponent<CircleCollider>()->SetRadius(-1.5f); },
                     {"Crate", "radius -1.5", "using 1.5"},
                     [](GameObject*) { EXPECT_NEAR(RayToCrate(), -1.5f, 0.01f); }},
        BadInputCase{"ZeroMass",
                     [](GameObject* o) {
                       o->AddComponent<CircleCollider>();
                       o->AddComponent<Rigidbody>()->SetMass(0);
                     },
                     {"Crate", "mass 0", "using 1"},
                     [](GameObject* o) {
                       Rigidbody* rb = o->GetComponent<Rigidbody>();
                       EXPECT_EQ(rb->mass(), 1);
                       // An impulse of 1 on the substituted mass of 1 must give velocity 1, which
                       // shows that the body moves with that mass as well as reporting it.
                       rb->AddForce({1, 0, 0}, ForceMode::Impulse);
                       Engine::Current().Step(kFrame);
                       EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
                     }},
        BadInputCase{
            "UnknownConstraintBits",
            [](GameObject* o) { o->AddComponent<Rigidbody>()->SetConstraints(999); },
            {"Crate", "constraints 999", "using 102"},
            [](GameObject* o) { EXPECT_EQ(o->GetComponent<Rigidbody>()->constraints(), 102); }},
        BadInputCase{"NegativeDrag",
                     [](GameObject* o) { o->AddComponent<Rigidbody>()->SetDrag(-2); },
                     {"Crate", "drag -2", "using 0"},
                     [](GameObject* o) { EXPECT_EQ(o->GetComponent<Rigidbody>()->drag(), 0); }},
        BadInputCase{
            "NanVelocity",
            [](GameObject* o) {
              auto* rb = o->AddComponent<Rigidbody>();
              // A good velocity comes first, so that check can tell a rejected NaN, which leaves
              // 1, from a velocity reset to 0.
              rb->SetVelocity({1, 0, 0});
              rb->SetVelocity({NAN, 0, 0});
            },
            {"Crate", "velocity is not a number"},
            [](GameObject* o) { EXPECT_EQ(o->GetComponent<Rigidbody>()->velocity().x, 1); }},
        BadInputCase{"NanPosition",
                     [](GameObject* o) {
                       o->AddComponent<CircleCollider>();
                       o->AddComponent<Rigidbody>();
                       // Steps once at the origin so that there is a valid position to keep. The
                       // crate must still be found there after the NaN.
                       Engine::Current().Step(kFrame);
                       o->transform().SetPosition({NAN, 0, 0});
                     },
                     {"Crate", "not a number"},
                     [](GameObject*) { EXPECT_NEAR(RayToCrate(), -0.5f, 0.01f); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- forces and queries

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  float expectedDv;  // after one step of 10 along x
};
void PrintTo(const ForceCase& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsForces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// The masses differ from 1 to separate the modes that divide by mass from those that do not. On
// mass 2 a Force of 10 adds 10 / 2 / 60 = 0.083, but an Acceleration of 10 adds 10 / 60 = 0.167.
// On mass 4 an Impulse of 10 adds 2.5 and a VelocityChange the full 10.
TEST_P(PhysicsForces, ChangeVelocityByModeAndMass) {
  const ForceCase& c = GetParam();
  GameObject* crate = Player({0, 0, 0}, ShapeKind::Box, 1);
  Rigidbody& rb = Body(crate);
  rb.SetMass(c.mass);
  rb.AddForce({10, 0, 0}, c.mode);
  Frames(1);
  EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f);
  EXPECT_NEAR(rb.velocity().z, 0, 1e-6f);
  // A force lasts one step only.
  Frames(1);
  EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsForces,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 2, 10.0f / 2 / 60},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 2, 10.0f / 60},
                      ForceCase{"Impulse", ForceMode::Impulse, 4, 10.0f / 4},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 4, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DragSlowsABody) {
  GameObject* a = Player({0, 0, 0});
  GameObject* b = Player({0, 0, 5});
  Body(b).SetDrag(2);
  Body(a).SetVelocity({4, 0, 0});
  Body(b).SetVelocity({4, 0, 0});
  Frames(60);
  // Exponential decay with drag 2 would leave 4 * e^-2 = 0.54 after one second. The bounds of 0.2
  // and 1.0 below leave room for the way the solver integrates it.
  EXPECT_NEAR(Body(a).velocity().x, 4, 1e-4f);
  EXPECT_LT(Body(b).velocity().x, 1.0f);
  EXPECT_GT(Body(b).velocity().x, 0.2f);
}

TEST_F(PhysicsTest, KinematicMovePositionArrivesInOneStepAndPushes) {
  GameObject* door = e.CreateGameObject("Door");
  door->AddComponent<BoxCollider>()->SetSize({1, 1, 4});
  auto* rb = door->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* crate = Player({1.5f, 0, 0}, ShapeKind::Box, 1);
  // The door's front starts at 0.5 and the crate's near face at 1.0, so the door arrives after
  // about 5 moves of 0.1 and pushes from then on.
  for (int i = 1; i <= 30; ++i) {
    rb->MovePosition({0.1f * static_cast<float>(i), 0, 0});
    Frames(1);
    ASSERT_NEAR(door->transform().position().x, 0.1f * static_cast<float>(i), 1e-4f);
  }
  EXPECT_NEAR(rb->velocity().x, 0, 1e-6f) << "a move lends the velocity for its step only";
  // The door's centre ends at 3 and the two half widths add 0.5 each, so the crate must be at 4 or
  // beyond, less 0.05 for slop.
  EXPECT_GT(crate->transform().position().x, 3.0f + 0.5f + 0.5f - 0.05f);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestHitWithinReach) {
  Wall({5, 0, 0}, {1, 1, 4});
  GameObject* far = Wall({9, 0, 0}, {1, 1, 4});
  Trigger({2, 0, 0}, ShapeKind::Box, 1);
  RaycastHit hit;
  // Height does not decide what is hit: the ray runs at y = 7 above things that are 1 high, and
  // the hit point keeps the ray's height. The trigger's face at 1.5 comes before the wall's at
  // 4.5.
  ASSERT_TRUE(Physics::Raycast({0, 7, 0}, {1, 0, 0}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Checkpoint");
  ASSERT_TRUE(Physics::Raycast({0, 7, 0}, {1, 0, 0}, 20, &hit, /*hitTriggers=*/false));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_EQ(hit.point.y, 7);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
  // The hit pointer may be null when just the answer matters. A reach of 4 ends before the wall's
  // face at 4.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4, nullptr, false)) << "out of reach";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, 20)) << "straight up is no direction";
  // Starts at x = 7, beyond the first wall, so the far one is next. Once that is deactivated,
  // nothing is left on this ray.
  ASSERT_TRUE(Physics::Raycast({7, 0, 0}, {1, 0, 0}, 20, &hit));
  EXPECT_EQ(hit.collider, far->GetComponent<Collider>());
  far->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({7, 0, 0}, {1, 0, 0}, 20));
}

}  // namespace
// ---------------------------------------------------------------- sight lines

struct SightBox {
  // at is the centre, so a box at y = 0.45 with height 0.9 spans 0 to 0.9.
  Vector3 at, size;
  bool trigger = false;
  bool circle = false;  // a pole of diameter size.x
};
struct SightCase {
  const char* name;
  std::vector<SightBox> boxes;
  float clear;  // flat distance from (0, 1.5, 0) towards (0, 2.5, -10)
};

using PhysicsSight = PhysicsTest;

TEST_F(PhysicsSight, TheSightLineStopsAtTheFirstBoxStandingAboveIt) {
  const std::vector<SightCase> cases = {
      {"nothing", {}, 10},
      {"a wall 4 m off", {{{0, 1.5f, -4}, {6, 3, 0.4f}}}, 3.8f},
      {"a counter it passes over, then a wall",
       {{{0, 0.45f, -2}, {4, 0.9f, 1}}, {{0, 2, -7}, {6, 4, 0.4f}}},
       6.8f},
      {"a wall lower than the line where they meet", {{{0, 0.9f, -8}, {6, 1.8f, 0.4f}}}, 10},
      {"a trigger volume", {{{0, 1.5f, -4}, {3, 3, 3}, true}}, 10},
      {"a pole", {{{0, 2, -4}, {0.4f, 4, 0.4f}, false, true}}, 10},
      {"the box the line starts in", {{{0, 1, 0}, {2, 2, 4}}}, 10},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> made;
    for (const SightBox& b : c.boxes) {
      GameObject* o = e.CreateGameObject("Thing");
      o->transform().SetPosition(b.at);
      if (b.circle)
        o->AddComponent<CircleCollider>()->SetRadius(b.size.x / 2);
      else
        o->AddComponent<BoxCollider>()->SetSize(b.size);
      o->GetComponent<Collider>()->SetIsTrigger(b.trigger);
      made.push_back(o);
    }
    Frames(1);
    EXPECT_NEAR(world().SightDistance({0, 1.5f, 0}, {0, 2.5f, -10}), c.clear, 0.01f);
    // The cases share one engine, so the boxes are destroyed and a step is run before the next
    // case. A leftover wall would cut its line short.
    for (GameObject* o : made) e.Destroy(o);
    Frames(1);
  }
}

TEST_F(PhysicsSight, ACameraPulledInStandsInFrontOfTheWallAndHigher) {
  Wall({0, 1.5f, -4}, {6, 3, 0.4f});
  Frames(1);
  // The first value is the gap kept in front of a wall and the second the nearest distance
  // allowed, as the expected z values below show.
  const PhysicsWorld::SightPull pull{0.3f, 0.8f, 1.6f};
  const Vector3 look{0, 1.5f, 0}, wanted{0, 2.5f, -10};
  const Vector3 placed = world().PullInFront(look, wanted, pull);
  EXPECT_NEAR(placed.z, -(3.8f - 0.3f), 0.01f);
  EXPECT_GT(placed.y, wanted.y + 0.5f);
  SCOPED_TRACE("a wall right at the target keeps the nearest distance");
  Wall({0, 1.5f, -0.5f}, {6, 3, 0.2f});
  Frames(1);
  // The new wall's face is at 0.4, and 0.4 - 0.3 = 0.1 is below the minimum of 0.8, so the minimum
  // wins.
  EXPECT_NEAR(world().PullInFront(look, wanted, pull).z, -0.8f, 0.01f);
  SCOPED_TRACE("with nothing in the way the camera stays where it was wanted");
  // Looks towards +z, away from both walls, which are still standing. The comparison is exact
  // because the wanted position must come back unchanged.
  EXPECT_EQ(world().PullInFront(look, {0, 2.5f, 10}, pull), (Vector3{0, 2.5f, 10}));
}

}  // namespace engine::physics_test
