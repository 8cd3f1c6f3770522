// Steering for thumbs on buttons, measured as a player feels it: the heading change per second
// with an arrow button held at a steady speed, how quickly that builds up and how quickly it
// stops when the thumb comes off; and what a wall does to a vehicle that hits it.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/bikekit/BikeController.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DriveInput.h"
#include "platform/carkit/DrivePanel.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using engine::Input;

float Yaw(const engine::Transform& t) {
  const Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// The two handlings as the game builds them: a motorbike and a van, each driven by the
// on-screen panel's buttons.
class SteeringTest : public KitsTest {
 protected:
  enum class Kind { Bike, Van };

  // A fresh vehicle and panel; the ones before, and a wall, go.
  void Build(Kind kind) {
    for (engine::GameObject* old : {panel, vehicle, wall})
      if (old) engine::Destroy(old);
    wall = nullptr;
    bike = nullptr;
    van = nullptr;
    Frames();
    panel = carkit::DrivePanel::Create(Canvas(), "Controls");
    if (kind == Kind::Bike) {
      vehicle = Make("Motorbike1");
      vehicle->tag = "Vehicle";
      auto* rb = vehicle->AddComponent<engine::Rigidbody>();
      rb->SetMass(220);
      vehicle->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 1.2f, 2});
      bike = vehicle->AddComponent<bikekit::BikeController>();
      ASSERT_TRUE(bike->input.BindPanel(*panel));
    } else {
      vehicle = VanBody("Van1");
      van = vehicle->AddComponent<carkit::CarController>();
      ASSERT_TRUE(van->input.BindPanel(*panel));
    }
  }
  const carkit::HandlingState& State() const { return bike ? bike->state() : van->state(); }
  engine::Rigidbody& Body() { return *vehicle->GetComponent<engine::Rigidbody>(); }

  // A finger on one of the panel's buttons, or off it.
  void Hold(const char* button, int finger = 1) {
    auto* rt = panel->transform().Find(button)->gameObject().GetComponent<engine::RectTransform>();
    const auto c = rt->worldCorners();
    Finger(finger, Input::Finger::Down, {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
  void Release(int finger = 1) { Finger(finger, Input::Finger::Up, {0, 0}); }

  // Frames with the vehicle held at `speed` along its nose, as a steady throttle would; returns
  // the heading change over them, degrees (positive right).
  float TurnAt(float speed, double seconds) {
    float turned = 0;
    float last = Yaw(vehicle->transform());
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      Body().SetVelocity(carkit::FlatForward(vehicle->transform()) * speed);
      Frames();
      const float now = Yaw(vehicle->transform());
      turned += std::remainder(now - last, 360.0f);
      last = now;
    }
    return turned;
  }

  engine::GameObject* panel = nullptr;
  engine::GameObject* vehicle = nullptr;
  engine::GameObject* wall = nullptr;
  bikekit::BikeController* bike = nullptr;
  carkit::CarController* van = nullptr;
};

// Degrees per second with the right arrow held, once the wheel has wound on. The bounds are the
// handling's design: lively enough to take a town corner at 10 m/s in about a second, slow
// enough at 15 m/s that a held arrow draws an arc a thumb can aim, and falling with speed.
struct RateCase {
  const char* name;
  bool bike;
  float speed;
  float low, high;
};

const RateCase kRates[] = {
    {"Motorbike5", true, 5, 80, 105},  {"Motorbike10", true, 10, 65, 90},
    {"Motorbike15", true, 15, 48, 70}, {"Van5", false, 5, 55, 78},
    {"Van10", false, 10, 50, 70},      {"Van15", false, 15, 38, 56},
};

class TurnRate : public SteeringTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TurnRate, AHeldArrowTurnsWithinItsBoundsAtThisSpeed) {
  const RateCase& c = GetParam();
  Build(c.bike ? Kind::Bike : Kind::Van);
  Frames();
  Hold(carkit::DriveInput::kRight);
  TurnAt(c.speed, 1);  // the wheel winds on
  const float rate = TurnAt(c.speed, 1);
  Release();
  fmt::print("[ turning  ] {}: {:.1f} deg/s at {:.0f} m/s with the right arrow held\n", c.name,
             rate, c.speed);
  RecordProperty("degreesPerSecond", fmt::format("{:.1f}", rate));
  EXPECT_GE(rate, c.low);
  EXPECT_LE(rate, c.high);
}

INSTANTIATE_TEST_SUITE_P(Handling, TurnRate, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SteeringTest, TheTurnRateFallsWithSpeedForBoth) {
  for (Kind kind : {Kind::Bike, Kind::Van}) {
    SCOPED_TRACE(kind == Kind::Bike ? "motorbike" : "van");
    carkit::HandlingTuning k;
    if (kind == Kind::Bike) k = bikekit::BikeController().tuning;
    float previous = 1e9f;
    for (float v : {5.0f, 8.0f, 11.0f, 15.0f, 19.0f}) {
      const float rate = carkit::FullLockTurnRate(k, v) * engine::kRad2Deg;
      EXPECT_LT(rate, previous) << "at " << v << " m/s";
      previous = rate;
    }
  }
}

TEST_F(SteeringTest, TheTurnBuildsUpOverAFractionOfASecondAndStopsWhenTheArrowIsLetGo) {
  for (Kind kind : {Kind::Bike, Kind::Van}) {
    SCOPED_TRACE(kind == Kind::Bike ? "motorbike" : "van");
    Build(kind);
    Frames();
    TurnAt(10, 0.5);
    Hold(carkit::DriveInput::kLeft);
    const float first = -TurnAt(10, 0.1);
    const float built = -TurnAt(10, 0.6);
    const float full = -TurnAt(10, 0.5) / 0.5f;
    // A tap of a tenth of a second nudges; held, the full rate comes within about half a second.
    EXPECT_LT(first / 0.1f, 0.4f * full);
    EXPECT_GT(full, 30);
    EXPECT_GT(-TurnAt(10, 0.1) / 0.1f, 0.95f * full);
    EXPECT_GT(built, 0);
    Release();
    TurnAt(10, 0.15);
    EXPECT_NEAR(State().steer, 0, 1e-6f) << "the wheel is back in the middle";
    EXPECT_LT(std::fabs(TurnAt(10, 0.5)), 0.5f) << "no turning once the arrow is let go";
  }
}

TEST_F(SteeringTest, AHeadOnKnockBouncesBackAndAGlancingOneSlidesAlongTheWall) {
  struct Case {
    const char* name;
    float yaw;  // of the van, the wall runs along x at z = 20
    bool slides;
  };
  for (const Case& c : {Case{"head on", 0, false}, Case{"glancing", 60, true}}) {
    SCOPED_TRACE(c.name);
    Build(Kind::Van);
    wall = Wall({0, 0, 20.5f}, {200, 3, 1});
    vehicle->transform().SetEulerAngles({0, c.yaw, 0});
    Frames();
    Hold(carkit::DriveInput::kAccelerate);
    int frames = 0;
    while (State().bumps == 0 && frames < 600) {
      // Straight at 12 m/s until the knock, as a player holding the throttle would arrive.
      if (State().speed < 12) Body().SetVelocity(carkit::FlatForward(vehicle->transform()) * 12);
      Frames();
      ++frames;
    }
    ASSERT_EQ(State().bumps, 1) << "no knock counted";
    EXPECT_GT(State().lastBump, 4);
    const Vector3 at = vehicle->transform().position();
    Release();
    Frames(12);
    const Vector3 after = vehicle->transform().position();
    EXPECT_LT(after.z, 20) << "not into the wall";
    if (c.slides) {
      EXPECT_GT(after.x - at.x, 1) << "on along the wall";
      EXPECT_LT(std::fabs(std::remainder(Yaw(vehicle->transform()) - 90, 360.0f)),
                std::fabs(std::remainder(c.yaw - 90, 360.0f)))
          << "the nose swung along the wall";
    } else {
      EXPECT_LT(after.z, at.z - 0.2f) << "backed off the wall";
      EXPECT_NEAR(after.x, at.x, 0.2f);
    }
  }
}

}  // namespace
}  // namespace kits_test
