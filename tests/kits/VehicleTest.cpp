/*
 * Drives a van and a motorbike through simulated seconds and checks their motion, input, sound and
 * follow cameras. Most tests hold a drive and steer pair on the controller, let frames run, and
 * read back position, speed or state; one feeds keys, a trigger and panel buttons instead and
 * reads the resulting command. Held input stays in force until it is replaced or released, so a
 * test that moves on to another phase must change it first. Cameras and sounds are measured after
 * frames have run, because they follow the vehicle's state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/bikekit/BikeCamera.h"
#include "platform/bikekit/BikeController.h"
#include "platform/carkit/CarCamera.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DriveInput.h"
#include "platform/carkit/DrivePanel.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/input/GamepadAxis.h"
#include "platform/engine/core/Registry.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using bikekit::BikeCamera;
using bikekit::BikeController;
using carkit::CarCamera;
using carkit::CarController;
using engine::Input;
using engine::KeyCode;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The heading is 0 along +z and 90 along +x, and grows to the right. It comes back within
// -180..180, so a turn of 200 degrees would read as -160.
float YawOf(const engine::Transform& t) {
  const Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// The van starts at rest with its nose along +z, so distance down the road reads as z and drift as
// x. Its controller is enabled from the start.
class VanTest : public KitsTest {
 protected:
  VanTest() {
    van = VanBody("Van1");
    car = van->AddComponent<CarController>();
  }
  Vector3 Position() const { return van->transform().position(); }

  engine::GameObject* van;
  CarController* car;
};

TEST_F(VanTest, FullThrottleTakesItDownTheRoadUpToTopSpeed) {
  // The first value is the pedal, where a negative one brakes and then reverses; the second is the
  // steering, positive to the right.
  car->HoldInput(1, 0);
  Seconds(5);
  EXPECT_GT(Position().z, 45);
  EXPECT_NEAR(Position().x, 0, 0.01f);
  EXPECT_GT(car->speed(), 15);
  float fastest = 0;
  // Ten more seconds let the van reach its top speed. Keeping the fastest frame catches a brief
  // overshoot that a single reading at the end could miss.
  for (int i = 0; i < 600; ++i) {
    Frames();
    fastest = std::max(fastest, car->speed());
  }
  EXPECT_LE(fastest, car->tuning.maxSpeed + 1e-3f);
  EXPECT_GT(fastest, car->tuning.maxSpeed * 0.97f);

  SCOPED_TRACE("letting go, it rolls to a stop");
  car->ReleaseInput();
  Seconds(20);
  EXPECT_NEAR(car->speed(), 0, 1e-3f);
}

TEST_F(VanTest, SteeringTurnsItTheWayTheWheelPoints) {
  struct Case {
    const char* name;
    float steer;
  };
  for (const Case& c : {Case{"right", 1}, Case{"left", -1}}) {
    SCOPED_TRACE(c.name);
    // Each direction starts from the same place and heading, or the left turn would be measured
    // from where the right turn ended.
    van->transform().SetPosition({});
    van->transform().SetEulerAngles({0, 0, 0});
    car->HoldInput(1, 0);
    Seconds(1);
    car->HoldInput(1, c.steer);
    Seconds(1.5);
    // Multiplying by the steering sign lets one check serve both ways: a yaw of -40 with steer -1
    // gives 40.
    EXPECT_GT(YawOf(van->transform()) * c.steer, 30);
    EXPECT_GT(Position().x * c.steer, 1);
    car->HoldInput(-1, 0);
    Seconds(2);
    car->ReleaseInput();
    Frames();
  }
}

TEST_F(VanTest, SteeringWeakensWithSpeed) {
  // A light throttle keeps the van slow, so nearly the full steering angle is still available.
  car->HoldInput(0.2f, 1);
  Seconds(1);
  const float slowAngle = car->state().steerAngle;
  // On a straight first, so that the speed builds.
  car->HoldInput(1, 0);
  Seconds(8);
  car->HoldInput(1, 1);
  Seconds(0.5);
  EXPECT_GT(slowAngle, 0.9f * car->tuning.maxSteerAngle);
  EXPECT_LT(car->state().steerAngle, 0.5f * car->tuning.maxSteerAngle);
}

TEST_F(VanTest, TheBrakeStopsItAndThenBacksItUp) {
  car->HoldInput(1, 0);
  Seconds(3);
  const float z = Position().z;
  car->HoldInput(-1, 0);
  Frames();
  EXPECT_LT(car->state().pedal, 0);
  Seconds(1);
  EXPECT_LT(Position().z - z, 12);  // stopped well short of where it would have rolled
  Seconds(4);
  // Speed is signed along the nose, so backing up reads as negative and the reverse limit is a
  // lower bound.
  EXPECT_LT(car->speed(), -car->tuning.maxReverseSpeed * 0.9f);
  EXPECT_GE(car->speed(), -car->tuning.maxReverseSpeed - 1e-3f);
}

TEST_F(VanTest, AStaticWallStopsItInsteadOfLettingItThrough) {
  Wall({0, 0, 30}, {20, 3, 1});
  car->HoldInput(1, 0);
  Seconds(8);
  // The wall's near face is at 29.5 and the van's nose 2.3 m ahead of its centre.
  EXPECT_LT(Position().z, 29.5f - 2.3f + 0.05f);
  // The nose touches at 29.5 - 2.3 = 27.2, so the centre must end between 26.7 and 27.25. The
  // lower limit catches a van that stops short or is thrown back.
  EXPECT_GT(Position().z, 29.5f - 2.3f - 0.5f);
  EXPECT_NEAR(car->speed(), 0, 0.5f);
}

TEST_F(VanTest, TheTyresTakeOutSidewaysSlip) {
  Frames();
  // The van faces +z, so this velocity along x is pure sideways slip.
  van->GetComponent<engine::Rigidbody>()->SetVelocity({8, 0, 0});
  car->HoldInput(0, 0);
  Seconds(0.5);
  EXPECT_LT(std::fabs(van->GetComponent<engine::Rigidbody>()->velocity().x), 0.1f);
}

TEST_F(VanTest, ADisabledControllerDoesNotDriveAndPutsTheHandbrakeOn) {
  car->HoldInput(1, 0);
  Seconds(2);
  ASSERT_GT(car->speed(), 5);
  car->SetEnabled(false);
  Frames();
  // The place is taken one frame after switching off, and the van may then move 2 cm in a second,
  // so it has to stop almost at once from over 5 m/s.
  const Vector3 at = Position();
  Seconds(1);
  EXPECT_TRUE(Near(Position(), at, 0.02f));
  // No new input is given: the throttle held before the switch-off is still there and drives the
  // van on.
  car->SetEnabled(true);
  Seconds(1);
  EXPECT_GT(Position().z, at.z + 1);
}

TEST_F(VanTest, BadHeldInputAndAMissingBodyAreNamed) {
  // An infinite value is refused outright and leaves nothing held, while the 3 below is accepted
  // with a warning and limited to 1.
  car->HoldInput(std::numeric_limits<float>::infinity(), 0);
  EXPECT_FALSE(car->hasHeldInput());
  car->HoldInput(3, 0);
  EXPECT_TRUE(car->hasHeldInput());
  EXPECT_FLOAT_EQ(car->command().throttle, 0);  // not stepped yet
  Frames();
  EXPECT_FLOAT_EQ(car->command().throttle, 1);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("not a pair of numbers")));
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("outside -1..1")));

  // Clearing the log lets the next check expect exactly one error. Five frames run before it, so a
  // controller that complained on every frame would fail.
  log.Clear();
  engine::GameObject* shell = Make("Shell");
  shell->AddComponent<CarController>();
  Frames(5);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("no Rigidbody")));
}

TEST_F(VanTest, KeysAndThePanelButtonsDrive) {
  engine::GameObject* panel = carkit::DrivePanel::Create(Canvas(), "carControlPanel");
  ASSERT_TRUE(car->input.BindPanel(*panel));
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    const char* button;  // held by a finger, or null
    float rightTrigger;
    carkit::DriveCommand expected;
  };
  // The expected command lists throttle, brake and steer. Braking is a positive value of its own
  // here, unlike the negative pedal passed to HoldInput.
  const std::vector<Case> cases = {
      {"W", {KeyCode::W}, nullptr, 0, {1, 0, 0}},
      {"down arrow", {KeyCode::DownArrow}, nullptr, 0, {0, 1, 0}},
      {"A and up arrow", {KeyCode::A, KeyCode::UpArrow}, nullptr, 0, {1, 0, -1}},
      {"D", {KeyCode::D}, nullptr, 0, {0, 0, 1}},
      {"accelerator button", {}, carkit::DriveInput::kAccelerate, 0, {1, 0, 0}},
      {"brake button", {}, carkit::DriveInput::kBrake, 0, {0, 1, 0}},
      {"left button", {}, carkit::DriveInput::kLeft, 0, {0, 0, -1}},
      {"right button and S", {KeyCode::S}, carkit::DriveInput::kRight, 0, {0, 1, 1}},
      {"right trigger", {}, nullptr, 0.6f, {0.6f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeyCode k : c.keys) Key(k, true);
    Input::InjectGamepadAxis(engine::GamepadAxis::RightTrigger, c.rightTrigger);
    if (c.button) {
      auto* rt =
          panel->transform().Find(c.button)->gameObject().GetComponent<engine::RectTransform>();
      const auto corners = rt->worldCorners();
      // Corners 0 and 2 are opposite each other, so their average is the button's middle. Corners
      // at (100, 50) and (180, 130) give (140, 90).
      Finger(1, Input::Finger::Down,
             Vector2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    }
    Frames(2);
    EXPECT_FLOAT_EQ(car->command().throttle, c.expected.throttle);
    EXPECT_FLOAT_EQ(car->command().brake, c.expected.brake);
    EXPECT_FLOAT_EQ(car->command().steer, c.expected.steer);
    for (KeyCode k : c.keys) Key(k, false);
    Input::InjectGamepadAxis(engine::GamepadAxis::RightTrigger, 0);
    if (c.button) Finger(1, Input::Finger::Up, {0, 0});
    // The frames after letting go bring the command back to neutral, so a key or finger from this
    // case cannot count in the next.
    Frames(2);
    EXPECT_FLOAT_EQ(car->command().throttle, 0);
    EXPECT_FLOAT_EQ(car->command().steer, 0);
  }

  SCOPED_TRACE("a hidden panel's buttons are not held");
  auto* accel = panel->transform().Find(carkit::DriveInput::kAccelerate);
  const auto corners = accel->gameObject().GetComponent<engine::RectTransform>()->worldCorners();
  const Vector2 mid{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  Finger(1, Input::Finger::Down, mid);
  Frames(2);
  ASSERT_FLOAT_EQ(car->command().throttle, 1);
  // The finger is never lifted, so the throttle can fall to 0 only because the panel was hidden.
  panel->SetActive(false);
  Frames(2);
  EXPECT_FLOAT_EQ(car->command().throttle, 0);
}

TEST_F(VanTest, TheCarCameraKeepsItsDistanceAndHeightBehind) {
  engine::GameObject* camObj = Make("CarCamera");
  camObj->AddComponent<engine::Camera>();
  auto* cam = camObj->AddComponent<CarCamera>();
  struct Case {
    const char* name;
    float distance, height;
  };
  car->HoldInput(1, 0.6f);
  for (const Case& c : {Case{"Van1", 9, 3}, Case{"Van2", 11, 4}}) {
    SCOPED_TRACE(c.name);
    cam->thirdPersonDistance = c.distance;
    cam->thirdPersonHeight = c.height;
    // Turning, then straight so that the camera swings in behind.
    car->HoldInput(1, 0.6f);
    Seconds(1.5);
    car->HoldInput(1, 0);
    Seconds(3);
    const Vector3 offset = camObj->transform().position() - van->transform().position();
    EXPECT_NEAR(Flat(offset).Length(), c.distance, 1e-3f);
    EXPECT_NEAR(offset.y, c.height, 1e-3f);
    // A dot product of exactly minus the distance means that the whole flat offset points straight
    // back from the nose. The length check alone would also accept a camera at the side.
    EXPECT_NEAR(Vector3::Dot(Flat(offset), Flat(van->transform().forward())), -c.distance, 0.05f);
    // It looks at the van.
    EXPECT_GT(Vector3::Dot(camObj->transform().forward(), (offset * -1).Normalized()), 0.98f);
  }
}

TEST_F(VanTest, ABuildingBehindTheVanPullsItsCameraInFrontOfIt) {
  engine::GameObject* camObj = Make("CarCamera");
  auto* cam = camObj->AddComponent<CarCamera>();
  cam->thirdPersonDistance = 9;
  cam->thirdPersonHeight = 3;
  const Vector3 back = van->transform().forward() * -1;
  engine::GameObject* wall =
      Wall(van->transform().position() + back * 5 + Vector3{0, 3, 0}, {12, 6, 0.4f});
  // Turning the wall to face the van at its own height keeps it upright, with its thin side along
  // the line to the van.
  wall->transform().LookAt(van->transform().position() + Vector3{0, 3, 0});
  Frames(2);
  const Vector3 offset = camObj->transform().position() - van->transform().position();
  // The wall's centre is 5 m back, less half its 0.4 m thickness and a 0.3 m gap, which leaves 4.5
  // m.
  EXPECT_NEAR(Vector3::Dot(Flat(offset), back), 5 - 0.2f - 0.3f, 0.05f) << "before the wall";
  EXPECT_GT(offset.y, 3) << "and higher, looking down at the van";
  EXPECT_GT(Vector3::Dot(camObj->transform().forward(), (offset * -1).Normalized()), 0.9f);
  engine.Destroy(wall);
  auto distance = [&] {
    return Flat(camObj->transform().position() - van->transform().position()).Length();
  };
  Frames(3);
  EXPECT_LT(distance(), 8) << "easing back out, not there at once";
  Seconds(1);
  EXPECT_NEAR(distance(), 9, 1e-3f) << "back at its distance once the way is clear";
}

TEST_F(VanTest, TheCarCameraFollowsWhicheverVanIsDriven) {
  engine::GameObject* other = VanBody("Van2", {20, 0, 0});
  auto* otherCar = other->AddComponent<CarController>();
  // The second van is switched off before the first frame, so the camera has just one driven van
  // to find.
  otherCar->SetEnabled(false);
  engine::GameObject* camObj = Make("CarCamera");
  auto* cam = camObj->AddComponent<CarCamera>();
  Frames();
  EXPECT_EQ(cam->Followed(), &van->transform());
  car->SetEnabled(false);
  otherCar->SetEnabled(true);
  Frames();
  EXPECT_EQ(cam->Followed(), &other->transform());
  // One frame is enough to bring the camera over to x = 20, so a change of van is a jump and not a
  // slow pan.
  EXPECT_NEAR(camObj->transform().position().x, 20, 1e-3f);
}

TEST_F(VanTest, TheEngineIsHeardWhileDrivenWithAPitchThatRisesWithSpeed) {
  engine::AudioSource* source = car->engineSource.get();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->clip(), CarController::EngineLoop());
  Frames();
  EXPECT_TRUE(source->isPlaying()) << "a driven van's engine runs";
  EXPECT_TRUE(source->loop);
  const float idle = source->pitch;
  EXPECT_NEAR(idle, car->idlePitch, 1e-4f);
  car->HoldInput(1, 0);
  Seconds(4);
  EXPECT_GT(source->pitch, idle + 0.4f);
  EXPECT_LE(source->pitch, car->topPitch + 1e-4f);
  // The pedal is let go at 0.5 m/s, because holding it longer would back the van up and raise its
  // speed again in the other direction.
  car->HoldInput(-1, 0);
  while (car->speed() > 0.5f) Frames();
  car->ReleaseInput();
  Frames(2);
  EXPECT_LT(source->pitch, idle + 0.1f) << "it falls again as the van slows";

  car->SetEnabled(false);
  Frames();
  EXPECT_FALSE(source->isPlaying()) << "parked, the engine is off";
  car->SetEnabled(true);
  Frames();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(VanTest, TheEngineLoopHoldsWholeCyclesSoItJoinsWithoutASeam) {
  auto clip = CarController::EngineLoop();
  // One cycle of a 45 Hz tone in samples; at 44100 samples a second that is 980. A clip whose
  // length is a multiple of it ends where a cycle ends.
  const size_t period = engine::AudioClip::kSampleRate / 45;
  ASSERT_GT(clip->frames(), period);
  EXPECT_EQ(clip->frames() % period, 0u);
  // Each offset compares a sample in the last cycle with its partner in the first. An offset must
  // be smaller than the period, or the index would run past the clip's end.
  for (size_t k : {size_t{0}, size_t{1}, size_t{100}, size_t{500}})
    EXPECT_NEAR(clip->Sample(clip->frames() - period + k), clip->Sample(k), 2e-3f) << k;
}

// A knock into a wall is heard from the vehicle and shakes the follow camera for a moment; a
// gentle push against the wall is neither.
TEST_F(VanTest, AKnockIsHeardAndShakesTheCameraForAMoment) {
  engine::GameObject* camObj = Make("CarCamera");
  camObj->AddComponent<engine::Camera>();
  auto* cam = camObj->AddComponent<CarCamera>();
  Wall({0, 0, 30}, {20, 3, 1});
  engine::AudioSource* knock = car->knockSource.get();
  ASSERT_NE(knock, nullptr);
  car->HoldInput(1, 0);
  // The cap of 600 frames, ten seconds, ends the loop if no knock ever comes; the count check then
  // fails instead of the test hanging.
  int frames = 0;
  while (car->state().bumps == 0 && frames++ < 600) Frames();
  ASSERT_EQ(car->state().bumps, 1);
  EXPECT_TRUE(knock->isPlaying());
  EXPECT_GT(knock->volume, 0.9f) << "a knock at " << car->state().lastBump << " m/s is loud";
  // The camera gets one more frame after the knock to take it up before its shake is read.
  Frames();
  EXPECT_GT(cam->shake(), 0.1f);
  Seconds(0.6);
  EXPECT_EQ(cam->shake(), 0) << "the shake has died away";

  SCOPED_TRACE("creeping into the wall is no knock");
  // The van has leaned on the wall under full throttle since the knock, so the count is taken
  // again here and only the creeping is judged.
  const int before = car->state().bumps;
  car->HoldInput(0.3f, 0);
  Seconds(3);
  EXPECT_EQ(car->state().bumps, before);
  EXPECT_EQ(cam->shake(), 0);
}

// The bike carries its visible model as a child object, so the model can lean while the body with
// the collider stays upright. The child is made before the controller is added.
class BikeTest : public KitsTest {
 protected:
  BikeTest() {
    bike = Make("Motorbike1");
    bike->tag = "Vehicle";
    auto* rb = bike->AddComponent<engine::Rigidbody>();
    rb->SetMass(220);
    bike->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 1.2f, 2});
    model = Make("Model", &bike->transform());
    rider = bike->AddComponent<BikeController>();
  }

  engine::GameObject* bike;
  engine::GameObject* model;
  BikeController* rider;
};

TEST_F(BikeTest, TheLeanFollowsTheSteeringAndGrowsWithSpeed) {
  // The fixture never assigns the lean root, so the controller must have found the model by itself
  // before any frame has run.
  ASSERT_EQ(rider->leanRoot.get(), &model->transform());
  struct Case {
    const char* name;
    float steer;
  };
  for (const Case& c : {Case{"right", 1}, Case{"left", -1}}) {
    SCOPED_TRACE(c.name);
    rider->HoldInput(1, 0);
    Seconds(2);
    EXPECT_NEAR(rider->lean(), 0, 0.01f);
    rider->HoldInput(1, c.steer);
    Seconds(1);
    EXPECT_GT(rider->lean() * c.steer, 0.8f * rider->maxLean);
    // The model's up tilts into the turn.
    EXPECT_GT(Vector3::Dot(model->transform().up(), bike->transform().right()) * c.steer, 0.3f);
    rider->HoldInput(-1, 0);
    Seconds(3);
    rider->ReleaseInput();
    Frames();
  }

  SCOPED_TRACE("at a standstill the wheel turns but the bike stays upright");
  // The braking before this can leave the bike rolling backwards, so its velocity is cleared to
  // get a true standstill.
  bike->GetComponent<engine::Rigidbody>()->SetVelocity({});
  rider->HoldInput(0, 1);
  Seconds(1);
  EXPECT_NEAR(rider->lean(), 0, 0.5f);
}

TEST_F(BikeTest, TheAccelerationValueGoesNegativeWhileBraking) {
  rider->HoldInput(1, 0);
  Seconds(1);
  EXPECT_GT(rider->acceleration(), 0);
  rider->HoldInput(-1, 0);
  Frames();
  EXPECT_LT(rider->acceleration(), 0);
  EXPECT_GT(rider->speed(), 0);  // braking, not yet backing up
  Seconds(3);
  EXPECT_LT(rider->acceleration(), 0);
  EXPECT_LT(rider->speed(), 0);
  rider->ReleaseInput();
  Frames();
  // The value is exactly 0 one frame after letting go, so it follows the held input and not the
  // measured change in speed.
  EXPECT_FLOAT_EQ(rider->acceleration(), 0);
}

TEST_F(BikeTest, TheEngineSoundPlaysAPitchThatRisesWithSpeed) {
  engine::AudioSource* source = rider->engineSource.get();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->clip(), BikeController::EngineLoop());
  // The bike's engine stays silent until it is asked for, whereas the van's runs whenever its
  // controller is enabled.
  EXPECT_FALSE(source->isPlaying());

  rider->SetEngineSound(true);
  Frames();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop);
  const float idle = source->pitch;
  EXPECT_NEAR(idle, rider->idlePitch, 1e-4f);
  rider->HoldInput(1, 0);
  Seconds(3);
  EXPECT_GT(source->pitch, idle + 0.5f);
  EXPECT_LE(source->pitch, rider->topPitch + 1e-4f);

  ASSERT_EQ(engine::Registry::Invoke(*rider, "SetEngineSound", {"false"}), "");
  Frames();
  EXPECT_FALSE(source->isPlaying());

  SCOPED_TRACE("switched on while the bike is hidden, it starts when shown");
  bike->SetActive(false);
  // The request is made while the bike is inactive and is not repeated, so the controller has to
  // remember it until the bike is shown.
  rider->SetEngineSound(true);
  Frames();
  EXPECT_FALSE(source->isPlaying());
  bike->SetActive(true);
  Frames();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(BikeTest, TheEngineLoopHoldsWholeCyclesSoItJoinsWithoutASeam) {
  auto clip = BikeController::EngineLoop();
  ASSERT_NE(clip, nullptr);
  const size_t period = engine::AudioClip::kSampleRate / 50;  // the lowest tone's cycle
  ASSERT_GT(clip->frames(), period);
  EXPECT_EQ(clip->frames() % period, 0u);
  // The last cycle is the first one again, so the loop's end runs on into its start.
  for (size_t k : {size_t{0}, size_t{1}, size_t{100}, size_t{500}})
    EXPECT_NEAR(clip->Sample(clip->frames() - period + k), clip->Sample(k), 2e-3f) << k;
}

TEST_F(BikeTest, AKnockIsHeardAndShakesTheBikeCamera) {
  engine::GameObject* main = Make("Main Camera");
  main->AddComponent<engine::Camera>();
  auto* cam = main->AddComponent<BikeCamera>();
  // This camera is told what to follow; the car camera in the van tests finds the driven van
  // without being given one.
  cam->target = &bike->transform();
  Wall({0, 0, 25}, {20, 3, 1});
  rider->HoldInput(1, 0);
  int frames = 0;
  while (rider->state().bumps == 0 && frames++ < 600) Frames();
  ASSERT_EQ(rider->state().bumps, 1);
  EXPECT_TRUE(rider->knockSource->isPlaying());
  Frames();
  EXPECT_GT(cam->shake(), 0.1f);
  // The wall's near face is at 24.5 and half the bike's 2 m length lies ahead of its centre, so
  // the centre must stay below 23.5.
  EXPECT_LT(bike->transform().position().z, 25 - 0.5f - 1) << "the nose stays out of the wall";
}

TEST_F(BikeTest, TheBikeCameraStaysBehindItsTarget) {
  engine::GameObject* main = Make("Main Camera");
  auto* cam = main->AddComponent<BikeCamera>();
  cam->target = &bike->transform();
  rider->HoldInput(1, 0.7f);
  Seconds(1.5);
  rider->HoldInput(1, 0);
  Seconds(3);
  const Vector3 offset = main->transform().position() - bike->transform().position();
  EXPECT_NEAR(Flat(offset).Length(), cam->distance, 1e-3f);
  EXPECT_NEAR(offset.y, cam->height, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(Flat(offset), Flat(bike->transform().forward())), -cam->distance, 0.05f);

  SCOPED_TRACE("a new target is followed from the next frame");
  engine::GameObject* other = Make("Motorbike2");
  other->transform().SetPosition({-30, 0, 5});
  cam->target = &other->transform();
  Frames();
  // The new target stands at height 0, so the camera's height can be flattened away and the
  // distance compared on the ground. A single frame must be enough to get there.
  EXPECT_NEAR(Vector3::Distance(Flat(main->transform().position()), {-30, 0, 5}), cam->distance,
              1e-3f);
}

}  // namespace
}  // namespace kits_test
