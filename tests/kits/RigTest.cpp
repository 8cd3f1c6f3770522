/*
 * Drives a free-look camera rig frame by frame and checks the angle it holds and the place it
 * gives to a second object. The fixture wires one rig between a cook that it follows and a main
 * camera that it moves. A test sets values on the rig, lets at least one frame run, and then reads
 * the camera's transform. The table-driven tests keep the same rig from case to case, so a case
 * has to set the angle or height it depends on before it measures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/core/Registry.h"
#include "platform/engine/input/GamepadAxis.h"
#include "platform/rig/FreeLookRig.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using rig::FreeLookRig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The cook stands away from the origin, so an orbit centred on the world instead of on the
// followed transform would show up as a wrong offset.
class RigTest : public KitsTest {
 protected:
  RigTest() {
    cook = Make("Cook");
    cook->transform().SetPosition({5, 0, -3});
    camera = Make("Main Camera");
    freeLook = Make("PlayerCamera")->AddComponent<FreeLookRig>();
    freeLook->follow = &cook->transform();
    freeLook->driven = &camera->transform();
  }

  engine::GameObject* cook;
  engine::GameObject* camera;
  FreeLookRig* freeLook;
};

struct OrbitCase {
  const char* name;
  float start, input, seconds, expected;
};

TEST_F(RigTest, TheOrbitAngleFollowsTheHorizontalInput) {
  const float speed = freeLook->xAxis.speed;
  // These expectations hold for a speed between 100 and 400 degrees per second. Below 100 the two
  // wrap cases would not cross 0, and above 400 the half left case would. At 200, for example, 350
  // + 20 - 360 gives 10 and 370 - 20 gives 350.
  const std::vector<OrbitCase> cases = {
      {"no input", 40, 0, 1, 40},
      {"full right for half a second", 0, 1, 0.5f, 0.5f * speed},
      {"half left", 100, -0.5f, 0.5f, 100 - 0.25f * speed},
      {"past 360 wraps", 350, 1, 0.1f, 350 + 0.1f * speed - 360},
      {"below 0 wraps", 10, -1, 0.1f, 370 - 0.1f * speed},
  };
  for (const OrbitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The angle is set afresh because the input of the case before has turned the rig up to its
    // last frame.
    freeLook->SetHorizontalValue(c.start);
    freeLook->SetHorizontalInput(c.input);
    Seconds(c.seconds);
    EXPECT_NEAR(freeLook->horizontalValue(), c.expected, 0.01f);
  }
}

TEST_F(RigTest, TheHeightShareStopsAtItsEnds) {
  freeLook->SetVerticalValue(0.5f);
  freeLook->SetVerticalInput(-5);  // inverted: a drag down raises the camera
  Seconds(1);
  EXPECT_FLOAT_EQ(freeLook->verticalValue(), 1);
  const float high = camera->transform().position().y;
  freeLook->SetVerticalInput(5);
  Seconds(1);
  EXPECT_FLOAT_EQ(freeLook->verticalValue(), 0);
  // The drop of more than 2 m ties the share to the camera's real height, so a share that changed
  // without moving the camera would fail.
  EXPECT_LT(camera->transform().position().y, high - 2);
}

struct PlaceCase {
  const char* name;
  float angle;
  Vector3 side;  // where the camera sits, seen from the character
};

TEST_F(RigTest, TheDrivenCameraOrbitsAndLooksAtTheCharacter) {
  const std::vector<PlaceCase> cases = {
      {"0: on the +z side", 0, {0, 0, 1}},
      {"90: on the +x side", 90, {1, 0, 0}},
      {"180: on the -z side, behind a character facing +z", 180, {0, 0, -1}},
  };
  // A height share of 0.5 puts the camera on the middle orbit, which is why orbits[1] supplies the
  // radius and height below.
  freeLook->SetVerticalValue(0.5f);
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    freeLook->SetHorizontalValue(c.angle);
    Frames();
    const Vector3 offset = camera->transform().position() - cook->transform().position();
    EXPECT_TRUE(Near(Flat(offset), c.side * freeLook->orbits[1].radius, 1e-3f));
    EXPECT_NEAR(offset.y, freeLook->orbits[1].height, 1e-3f);
    const Vector3 toLook = freeLook->LookPoint() - camera->transform().position();
    // For unit vectors a dot product above 0.999 lets the view be off by about 2.6 degrees at
    // most.
    EXPECT_GT(Vector3::Dot(camera->transform().forward(), toLook.Normalized()), 0.999f);
  }
  // The rig's own object stays put: it drives the main camera.
  EXPECT_EQ(freeLook->transform().position(), Vector3{});
}

struct WallCase {
  const char* name;
  float verticalValue;
  Vector3 at, size;  // the box on the line behind the cook; size.y 0: no box
  bool trigger;
  float distance;  // the camera's distance from the cook on the ground plane; 0: the orbit's
};

TEST_F(RigTest, AWallBehindTheCookPullsTheCameraInFrontOfItButALowCounterDoesNot) {
  // The cook at (5, 0, -3), the camera's orbit spot on its -z side (180).
  const float orbit = freeLook->orbits[1].radius;
  // A pulled-in distance is the wall's centre distance less half its thickness and a 0.3 m gap: 2
  // - 0.15 - 0.3 = 1.55. For the wall right behind, the same sum gives 0.5 - 0.15 - 0.3 = 0.05, so
  // the 0.8 m minimum applies instead.
  const std::vector<WallCase> cases = {
      {"nothing in the way", 0.5f, {}, {}, false, 0},
      {"a wall 2 m behind", 0.5f, {5, 1.6f, -5}, {8, 3.2f, 0.3f}, false, 2 - 0.15f - 0.3f},
      {"a wall right behind stops at the nearest distance",
       0.5f,
       {5, 1.6f, -3.5f},
       {8, 3.2f, 0.3f},
       false,
       0.8f},
      {"a counter 2 m behind is looked over", 0.5f, {5, 0.45f, -5}, {4, 0.9f, 1}, false, 0},
      {"a trigger volume is no wall", 0.5f, {5, 1.6f, -5}, {8, 3.2f, 0.3f}, true, 0},
      {"from the high orbit the camera looks over a low wall",
       1,
       {5, 1, -5},
       {8, 2, 0.3f},
       false,
       0},
  };
  for (const WallCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* wall = nullptr;
    if (c.size.y > 0) {
      wall = Wall(c.at, c.size);
      wall->GetComponent<engine::BoxCollider>()->SetIsTrigger(c.trigger);
    }
    freeLook->SetHorizontalValue(180);
    freeLook->SetVerticalValue(c.verticalValue);
    Seconds(1);  // room to ease back out after the case before
    // A height share of 1 lies on the high orbit, orbits[2]; the other cases use 0.5 and so the
    // middle one.
    const float radius = c.verticalValue == 1 ? freeLook->orbits[2].radius : orbit;
    const Vector3 offset = camera->transform().position() - cook->transform().position();
    EXPECT_NEAR(Flat(offset).Length(), c.distance > 0 ? c.distance : radius, 0.05f);
    EXPECT_LT(offset.z, 0) << "still behind the cook";
    const float height = freeLook->orbits[c.verticalValue == 1 ? 2 : 1].height;
    if (c.distance > 0)
      EXPECT_GT(offset.y, height + 0.2f) << "pulled in, it looks down over the cook";
    else
      EXPECT_NEAR(offset.y, height, 1e-3f);
    const Vector3 toLook = freeLook->LookPoint() - camera->transform().position();
    EXPECT_GT(Vector3::Dot(camera->transform().forward(), toLook.Normalized()), 0.999f);
    if (wall) {
      engine.Destroy(wall);
      Frames();
    }
  }

  SCOPED_TRACE("in at once when a wall comes between, back out gently once it has gone");
  freeLook->SetVerticalValue(0.5f);
  Seconds(1);
  auto distance = [&] {
    return Flat(camera->transform().position() - cook->transform().position()).Length();
  };
  ASSERT_NEAR(distance(), orbit, 0.05f);
  engine::GameObject* wall = Wall({5, 1.6f, -5}, {8, 3.2f, 0.3f});
  Frames();
  EXPECT_NEAR(distance(), 2 - 0.15f - 0.3f, 0.05f) << "the first frame with the wall";
  engine.Destroy(wall);
  Frames(3);
  // The wall held the camera at 1.55 m, so passing 1.6 shows that three frames have already moved
  // it outwards.
  EXPECT_GT(distance(), 1.6f);
  EXPECT_LT(distance(), orbit - 0.5f) << "on its way out, not there at once";
  Seconds(1);
  EXPECT_NEAR(distance(), orbit, 0.05f);
}

TEST_F(RigTest, TheRightStickTurnsItToo) {
  engine::Input::InjectGamepadAxis(engine::GamepadAxis::RightX, 1);
  Frames(30);
  // Thirty frames at 60 a second make half a second, so a full stick adds half the speed to a
  // start of 0.
  EXPECT_NEAR(freeLook->horizontalValue(), 30 * freeLook->xAxis.speed / 60, 0.5f);
  freeLook->readGamepad = false;
  // The stick is still held over at this point, so a steady angle shows that the switch stopped
  // the turning, not a released stick.
  const float held = freeLook->horizontalValue();
  Frames(10);
  EXPECT_FLOAT_EQ(freeLook->horizontalValue(), held);
}

struct RecentreCase {
  const char* name;
  float start, facing;  // orbit angle, and the cook's yaw
  float behind;         // the orbit angle behind the cook
};

TEST_F(RigTest, RecentringEasesRoundBehindTheCookAndCountsWhatItTurned) {
  const std::vector<RecentreCase> cases = {
      {"facing the camera, round one way", 10, 0, 180},
      {"facing the camera, round the other", 350, 0, 180},
      {"the short way, past 0", 20, 150, 330},
      {"almost behind", 175, 0, 180},
  };
  for (const RecentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Recentring stays off during the set-up, or the rig would leave the start angle before it is
    // checked.
    freeLook->recentre = false;
    freeLook->SetHorizontalValue(c.start);
    cook->transform().SetEulerAngles({0, c.facing, 0});
    Frames(30);
    EXPECT_FLOAT_EQ(freeLook->horizontalValue(), c.start) << "left alone while not asked";
    // The count carries on from case to case, so the total before this turn has to be subtracted.
    const double before = freeLook->recentredDegrees();
    freeLook->recentre = true;
    float last = c.start;
    for (int i = 0; i < 60; ++i) {
      Frames();
      // The remainder keeps a step across 0 small: from 359 to 1 it gives 2, not -358.
      const float step = std::remainder(freeLook->horizontalValue() - last, 360.0f);
      last = freeLook->horizontalValue();
      EXPECT_LE(std::fabs(step), freeLook->recentreSpeed / 60 + 1e-3f) << "frame " << i;
    }
    Seconds(3);
    EXPECT_NEAR(std::remainder(freeLook->horizontalValue() - c.behind, 360.0f), 0, 1.0f);
    // It went the short way, and says how far.
    const float gap = std::remainder(c.behind - c.start, 360.0f);
    // The count is signed. From 20 to 330 the gap is 310 brought into -180..180, which is -50; the
    // long way round would count 310.
    EXPECT_NEAR(freeLook->recentredDegrees() - before, gap, 1.0f);
    // The camera it places looks at the cook from behind.
    const Vector3 sight = Flat(cook->transform().position() - camera->transform().position());
    EXPECT_GT(Vector3::Dot(sight.Normalized(), Flat(cook->transform().forward())), 0.99f);
  }
}

TEST_F(RigTest, OperationsByNameAndBadValues) {
  // A call by name takes its arguments as text and returns an empty string on success. 540 is one
  // full turn and 180 more.
  ASSERT_EQ(engine::Registry::Invoke(*freeLook, "SetHorizontalValue", {"540"}), "");
  EXPECT_FLOAT_EQ(freeLook->horizontalValue(), 180);
  freeLook->SetHorizontalInput(std::nanf(""));
  freeLook->SetHorizontalValue(std::nanf(""));
  EXPECT_FLOAT_EQ(freeLook->horizontalValue(), 180);
  EXPECT_FLOAT_EQ(freeLook->xAxis.inputValue, 0);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("horizontal input"), HasSubstr("orbit angle")));
}

}  // namespace
}  // namespace kits_test
