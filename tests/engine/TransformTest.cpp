/*
 * Checks parenting, Euler angles, aiming and child lookup on transforms placed in a small
 * hierarchy. Each test sets local poses through one helper, changes the parent or the rotation,
 * and compares the resulting world or local values within a tolerance. Angles are in degrees,
 * forward is +z, and a positive x angle tilts forward downwards. Rotations are compared by the
 * angle between them wherever several sets of Euler angles could describe the same turn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Transform.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

void ExpectSameRotation(Quaternion actual, Quaternion expected, float degrees = 0.05f) {
  // Measures the angle between the two and does not compare components, since a quaternion and its
  // negation describe the same turn.
  EXPECT_LT(Quaternion::Angle(actual, expected), degrees);
}

class TransformTest : public EngineTest {
 protected:
  Transform& MakeAt(std::string name, Vector3 position, Vector3 euler,
                    Vector3 scale = Vector3::one(), Transform* parent = nullptr) {
    // The parent is given at creation, before the pose is set, so the position, angles and scale
    // passed in are all relative to that parent.
    Transform& t = Make(std::move(name), parent)->transform();
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(scale);
    return t;
  }
};

TEST_F(TransformTest, SetParentKeepingTheWorldPoseLeavesTheObjectWhereItWas) {
  struct Case {
    const char* name;
    Vector3 parentPos, parentEuler, parentScale;
  };
  const Case cases[] = {
      {"translated", {5, 0, -2}, {0, 0, 0}, {1, 1, 1}},
      {"turned", {0, 1, 0}, {0, 90, 0}, {1, 1, 1}},
      {"tilted and scaled", {-3, 2, 7}, {30, 200, 10}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& bike = MakeAt("Bike", c.parentPos, c.parentEuler, c.parentScale);
    Transform& rider = MakeAt("Rider", {1, 2, 3}, {10, 20, 30});
    // Taken before the parent changes, as the world pose that attaching and detaching must both
    // preserve.
    const Vector3 wp = rider.position();
    const Quaternion wr = rider.rotation();

    rider.SetParent(&bike, true);
    EXPECT_EQ(rider.parent(), &bike);
    ExpectNear(rider.position(), wp);
    ExpectSameRotation(rider.rotation(), wr);
    // Keeping the world scale at one below a parent scaled by 2 means the local scale has to
    // become 0.5.
    ExpectNear(rider.lossyScale(), Vector3::one());

    // Mounted: it moves and turns with the bike.
    bike.Translate({0, 0, 10});
    // The same shift is expected even where the bike is turned by 90 degrees and its own forward
    // is +x, so Translate moves along the world axes here.
    ExpectNear(rider.position(), wp + Vector3{0, 0, 10});

    rider.SetParent(nullptr, true);
    ExpectNear(rider.position(), wp + Vector3{0, 0, 10});
    ExpectSameRotation(rider.rotation(), wr);
    // The rider has been detached and would not go with the bike, so each is destroyed, and a
    // frame is run before the next case.
    Destroy(&bike.gameObject());
    Destroy(&rider.gameObject());
    Frames(1);
  }
}

TEST_F(TransformTest, SetParentKeepingTheLocalPoseMovesTheObjectWithItsParent) {
  Transform& van = MakeAt("Van", {10, 0, 0}, {0, 90, 0});
  Transform& box = MakeAt("Box", {0, 0, 1}, {0, 0, 0});
  // Passing false keeps the local numbers and lets the world pose change: one unit along the van's
  // forward, from its place at x = 10, puts the box at x = 11.
  box.SetParent(&van, false);
  ExpectNear(box.localPosition(), {0, 0, 1});
  ExpectNear(box.position(), {11, 0, 0});  // the van's forward is +x
  ExpectNear(box.eulerAngles(), {0, 90, 0});
  // A point taken to world space and back must return unchanged, which tests the two conversions
  // against each other.
  ExpectNear(van.InverseTransformPoint(van.TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, SetParentUnderItsOwnDescendantIsRefused) {
  LogCapture log;
  Transform& a = MakeAt("A", {}, {});
  Transform& b = MakeAt("B", {}, {}, Vector3::one(), &a);
  // An object under itself is the shortest possible cycle, and the next line tries the longer one
  // through a child. Each is refused with an error and leaves the hierarchy as it was.
  b.SetParent(&b);
  a.SetParent(&b);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_THAT(log.Errors()[1], AllOf(HasSubstr("\"A\""), HasSubstr("\"B\"")));
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 set, read;
  };
  // Angles come back with whole turns removed: -90 reads as 270 and 400 as 40. The x angles stay
  // well inside 90 degrees, where the values set are also the ones read back. The tiny negative
  // angle must read as 0, not as nearly 360.
  const Case cases[] = {
      {{0, -90, 0}, {0, 270, 0}}, {{30, 45, 60}, {30, 45, 60}},  {{-30, 400, -10}, {330, 40, 350}},
      {{0, 360, 0}, {0, 0, 0}},   {{0, -0.0001f, 0}, {0, 0, 0}}, {{0, 0, 720.5f}, {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.set.x << " " << c.set.y << " " << c.set.z);
    Transform& t = MakeAt("T", {}, c.set);
    ExpectNear(t.localEulerAngles(), c.read, 2e-3f);
    ExpectNear(t.eulerAngles(), c.read, 2e-3f);
  }
}

TEST_F(TransformTest, EulerAnglesDescribeTheSameRotationOverTheWholeRange) {
  Transform& t = MakeAt("T", {}, {});
  // The grid takes x through and past 90 degrees, where different angles can give the same
  // rotation. The test therefore rebuilds a rotation from the angles it reads and compares that,
  // not the numbers.
  for (float x = -180; x <= 180; x += 15)
    for (float y = -360; y <= 360; y += 45)
      for (float z = -180; z <= 180; z += 60) {
        SCOPED_TRACE(::testing::Message() << x << " " << y << " " << z);
        const Quaternion q = Quaternion::Euler(x, y, z);
        t.SetLocalRotation(q);
        const Vector3 e = t.localEulerAngles();
        for (float v : {e.x, e.y, e.z}) {
          EXPECT_GE(v, 0.0f);
          // The upper end is excluded, so a full turn has to read as 0.
          EXPECT_LT(v, 360.0f);
        }
        ExpectSameRotation(Quaternion::Euler(e), q, 0.1f);
      }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
  struct Case {
    const char* name;
    Vector3 target;
    Vector3 euler;
  };
  // Looking up by 45 degrees is an x angle of -45, which reads as 315, and straight down is 90.
  // The last row has its direction along the vertical, where up gives no help in choosing a
  // heading.
  const Case cases[] = {
      {"right", {10, 0, 0}, {0, 90, 0}},
      {"behind", {0, 0, -5}, {0, 180, 0}},
      {"up and ahead", {0, 10, 10}, {315, 0, 0}},
      {"straight down", {0, -3, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& cam = MakeAt("Camera", {}, {0, 0, 0});
    cam.LookAt(c.target);
    ExpectNear(cam.forward(), c.target.Normalized());
    ExpectSameRotation(cam.rotation(), Quaternion::Euler(c.euler), 0.1f);
  }

  // In world space, whatever the parent's turn.
  Transform& rig = MakeAt("Rig", {2, 0, 2}, {0, 135, 20});
  // The rig is turned and rolled, so the camera's local rotation must make up for both to aim at a
  // point given in world space.
  Transform& cam = MakeAt("Camera", {0, 1, -4}, {}, Vector3::one(), &rig);
  const Vector3 target{-7, 3, 5};
  cam.LookAt(target);
  ExpectNear(cam.forward(), (target - cam.position()).Normalized());
  EXPECT_GT(cam.up().y, 0) << "the camera stays upright";

  const Quaternion before = cam.rotation();
  // The target is the camera's own position, so the direction has zero length and cannot be
  // normalised into a heading.
  cam.LookAt(cam.position());  // no direction: stays as it was
  ExpectSameRotation(cam.rotation(), before);
}

TEST_F(TransformTest, ChildrenAreFoundByIndexNameAndPath) {
  LogCapture log;
  Transform& van = MakeAt("Van", {}, {});
  Transform& body = MakeAt("Body", {}, {}, Vector3::one(), &van);
  Transform& door = MakeAt("Door", {}, {}, Vector3::one(), &body);
  Transform& wheel = MakeAt("Wheel", {}, {}, Vector3::one(), &van);

  EXPECT_EQ(van.childCount(), 2);
  EXPECT_EQ(van.GetChild(0), &body);
  EXPECT_EQ(van.GetChild(1), &wheel);
  EXPECT_EQ(wheel.GetSiblingIndex(), 1);
  EXPECT_EQ(van.Find("Body/Door"), &door);
  EXPECT_EQ(van.Find("Wheel"), &wheel);
  // Door exists two levels down, so a search through all descendants would wrongly find it here.
  EXPECT_EQ(van.Find("Door"), nullptr) << "a bare name is a direct child only";
  EXPECT_EQ(van.Find("Body/Roof"), nullptr);
  EXPECT_EQ(van.Find(""), nullptr);
  EXPECT_EQ(door.root(), &van);
  EXPECT_TRUE(door.IsChildOf(&van));
  EXPECT_FALSE(van.IsChildOf(&door));
  // The failed lookups by name above give null silently. An index out of range, tried next at both
  // ends, gives null as well but logs an error with the index.
  EXPECT_TRUE(log.Errors().empty());

  EXPECT_EQ(van.GetChild(2), nullptr);
  EXPECT_EQ(van.GetChild(-1), nullptr);
  EXPECT_THAT(log.Errors(), ElementsAre(AllOf(HasSubstr("GetChild(2)"), HasSubstr("\"Van\"")),
                                        HasSubstr("GetChild(-1)")));
}

}  // namespace
}  // namespace engine::testing
