/*
 * Feeds fingers, keys, a gamepad axis and scripted holds to one on-screen joystick and checks the
 * pair of values it reports. Injected input is read when the next frame is stepped, while a
 * scripted hold shows at once. The tests also fix who wins when several sources speak together: a
 * scripted hold beats a finger, and a finger beats the keys. A finger owns the stick from the
 * frame it lands in the zone until it lifts, is canceled or the joystick is disabled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/engine/input/GamepadAxis.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/core/Registry.h"
#include "platform/joystick/Joystick.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using engine::Input;
using engine::KeyCode;
using joystick::Joystick;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Canvas units are screen pixels in this fixture, so the same numbers place the joystick and the
// fingers.
constexpr Vector2 kCentre{300, 300};
constexpr float kRange = 160;  // half of the 320-unit base

class JoystickTest : public KitsTest {
 protected:
  JoystickTest() { stick = Joystick::Create(Canvas(), kCentre, 320); }

  void ExpectValue(Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(stick->Horizontal(), expected.x, tolerance);
    EXPECT_NEAR(stick->Vertical(), expected.y, tolerance);
  }

  Joystick* stick;
};

// Offsets are multiplied by kRange before they are injected, so a length of 1 is the rim.
struct FingerCase {
  const char* name;
  Vector2 offset;  // from the centre, in handle ranges
  Vector2 expected;
};

TEST_F(JoystickTest, AFingerInTheZoneSteersByItsOffsetFromTheCentre) {
  // The travel left beyond the dead zone is stretched back to the full 0..1, so half way up reads
  // 0.4 / 0.9, about 0.444, and not 0.5. The case at (0.06, -0.05) has a length of about 0.078 and
  // reads zero. A push past the rim is cut to length 1, which makes {2, 2} read (0.707, 0.707).
  const float half = (0.5f - 0.1f) / 0.9f;  // 0.5 of the range, past the 0.1 dead zone
  const float rim = std::sqrt(0.5f);
  const std::vector<FingerCase> cases = {
      {"at the centre", {0, 0}, {0, 0}},     {"inside the dead zone", {0.06f, -0.05f}, {0, 0}},
      {"half way up", {0, 0.5f}, {0, half}}, {"full right", {1, 0}, {1, 0}},
      {"full left", {-1, 0}, {-1, 0}},       {"past the rim on the diagonal", {2, 2}, {rim, rim}},
  };
  // The finger has to land first in a frame of its own, because a move alone does not take the
  // stick. The cases then only slide the same finger.
  Finger(4, Input::Finger::Down, kCentre);
  Frames();
  ASSERT_EQ(stick->fingerId(), 4);
  for (const FingerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Finger(4, Input::Finger::Move, kCentre + c.offset * kRange);
    Frames();
    ExpectValue(c.expected);
  }
  // The knob follows the value.
  Finger(4, Input::Finger::Move, kCentre + Vector2{kRange, 0});
  Frames();
  EXPECT_NEAR(stick->handle->anchoredPosition().x, kRange, 1e-3f);
}

TEST_F(JoystickTest, ReleaseReturnsToZeroAndFreesTheFinger) {
  Finger(2, Input::Finger::Down, kCentre);
  Frames();
  Finger(2, Input::Finger::Move, kCentre + Vector2{0, kRange});
  Frames();
  ExpectValue({0, 1});
  Finger(2, Input::Finger::Up, kCentre + Vector2{0, kRange});
  Frames();
  ExpectValue({0, 0});
  EXPECT_EQ(stick->fingerId(), -1);
  // The knob goes back to the middle along with the value.
  EXPECT_NEAR(stick->handle->anchoredPosition().y, 0, 1e-4f);

  SCOPED_TRACE("a canceled finger lets go as well");
  Finger(5, Input::Finger::Down, kCentre);
  Frames();
  Finger(5, Input::Finger::Move, kCentre + Vector2{kRange, 0});
  Frames();
  ExpectValue({1, 0});
  Input::ReleaseAll();
  Frames(2);
  ExpectValue({0, 0});
  EXPECT_EQ(stick->fingerId(), -1);
}

TEST_F(JoystickTest, OnlyAFingerThatLandsInTheZoneTakesIt) {
  SCOPED_TRACE("landing elsewhere and sliding in");
  Finger(1, Input::Finger::Down, {1200, 500});
  Frames();
  Finger(1, Input::Finger::Move, kCentre + Vector2{kRange, 0});
  Frames();
  EXPECT_EQ(stick->fingerId(), -1);
  ExpectValue({0, 0});

  SCOPED_TRACE("a second finger while the first holds it");
  // The rectangle's upper edges are not in it: land just inside.
  Finger(2, Input::Finger::Down, kCentre + Vector2{0, kRange - 1});
  Frames();
  ASSERT_EQ(stick->fingerId(), 2);
  // Finger 3 lands on the zone's lower edge while finger 2 still holds the stick, so neither the
  // owner nor the value may change.
  Finger(3, Input::Finger::Down, kCentre - Vector2{0, kRange});
  Frames();
  EXPECT_EQ(stick->fingerId(), 2);
  // The finger stands at 159 of 160, or 0.99375 of the range; less the dead zone and stretched,
  // that is about 0.993.
  ExpectValue({0, (1 - 1 / kRange - 0.1f) / 0.9f});
  // The owner keeps steering after it leaves the zone: a thumb overshoots.
  Finger(2, Input::Finger::Move, kCentre + Vector2{3 * kRange, 0});
  Frames();
  ExpectValue({1, 0});
}

TEST_F(JoystickTest, AButtonDrawnOverTheZoneKeepsItsFinger) {
  engine::GameObject* go = Make("Pause", &Canvas());
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetSizeDelta({60, 60});
  // The button lies 100 units right of and above the centre, well inside the zone's 160, so the
  // touch would take the stick if the button were not there.
  rt->SetAnchoredPosition(kCentre + Vector2{100, 100});
  go->AddComponent<engine::Image>();
  go->AddComponent<engine::Button>();
  Finger(1, Input::Finger::Down, kCentre + Vector2{100, 100});
  Frames();
  EXPECT_EQ(stick->fingerId(), -1);
  ExpectValue({0, 0});
}

struct DeviceCase {
  const char* name;
  std::vector<KeyCode> keys;
  float stickX;
  Vector2 expected;
};

// Two keys at once give a diagonal of length 1, about 0.707 on each axis, so walking diagonally by
// keys is no faster than straight.
TEST_F(JoystickTest, KeysAndTheLeftStickFeedTheSameValues) {
  const float d = std::sqrt(0.5f);
  const std::vector<DeviceCase> cases = {
      {"W", {KeyCode::W}, 0, {0, 1}},
      {"D", {KeyCode::D}, 0, {1, 0}},
      {"up arrow", {KeyCode::UpArrow}, 0, {0, 1}},
      {"left arrow", {KeyCode::LeftArrow}, 0, {-1, 0}},
      {"W and D", {KeyCode::W, KeyCode::D}, 0, {d, d}},
      {"S and A", {KeyCode::S, KeyCode::A}, 0, {-d, -d}},
      {"stick right", {}, 1, {1, 0}},
      {"nothing", {}, 0, {0, 0}},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeyCode k : c.keys) Key(k, true);
    Input::InjectGamepadAxis(engine::GamepadAxis::LeftX, c.stickX);
    Frames();
    ExpectValue(c.expected);
    // Keys and axis are put back and the zero checked, so that no case can pass on input left over
    // from the one before.
    for (KeyCode k : c.keys) Key(k, false);
    Input::InjectGamepadAxis(engine::GamepadAxis::LeftX, 0);
    Frames();
    ExpectValue({0, 0});
  }

  SCOPED_TRACE("a finger beats the keys");
  Key(KeyCode::W, true);
  Finger(1, Input::Finger::Down, kCentre - Vector2{kRange, 0});
  Frames();
  // W is still down, so a vertical value of 0 shows that the finger replaces the keys and is not
  // added to them.
  ExpectValue({-1, 0});
  // Device reading goes off before the finger lifts. With W still held, the keys would otherwise
  // take over and read (0, 1).
  stick->readDevices = false;
  Finger(1, Input::Finger::Up, kCentre);
  Frames();
  ExpectValue({0, 0});
}

TEST_F(JoystickTest, AScriptedHoldHoldsUntilLetGo) {
  // The pair is kept as given: its length is about 1.118, and it is not cut to the rim as a
  // finger's offset is.
  stick->SetScriptedHold(0.5f, -1);
  ExpectValue({0.5f, -1});  // the same frame already
  Frames(3);
  ExpectValue({0.5f, -1});
  EXPECT_EQ(stick->fingerId(), -1);

  SCOPED_TRACE("it beats a finger and the keys");
  Key(KeyCode::W, true);
  Finger(1, Input::Finger::Down, kCentre + Vector2{kRange, 0});
  Frames();
  ExpectValue({0.5f, -1});
  Key(KeyCode::W, false);
  // The finger and the key are let go while the hold still rules, so the zero expected after the
  // hold ends is not disturbed by them.
  Finger(1, Input::Finger::Up, kCentre);
  Frames();

  SCOPED_TRACE("0 0 lets go");
  stick->SetScriptedHold(0, 0);
  EXPECT_FALSE(stick->hasScriptedHold());
  Frames();
  ExpectValue({0, 0});

  SCOPED_TRACE("through the registry, as the driver calls it");
  ASSERT_EQ(engine::Registry::Invoke(*stick, "SetScriptedHold", {"1", "1"}), "");
  Frames();
  ExpectValue({1, 1});
  ASSERT_EQ(engine::Registry::Invoke(*stick, "ReleaseScriptedHold", {}), "");
  Frames();
  ExpectValue({0, 0});
}

TEST_F(JoystickTest, ABadScriptedHoldIsNamed) {
  // Each axis is limited by itself: 2 becomes 1 with a warning and -0.5 is kept. A value that is
  // not a number is refused whole.
  stick->SetScriptedHold(2, -0.5f);
  Frames();
  ExpectValue({1, -0.5f});
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("outside -1..1")));

  stick->SetScriptedHold(std::numeric_limits<float>::quiet_NaN(), 0);
  Frames();
  ExpectValue({1, -0.5f});  // the old hold stays
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("not a pair of numbers")));
}

TEST_F(JoystickTest, ADisabledJoystickReadsZeroAndDropsItsFinger) {
  Finger(1, Input::Finger::Down, kCentre - Vector2{kRange, 0});
  Frames();
  ExpectValue({-1, 0});
  Finger(1, Input::Finger::Move, kCentre + Vector2{kRange, 0});
  Frames();
  ExpectValue({1, 0});
  // No finger is lifted here, so the joystick itself must forget its owner when it is switched
  // off.
  stick->SetEnabled(false);
  Frames();
  ExpectValue({0, 0});
  EXPECT_EQ(stick->fingerId(), -1);
  // Back on, the finger still down is not taken again: it did not land this frame.
  stick->SetEnabled(true);
  Frames();
  EXPECT_EQ(stick->fingerId(), -1);
}

}  // namespace
}  // namespace kits_test
