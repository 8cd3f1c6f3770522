/*
 * Walks a player character about in a live engine and checks where he ends up. The path under test
 * runs from the on-screen stick to the player controller, which turns a push into a move along the
 * main camera's ground axes, and on to the body's movement and the animator's Forward value. The
 * cook moves only as frames are stepped, so a test sets a hold, runs frames and then reads the
 * result. Loops over cases share one scene, so each case ends by letting the stick go.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/character/PlayerController.h"
#include "platform/character/ThirdPersonCharacter.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/core/Registry.h"
#include "platform/joystick/Joystick.h"
#include "platform/rig/FreeLookRig.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using character::PlayerController;
using character::ThirdPersonCharacter;
using engine::Input;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One state is enough here, since the tests look only at the Forward parameter. It has to be
// declared as a Float for them to read it back with GetFloat.
std::shared_ptr<const engine::AnimatorController> CookController() {
  engine::AnimatorController c;
  c.name = "Cook";
  c.parameters.push_back({"Forward", engine::AnimatorController::ParameterType::Float});
  engine::AnimationClip idle;
  idle.name = "Idle";
  c.clips.push_back(idle);
  engine::AnimatorController::Layer base;
  base.name = "Base";
  base.states.push_back({"Idle", "Idle", "", {}, 1});
  c.layers.push_back(base);
  return std::make_shared<const engine::AnimatorController>(c);
}

// The cook on a round body, steered by an on-screen joystick.
class CharacterTest : public KitsTest {
 protected:
  // The character kit is fetched rather than added: adding the PlayerController is expected to
  // bring it along, so the kit must be looked up after that line. The body and its collider go on
  // before the controller.
  CharacterTest() {
    stick = joystick::Joystick::Create(Canvas(), {300, 300});
    cook = Make("Cook");
    cook->tag = "Player";
    cook->AddComponent<engine::Rigidbody>();
    cook->AddComponent<engine::CircleCollider>()->SetRadius(0.4f);
    animator = cook->AddComponent<engine::Animator>();
    animator->SetController(CookController());
    control = cook->AddComponent<PlayerController>();
    control->joystick = stick;
    kit = cook->GetComponent<ThirdPersonCharacter>();
  }

  Vector3 Position() const { return cook->transform().position(); }

  joystick::Joystick* stick;
  engine::GameObject* cook;
  engine::Animator* animator;
  PlayerController* control;
  ThirdPersonCharacter* kit;
};

TEST_F(CharacterTest, TheControllerBringsItsCharacterKit) {
  ASSERT_NE(kit, nullptr);
  Frames();
  EXPECT_EQ(control->playerInitialPosition.get(), &cook->transform());
}

// Angles are in degrees. The expected direction is a unit vector on the ground, so that its dot
// product with the normalized walk is the cosine of the angle between them.
struct CameraCase {
  const char* name;
  float yaw, pitch;
  Vector2 stick;
  Vector3 expected;  // direction of travel
};

// With the camera yawed 90 degrees its forward is +x and its right is -z, so a push right must
// walk towards -z. The cases with a pitch check that looking down does not bend or shorten the
// walk.
TEST_F(CharacterTest, WalksRelativeToTheCamerasGroundForward) {
  const float d = std::sqrt(0.5f);
  const std::vector<CameraCase> cases = {
      {"camera north, push up", 0, 0, {0, 1}, {0, 0, 1}},
      {"camera yawed 90, push up", 90, 0, {0, 1}, {1, 0, 0}},
      {"camera yawed 90, push right", 90, 0, {1, 0}, {0, 0, -1}},
      {"camera south looking down, push up", 180, 40, {0, 1}, {0, 0, -1}},
      {"camera yawed -45, push up", -45, 20, {0, 1}, {-d, 0, d}},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Camera* cam = MainCamera(c.yaw, c.pitch);
    // Starting again from the origin lets the position afterwards be read as the distance moved.
    cook->transform().SetPosition({});
    Frames();
    stick->SetScriptedHold(c.stick.x, c.stick.y);
    Frames(60);
    const Vector3 moved = Flat(Position());
    EXPECT_GT(moved.Length(), 2.0f);
    // A dot product above 0.99 allows about 8 degrees of error.
    EXPECT_GT(Vector3::Dot(moved.Normalized(), c.expected), 0.99f);
    // It turned to face the way it goes.
    EXPECT_GT(Vector3::Dot(Flat(cook->transform().forward()).Normalized(), c.expected), 0.99f);
    // The push ends before its camera goes. A push held across cases could keep the walking axes
    // it began with.
    stick->ReleaseScriptedHold();
    Frames(2);
    // Each case makes its own main camera, so the old one is destroyed and a frame run before the
    // next is made. Otherwise two objects would carry the MainCamera tag.
    engine.Destroy(&cam->gameObject());
    Frames();
  }
}

// With no camera to read along, a push right goes along world +x and must not drift along z.
TEST_F(CharacterTest, WithoutAMainCameraTheWorldAxesSteer) {
  stick->SetScriptedHold(1, 0);
  Frames(30);
  EXPECT_GT(Position().x, 1.0f);
  EXPECT_NEAR(Position().z, 0, 0.05f);
}

struct SwingCase {
  const char* name;
  Vector2 stick;
};

// A camera that swings round behind the walking cook by itself: walking read along it would
// turn the cook with it, and a held sideways push would walk in circles.
TEST_F(CharacterTest, AHeldPushKeepsItsWayWhileTheCameraSwingsRoundBehind) {
  engine::GameObject* cam = Make("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  auto* swinging = Make("PlayerCamera")->AddComponent<rig::FreeLookRig>();
  swinging->follow = &cook->transform();
  swinging->driven = &cam->transform();
  swinging->avoidWalls = false;
  swinging->recentre = true;
  // The controller learns through this callback how far the rig has turned by its own recentring,
  // which lets it tell that turn from one the player made.
  control->cameraTurnedItself = [swinging] { return swinging->recentredDegrees(); };
  const float d = std::sqrt(0.5f);
  // The turns of 25 and 90 degrees below are sorted by this constant, so both outcomes are covered
  // only while it is above 25 and not above 90.
  constexpr float kFresh = PlayerController::kFreshPushDegrees;
  const std::vector<SwingCase> cases = {
      {"sideways right", {1, 0}},
      {"sideways left", {-1, 0}},
      {"towards the camera", {0, -1}},
      {"back and to the right", {d, -d}},
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cook faces +z with the camera behind him, looking along +z.
    cook->transform().SetPosition({});
    cook->transform().SetEulerAngles({});
    // The previous case left the rig swung round behind another heading, so it is put back by hand
    // along with the cook.
    swinging->SetHorizontalValue(180);
    Frames(2);
    // The camera looks along +z when the push begins, so stick x maps to world x and stick y to
    // world z: back and to the right, {d, -d}, becomes (0.707, 0, -0.707).
    const Vector3 way = Vector3{c.stick.x, 0, c.stick.y}.Normalized();
    stick->SetScriptedHold(c.stick.x, c.stick.y);
    Vector3 last = Flat(Position());
    // Four seconds are checked in half-second steps, because a walk that curves away and back
    // could still show a good overall direction. A step must be over 0.5 long before its direction
    // means anything.
    for (int half = 0; half < 8; ++half) {
      Seconds(0.5);
      const Vector3 step = Flat(Position()) - last;
      last = Flat(Position());
      ASSERT_GT(step.Length(), 0.5f) << "half second " << half;
      EXPECT_GT(Vector3::Dot(step.Normalized(), way), 0.995f) << "half second " << half;
    }
    // The camera has come round behind him, and the walk has kept the way.
    const Vector3 sight = Flat(Position() - cam->transform().position());
    EXPECT_GT(Vector3::Dot(sight.Normalized(), way), 0.98f);
    // The controller's walking axes, combined by the stick, must still give the original way
    // although the camera has moved.
    EXPECT_GT(Vector3::Dot(Flat(control->walkForward()).Normalized() * c.stick.y +
                               Flat(control->walkRight()).Normalized() * c.stick.x,
                           way),
              0.99f);
    // The thumb moved a little keeps the frame (here the world's axes, as the camera looked
    // along +z when the push began); swung a quarter round, it aims along the camera as it is.
    const float start = std::atan2(c.stick.x, c.stick.y);
    // Both turns count from the start of the push, not from each other, so the second moves the
    // thumb 65 degrees further.
    for (float turn : {25.0f, 90.0f}) {
      SCOPED_TRACE(fmt::format("the thumb swung {} degrees", turn));
      const float a = start - turn * engine::kDeg2Rad;
      const Vector2 swung{std::sin(a), std::cos(a)};
      // The camera's axes are read before the frame runs, as the rig may swing on during it.
      const Vector3 camForward = Flat(cam->transform().forward()).Normalized();
      const Vector3 camRight = Flat(cam->transform().right()).Normalized();
      const Vector3 expected =
          turn < kFresh ? Vector3{swung.x, 0, swung.y} : camForward * swung.y + camRight * swung.x;
      stick->SetScriptedHold(swung.x, swung.y);
      Frames(1);
      EXPECT_GT(Vector3::Dot(Flat(control->moveVector()).Normalized(), expected), 0.99f);
    }
    // A fresh push reads along the camera as it stands now: straight up goes on ahead.
    stick->ReleaseScriptedHold();
    // The release needs frames of its own, so that the next hold counts as a new push and not as a
    // turn of the old one.
    Frames(2);
    stick->SetScriptedHold(0, 1);
    Frames(2);
    EXPECT_GT(Vector3::Dot(control->moveVector().Normalized(), way), 0.98f);
    stick->ReleaseScriptedHold();
    Frames(2);
  }
}

// The pace is both the animator's Forward value and the share of moveSpeed that a full push
// reaches.
struct PaceCase {
  const char* name;
  bool allowWalk;
  float pace;
};

TEST_F(CharacterTest, CarryingWalksAndEmptyHandsRun) {
  MainCamera(0);
  const std::vector<PaceCase> cases = {{"carrying", true, 0.5f}, {"empty hands", false, 0.85f}};
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    control->allowWalk = c.allowWalk;
    stick->SetScriptedHold(0, 1);
    Frames(10);  // up to pace
    const float z0 = Position().z;
    // Sixty frames are one second, so the distance covered equals the speed and can be compared
    // with pace times moveSpeed directly.
    Frames(60);
    EXPECT_NEAR(Position().z - z0, c.pace * kit->moveSpeed, 0.05f * kit->moveSpeed);
    EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), c.pace);

    stick->ReleaseScriptedHold();
    Frames(2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0);
    EXPECT_NEAR(Flat(cook->GetComponent<engine::Rigidbody>()->velocity()).Length(), 0, 1e-4f);
  }
  // The pace does not follow how far the stick is pushed; the speed does.
  stick->SetScriptedHold(0, 0.3f);
  // The last case left allowWalk false, so a push of only 0.3 must still show the running pace of
  // 0.85.
  Frames(2);
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0.85f);
}

TEST_F(CharacterTest, RefusedControlsGiveAZeroMove) {
  MainCamera(0);
  bool allowed = false;
  // The flag is captured by reference, so flipping the local variable is enough to give the
  // controls back. The stick stays held throughout, and the walk must start without a new push.
  control->controlsAllowed = [&allowed] { return allowed; };
  stick->SetScriptedHold(0, 1);
  Frames(30);
  EXPECT_EQ(control->moveVector(), Vector3{});
  EXPECT_NEAR(Position().z, 0, 1e-4f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0);
  allowed = true;
  Frames(30);
  EXPECT_GT(Position().z, 1.0f);
}

TEST_F(CharacterTest, FreezePositionHoldsItAgainstTheStick) {
  MainCamera(0);
  stick->SetScriptedHold(0, 1);
  Frames(20);
  control->FreezePosition(true);
  EXPECT_EQ(cook->GetComponent<engine::Rigidbody>()->constraints(), 14);
  Frames(2);
  // The held position is taken two frames after the freeze, with the stick still pushed.
  const Vector3 held = Position();
  Frames(30);
  EXPECT_TRUE(Near(Position(), held, 1e-3f));

  ASSERT_EQ(engine::Registry::Invoke(*control, "FreezePosition", {"false"}), "");
  EXPECT_EQ(cook->GetComponent<engine::Rigidbody>()->constraints(), 0);
  Frames(30);
  EXPECT_GT(Position().z, held.z + 1);
}

TEST_F(CharacterTest, FreezePositionWithoutABodySaysSo) {
  engine::GameObject* ghost = Make("Ghost");
  auto* c = ghost->AddComponent<PlayerController>();
  c->FreezePosition(true);
  // The matcher asks for exactly one warning, so a second message would fail the test too.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("no Rigidbody")));
}

TEST_F(CharacterTest, AWallStopsTheWalk) {
  MainCamera(0);
  Wall({0, 0, 3}, {6, 1, 1});
  stick->SetScriptedHold(0, 1);
  Frames(120);
  // Body radius 0.4 against the wall's face at 2.5.
  EXPECT_LT(Position().z, 2.15f);
  // The centre should rest at 2.5 - 0.4 = 2.1. The lower bound catches a cook who stops short of
  // the wall or is thrown back from it.
  EXPECT_GT(Position().z, 1.9f);
}

TEST_F(CharacterTest, AJumpLeavesTheGroundAndLandsOnIt) {
  MainCamera(0);
  Frames();
  ASSERT_TRUE(kit->isGrounded());
  // The key is down for a single frame. Ten frames later he must be in the air, and sixty after
  // that back at exactly the ground height.
  Key(engine::KeyCode::Space, true);
  Frames();
  Key(engine::KeyCode::Space, false);
  Frames(10);
  EXPECT_FALSE(kit->isGrounded());
  EXPECT_GT(Position().y, 0.5f);
  Frames(60);
  EXPECT_TRUE(kit->isGrounded());
  EXPECT_FLOAT_EQ(Position().y, kit->groundHeight);
}

TEST_F(CharacterTest, ThePointerShowsHidesAndPointsAtTheCheckpoint) {
  engine::GameObject* arrow = Make("Arrow", &cook->transform());
  arrow->transform().SetLocalPosition({0, 2.5f, 0});
  engine::GameObject* checkpoint = Make("CheckPoint");
  checkpoint->transform().SetPosition({10, 0, 10});
  control->pointer = &arrow->transform();
  control->checkPoint = &checkpoint->transform();

  control->SetPointer(false);
  EXPECT_FALSE(arrow->activeSelf());
  control->SetPointer(true);
  EXPECT_TRUE(arrow->activeSelf());
  Frames();
  const Vector3 e = arrow->transform().eulerAngles();
  // The arrow hangs 2.5 above the cook, yet its pitch stays at 90 and does not tilt towards the
  // lower checkpoint. Only the yaw aims: 10 along x and 10 along z give 45 degrees.
  EXPECT_NEAR(e.x, 90, 0.01f);
  EXPECT_NEAR(e.y, 45, 0.01f);
}

TEST_F(CharacterTest, TheCurrentPlayerIsTheCookUnlessTheGameSaysOtherwise) {
  EXPECT_EQ(control->GetCurrentPlayer(), &cook->transform());
  engine::GameObject* van = Make("Van1");
  // Setting this callback overrides the default answer, the cook's own transform.
  control->currentPlayer = [van] { return &van->transform(); };
  EXPECT_EQ(control->GetCurrentPlayer(), &van->transform());
  engine::Value result;
  ASSERT_EQ(engine::Registry::Invoke(*control, "GetCurrentPlayer", {}, &result), "");
  EXPECT_EQ(std::get<engine::Object*>(result), &van->transform());
}

TEST_F(CharacterTest, ABadMoveIsRefusedAndTheCharacterStands) {
  Frames();
  // The kit is called directly, so the bad vector reaches it without passing through the stick or
  // the controller.
  kit->Move({std::nanf(""), 0, 1}, false, false);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("not a number")));
  EXPECT_FLOAT_EQ(kit->forwardAmount(), 0);
}

}  // namespace
}  // namespace kits_test
