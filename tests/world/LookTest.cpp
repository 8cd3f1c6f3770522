// Touch look input of the walking camera and of the free-flying camera.

#include <cmath>

#include "game/world/CameraFPS.h"
#include "platform/engine/ui/Image.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

using Finger = engine::Input::Finger;

// Feeds finger events into the world and checks what the walking camera's controller hands to its
// rig, and how the free-flying camera moves and turns. LookTest works on the world that Build
// makes, with cook, joystick and rig; FlyTest sets up its own camera and joystick in Fly. Events
// are queued first and take effect with the next frame, so a drag is compared right after the
// frame that took it. One more frame without a move brings the look input back to zero.
struct TouchEvent {
  int id;
  Finger action;
  Vector2 at;
};

// expected is the rig's input after the last list has been played, not a sum over the whole drag.
struct LookCase {
  const char* name;
  // Goes into allowPlayerControls once the world has started.
  bool allowed;
  // The fingers' events, one list per frame.
  std::vector<std::vector<TouchEvent>> frames;
  Vector2 expected;
  // The cook walks by the keys meanwhile.
  bool keys = false;
};

constexpr Vector2 kStick{260, 260};    // the joystick's centre
constexpr Vector2 kView{1200, 600};    // the 3D view, away from every control
constexpr Vector2 kButton{1700, 900};  // a button of the interface

class LookTest : public WorldTest {};

TEST_F(LookTest, TouchesGiveTheRigItsInputByTheRulesOfTheJoystickAndTheControls) {
  // A pixel of drag is worth 0.035 of input: from kView to (1210, 596) is 10 and -4 pixels, which
  // gives 0.35 and -0.14. With two fingers down, only the one off the joystick counts, whichever
  // came first: 20 pixels give 0.7 and -20 give -0.7.
  const std::vector<LookCase> cases = {
      {"no finger", true, {{}}, {0, 0}},
      {"one finger dragging the view",
       true,
       {{{1, Finger::Down, kView}}, {{1, Finger::Move, {1210, 596}}}},
       {0.35f, -0.14f}},
      {"one finger on the joystick, moved along x only",
       true,
       {{{1, Finger::Down, kStick}}, {{1, Finger::Move, {340, 260}}}},
       {0, 0}},
      {"joystick held and a second finger dragging",
       true,
       {{{1, Finger::Down, kStick}, {2, Finger::Down, kView}},
        {{1, Finger::Move, {340, 260}}, {2, Finger::Move, {1220, 610}}}},
       {0.7f, 0.35f}},
      {"the view finger down before the joystick's",
       true,
       {{{1, Finger::Down, kView}, {2, Finger::Down, kStick}},
        {{2, Finger::Move, {260, 340}}, {1, Finger::Move, {1180, 600}}}},
       {-0.7f, 0}},
      {"a finger resting on the joystick's centre while another drags",
       true,
       {{{1, Finger::Down, kStick}, {2, Finger::Down, kView}}, {{2, Finger::Move, {1220, 600}}}},
       {0.7f, 0}},
      {"a finger resting after a drag",
       true,
       {{{1, Finger::Down, kView}}, {{1, Finger::Move, {1260, 600}}}, {}},
       {0, 0}},
      {"a drag that began on a button",
       true,
       {{{1, Finger::Down, kButton}}, {{1, Finger::Move, {1660, 880}}}},
       {0, 0}},
      {"walking by the keys while one finger drags",
       true,
       {{{1, Finger::Down, kView}}, {{1, Finger::Move, {1220, 600}}}},
       {0.7f, 0},
       true},
      {"controls refused while dragging",
       false,
       {{{1, Finger::Down, kView}}, {{1, Finger::Move, {1260, 630}}}},
       {0, 0}},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own engine and world, so camera, joystick and settings start out the same.
    engine_ = std::make_unique<engine::Engine>();
    Build();
    {
      GameObject* button = Obj("Button", &ui->gameObject().transform());
      auto* rt = button->AddComponent<engine::RectTransform>();
      button->AddComponent<engine::Image>();
      // Anchored to the bottom-left corner, so the anchored position is kButton itself, where the
      // button row puts its finger down.
      rt->SetAnchors({0, 0}, {0, 0});
      rt->SetAnchoredPosition(kButton);
      rt->SetSizeDelta({200, 120});
    }
    Frames(1);
    // Allowed by default, so in the row with refused controls the refusal comes from the next line
    // and nothing else.
    ASSERT_TRUE(settings->allowPlayerControls);
    settings->allowPlayerControls = c.allowed;
    // Something else left an input on the rig: the controller writes over it every frame.
    freeLook->SetHorizontalInput(5);
    freeLook->SetVerticalInput(5);
    if (c.keys) {
      // Lets the joystick follow the keys. W then stays down through all the frames of the row.
      stick->readDevices = true;
      engine::Input::InjectKey(engine::KeyCode::W, true);
    }
    // A list's events are all sent before its one frame, so its fingers arrive together. An empty
    // list is a frame in which the fingers rest.
    for (const auto& frame : c.frames) {
      for (const TouchEvent& e : frame) Finger(e.id, e.action, e.at);
      Frames(1);
    }
    if (c.keys) {
      EXPECT_GT(stick->Vertical(), 0) << "the keys move the joystick";
    }
    EXPECT_NEAR(freeLook->xAxis.inputValue, c.expected.x, 1e-4);
    EXPECT_NEAR(freeLook->yAxis.inputValue, c.expected.y, 1e-4);
    // The controller's own x and y have to agree with what it wrote to the rig.
    EXPECT_NEAR(Number(Field(*look, "CameraController", "x")), c.expected.x, 1e-4);
    EXPECT_NEAR(Number(Field(*look, "CameraController", "y")), c.expected.y, 1e-4);
  }
}

TEST_F(LookTest, RefusedControlsKeepTheRigStillInEveryFrameOfALongDrag) {
  Build();
  Frames(1);
  settings->allowPlayerControls = false;
  const float start = freeLook->horizontalValue();
  Finger(1, Finger::Down, kView);
  Frames(1);
  for (int i = 1; i <= 30; ++i) {
    // 30 steps of 15 pixels, 450 in all. At the usual rate each step would give an input of about
    // 0.5, so one frame that slipped through would show.
    Finger(1, Finger::Move, {kView.x + float(i) * 15, kView.y});
    Frames(1);
    ASSERT_EQ(freeLook->xAxis.inputValue, 0) << "frame " << i;
  }
  // Compared exactly, since not even a small turn may add up over the drag.
  EXPECT_EQ(freeLook->horizontalValue(), start);
}

TEST_F(LookTest, TheControllerTakesTheFollowedPointAndTheCharacterAtStart) {
  Build();
  Frames(1);
  // The followed point is the cook's first child, so the order of the cook's children matters to
  // the controller.
  EXPECT_EQ(std::get<engine::Object*>(Field(*look, "CameraController", "targetPoint")),
            cook->transform().GetChild(0));
  EXPECT_EQ(std::get<engine::Object*>(Field(*look, "CameraController", "userControl")), player);
}

// The free-flying camera, on its own.
class FlyTest : public WorldTest {
 protected:
  game::CameraFPS* Fly(Vector3 euler) {
    GameObject* go = Obj("FlyCamera");
    // Turned before the component is added, so the camera starts from this direction.
    go->transform().SetEulerAngles(euler);
    auto* fly = go->AddComponent<game::CameraFPS>();
    GameObject* canvas = Obj("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    fly->joystick = joystick::Joystick::Create(canvas->transform(), kStick);
    // Keys and pads are shut out; the joystick moves by scripted holds or fingers alone.
    fly->joystick->readDevices = false;
    return fly;
  }
};

TEST_F(FlyTest, TheJoystickMovesItAlongItsOwnAxes) {
  game::CameraFPS* fly = Fly({0, 90, 0});
  fly->joystick->SetScriptedHold(1, 0);
  Frames(60);
  // Facing +x, its right is -z: a second at 10 m/s.
  EXPECT_TRUE(Near(fly->transform().position(), {0, 0, -10}, 0.2f));
  // Replaces the first hold. Half a second forward at 10 m/s adds 5 along x while z stays at -10.
  // The tolerance of 0.2 is a little over one frame's travel, 10 / 60 = 0.17.
  fly->joystick->SetScriptedHold(0, 1);
  Frames(30);
  EXPECT_TRUE(Near(fly->transform().position(), {5, 0, -10}, 0.2f));
}

TEST_F(FlyTest, ADragTurnsItWithoutRollAndAFingerAtRestStopsTheTurn) {
  game::CameraFPS* fly = Fly({0, 0, 0});
  Finger(1, Finger::Down, kView);
  Frames(1);
  Finger(1, Finger::Move, {kView.x + 20, kView.y + 10});
  Frames(1);
  // x = 20 * 0.05 = 1 and y = 10 * 0.05 = 0.5, times rotateSpeed 10 degrees.
  Vector3 e = fly->transform().eulerAngles();
  EXPECT_NEAR(e.y, 10, 0.01);
  // An upward drag lowers the pitch by 0.5 * 10 = 5 degrees, and -5 is reported as 355.
  EXPECT_NEAR(e.x, 355, 0.01);
  // Brings an angle near 0 or 360 to one near 0: 359.99 becomes 539.99, then 179.99, then -0.01.
  EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 0.01);
  EXPECT_NEAR(Number(Field(*fly, "CameraFPS", "x")), 1, 1e-4);
  // The finger is still down but sends no moves, so the angles must hold and x must drop to 0.
  Frames(10);
  e = fly->transform().eulerAngles();
  EXPECT_NEAR(e.y, 10, 0.01);
  EXPECT_NEAR(e.x, 355, 0.01);
  EXPECT_EQ(Number(Field(*fly, "CameraFPS", "x")), 0);
}

TEST_F(FlyTest, ManyTurnsBothWaysNeverLeaveARoll) {
  game::CameraFPS* fly = Fly({0, 0, 0});
  Finger(1, Finger::Down, kView);
  Frames(1);
  Vector2 at = kView;
  for (int i = 0; i < 40; ++i) {
    // x steps by 23 and -17 in turn, y by -13, 11 and 11, so yaw and pitch keep mixing in new
    // combinations. Turning about the camera's own axes for both would slowly build up a roll.
    at = {at.x + (i % 2 ? -17.f : 23.f), at.y + (i % 3 ? 11.f : -13.f)};
    Finger(1, Finger::Move, at);
    Frames(1);
    const float roll = fly->transform().eulerAngles().z;
    ASSERT_NEAR(std::fmod(roll + 180, 360) - 180, 0, 0.01) << "frame " << i;
  }
}

TEST_F(FlyTest, AScriptedHoldCountsAsAThumbOnTheJoystick) {
  game::CameraFPS* fly = Fly({0, 0, 0});
  fly->joystick->SetScriptedHold(0, 0.5f);
  Finger(1, Finger::Down, kView);
  Frames(1);
  Finger(1, Finger::Move, {kView.x + 40, kView.y});
  Frames(1);
  // The 40 pixels would turn it by 40 * 0.05 * 10 = 20 degrees. With the hold on, the single
  // finger does not turn the camera at all.
  EXPECT_NEAR(fly->transform().eulerAngles().y, 0, 0.01);
}

}  // namespace
}  // namespace world_test
