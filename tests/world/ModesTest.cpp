// Control modes and cameras: which cameras, camera scripts and panels each mode turns on, the
// van camera's tuning, the clock close-up and the walking camera's orbit at level load.

#include <cmath>

#include "game/progress/GameConstants.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

using game::GameConstants;

// Checks what SettingManager switches when the control mode changes or the clock close-up opens
// and closes. Start builds the scene for a chosen vehicle, then the tests call SetCamera or
// SetClockCamera and read the cameras, camera scripts, control panels and joystick that should
// follow. Some effects are checked straight after the call and others after frames have run, and
// finger input needs a frame to arrive.
class ModesTest : public WorldTest {
 protected:
  // The choice is stored before Build, so the scene finds it whether it reads it while being built
  // or in its first frame.
  void Start(int selected = 0) {
    engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, selected);
    Build();
    Frames(1);
  }
  // Reads the flag through the field lookup by name, so renaming followVan breaks this helper at
  // run time and not at compile time.
  bool FollowVan() { return std::get<bool>(Field(*settings, "SettingManager", "followVan")); }
};

TEST_F(ModesTest, EachModeHasItsCamerasScriptsAndPanel) {
  struct Row {
    Controls controls;
    bool main, rig, car, look, bike, vanTuning, walking;
    int panel;  // 0 walking, 1 bike, 2 van, -1 none
  };
  // VAN is the one mode that turns the main camera off, because it uses the car camera object
  // instead. QUAD_COPTER keeps the main camera but has no rig, camera script or panel.
  const Row rows[] = {
      {Controls::PLAYER, true, true, false, true, false, false, true, 0},
      {Controls::BIKE, true, false, false, false, true, false, false, 1},
      {Controls::VAN, false, false, true, false, false, true, false, 2},
      {Controls::QUAD_COPTER, true, false, false, false, false, false, false, -1},
  };
  Start();
  // Every mode from every other, so that no row depends on what came before.
  for (const Row& from : rows)
    for (const Row& r : rows) {
      SCOPED_TRACE(::testing::Message()
                   << "from " << int(from.controls) << " to " << int(r.controls));
      // The first call only sets up the state to leave. Four modes by four give sixteen changes,
      // including a mode to itself; going from VAN to PLAYER, for example, must bring the main
      // camera back.
      settings->SetCamera(from.controls);
      settings->SetCamera(r.controls);
      EXPECT_EQ(settings->mainCamera->activeSelf(), r.main);
      EXPECT_EQ(settings->playerCamera->activeSelf(), r.rig);
      EXPECT_EQ(settings->carCameraObject->activeSelf(), r.car);
      EXPECT_EQ(look->enabled(), r.look);
      EXPECT_EQ(bikeCamera->enabled(), r.bike);
      EXPECT_EQ(FollowVan(), r.vanTuning);
      EXPECT_EQ(settings->allowPlayerControls, r.walking);
      // A panel value of -1 equals none of 0, 1 and 2, so such a row expects all three panels off.
      EXPECT_EQ(ui->playerControlPanel->activeSelf(), r.panel == 0);
      EXPECT_EQ(ui->bikeControlPanel->activeSelf(), r.panel == 1);
      EXPECT_EQ(ui->carControlPanel->activeSelf(), r.panel == 2);
    }
}

TEST_F(ModesTest, TheSceneStartsOnFootWithTheClockCameraOff) {
  Start();
  EXPECT_TRUE(settings->allowPlayerControls);
  EXPECT_TRUE(look->enabled());
  EXPECT_FALSE(settings->clockCamera->activeSelf());
  EXPECT_TRUE(settings->playerCamera->activeSelf());
  EXPECT_TRUE(ui->playerControlPanel->activeSelf());
  EXPECT_EQ(std::get<engine::Object*>(Field(*settings, "SettingManager", "cameraController")),
            look);
}

TEST_F(ModesTest, TheBikeCameraFollowsTheCurrentVehicle) {
  Start(1);
  settings->SetCamera(Controls::BIKE);
  // Vehicle 1 is not the default choice, so a target fixed to the first vehicle would fail here.
  EXPECT_EQ(bikeCamera->target.get(), &Vehicle(1)->transform());
}

TEST_F(ModesTest, TheVanCameraIsTunedToTheVanInEveryFrameOverOtherWrites) {
  struct Case {
    int selected;
    Controls controls;
    float distance, height;  // what each frame ends with
  };
  constexpr float kOtherDistance = 1.5f, kOtherHeight = 0.5f;
  // The tuning needs both VAN mode and one of the two vans: vehicle 2 ends at 9 and 3, vehicle 3
  // at 11 and 4. With vehicle 0 in VAN mode, or a van in another mode, the other writer's values
  // stay.
  const Case cases[] = {
      {2, Controls::VAN, 9, 3},
      {3, Controls::VAN, 11, 4},
      {0, Controls::VAN, kOtherDistance, kOtherHeight},
      {3, Controls::BIKE, kOtherDistance, kOtherHeight},
      {3, Controls::PLAYER, kOtherDistance, kOtherHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "vehicle " << c.selected << ", mode " << int(c.controls));
    engine_ = std::make_unique<engine::Engine>();
    Start(c.selected);
    settings->SetCamera(c.controls);
    // The other values are written again before each frame, so tuning the camera once on entering
    // the mode would fail from the first frame on.
    for (int frame = 0; frame < 3; ++frame) {
      carCamera->thirdPersonDistance = kOtherDistance;
      carCamera->thirdPersonHeight = kOtherHeight;
      Frames(1);
      EXPECT_EQ(carCamera->thirdPersonDistance, c.distance) << "frame " << frame;
      EXPECT_EQ(carCamera->thirdPersonHeight, c.height) << "frame " << frame;
    }
  }
}

TEST_F(ModesTest, TheClockCameraTurnsToTheClockAndThenMovesToItsSpot) {
  Start();
  GameObject* clock = models->clock.get();
  clock->transform().SetPosition({10, 2, 0});
  // The clock's sixth child marks where the camera goes. It is placed after the clock, because
  // moving the parent would carry it along.
  clock->transform().GetChild(5)->SetPosition({10, 2, -3});
  Transform& camera = settings->clockCamera->transform();
  camera.SetPosition({0, 2, 0});
  // Turning must come before moving. From (0, 2, 0) the clock at (10, 2, 0) lies along +x; from
  // the spot at (10, 2, -3) it would lie along +z, and the camera would face the wrong way.
  settings->SetClockCamera(true);
  EXPECT_TRUE(settings->clockCamera->activeSelf());
  EXPECT_FALSE(settings->playerCamera->activeSelf());
  EXPECT_TRUE(Near(camera.position(), {10, 2, -3}, 1e-4f));
  // The direction was taken from where it stood before the move: along +x.
  EXPECT_TRUE(Near(camera.forward(), {1, 0, 0}, 1e-4f));
  settings->SetClockCamera(false);
  EXPECT_FALSE(settings->clockCamera->activeSelf());
  EXPECT_TRUE(settings->playerCamera->activeSelf());
}

TEST_F(ModesTest, TheJoystickHidesWithTheClockCloseUpAndItsHeldFingerWalksNobodyAfter) {
  using F = engine::Input::Finger;
  constexpr Vector2 kStick{260, 260}, kView{1200, 600};
  Start();
  // A thumb pushing the joystick forward when the close-up comes.
  Finger(1, F::Down, kStick);
  Frames(1);
  // A push of 120 pixels up from where the thumb landed, enough to pass the half-deflection check
  // below.
  Finger(1, F::Move, {kStick.x, kStick.y + 120});
  Frames(1);
  ASSERT_TRUE(stick->isHeld());
  ASSERT_GT(std::fabs(stick->Vertical()), 0.5f);

  // The joystick is hidden and lets go of its finger within this call. The checks that follow run
  // before any frame.
  settings->SetClockCamera(true);
  EXPECT_FALSE(stick->gameObject().activeSelf()) << "no joystick over the clock";
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(stick->Direction(), (Vector2{0, 0}));
  // The finger keeps moving while the joystick is hidden, which must not bring it back.
  Finger(1, F::Move, {kStick.x + 10, kStick.y + 125});
  Frames(2);
  EXPECT_FALSE(stick->gameObject().activeSelf());

  settings->SetClockCamera(false);
  EXPECT_TRUE(stick->gameObject().activeSelf()) << "the joystick is back for the walk";
  EXPECT_TRUE(stick->gameObject().activeInHierarchy());
  // The same thumb, still down and still pushing, neither walks the cook nor turns the view.
  const Vector3 before = cook->transform().position();
  for (int i = 0; i < 10; ++i) {
    // The x value alternates between 260 and 268, so each frame brings a real movement and not a
    // repeat of the last position.
    Finger(1, F::Move, {kStick.x + float(i % 2) * 8, kStick.y + 120});
    Frames(1);
    EXPECT_FALSE(stick->isHeld()) << "frame " << i;
    EXPECT_EQ(stick->Direction(), (Vector2{0, 0})) << "frame " << i;
    EXPECT_EQ(freeLook->xAxis.inputValue, 0) << "frame " << i;
  }
  EXPECT_LT((cook->transform().position() - before).Length(), 0.05f);
  // Lifted and put down again, it walks as before; a drag beside it still looks.
  Finger(1, F::Up, {kStick.x, kStick.y + 120});
  Frames(1);
  // New finger ids: 2 lands on the joystick and 3 beside it in the same frame, so each must go to
  // its own control.
  Finger(2, F::Down, kStick);
  Finger(3, F::Down, kView);
  Frames(1);
  Finger(2, F::Move, {kStick.x, kStick.y + 120});
  Finger(3, F::Move, {kView.x + 30, kView.y});
  Frames(1);
  EXPECT_EQ(stick->fingerId(), 2);
  EXPECT_GT(std::fabs(stick->Vertical()), 0.5f);
  EXPECT_GT(freeLook->xAxis.inputValue, 0);
}

TEST_F(ModesTest, TurningTheClockCameraOffTurnsTheRigOnInAnyMode) {
  Start();
  for (Controls c : {Controls::BIKE, Controls::VAN, Controls::QUAD_COPTER}) {
    SCOPED_TRACE(int(c));
    settings->SetCamera(c);
    // SetCamera has just turned the rig off in each of these modes, and this call turns it on
    // though no close-up was open. Code that wants the rig off must therefore call SetCamera
    // afterwards.
    settings->SetClockCamera(false);
    EXPECT_TRUE(settings->playerCamera->activeSelf());
  }
}

TEST_F(ModesTest, TheWalkingCameraGoesBehindTheCookAtEveryLevelLoad) {
  Start();
  // 33 and later 271 are just angles away from 180, so each of the two calls has to do the reset
  // itself.
  freeLook->SetHorizontalValue(33);
  models->InitializeModels();
  EXPECT_EQ(freeLook->horizontalValue(), 180);
  freeLook->SetHorizontalValue(271);
  settings->SetCameraToPlayer();
  EXPECT_EQ(freeLook->horizontalValue(), 180);
}

TEST_F(ModesTest, ALookDragGoesNowhereWhileRidingAndStartsFreshOnFoot) {
  Start();
  engine::Input::InjectFinger(1, engine::Input::Finger::Down, 1200, 600);
  Frames(1);
  engine::Input::InjectFinger(1, engine::Input::Finger::Move, 1260, 600);
  Frames(1);
  ASSERT_GT(freeLook->xAxis.inputValue, 0);
  // The drag is dropped at once, before a frame runs, and the finger's next 60 pixels must not
  // start it again.
  settings->SetCamera(Controls::BIKE);
  EXPECT_EQ(freeLook->xAxis.inputValue, 0) << "the rig is let go";
  engine::Input::InjectFinger(1, engine::Input::Finger::Move, 1320, 600);
  Frames(1);
  EXPECT_EQ(freeLook->xAxis.inputValue, 0);
}

}  // namespace
}  // namespace world_test
