/*
 * Checks local rotation tweens: which way round they turn, how far they have come at given
 * moments, and the pose they end in. Expected poses are built from axis angles or Euler angles and
 * mostly compared through SamePose, which cannot tell a turn from the same turn plus 360 degrees.
 * The direction of travel is therefore proved by the poses on the way, and the end pose alone
 * would not show it.
 */
#include <cmath>

#include "tests/tween/TweenFixture.h"

namespace tween {
namespace {

using engine::Quaternion;
using engine::Vector3;

Quaternion AboutX(float deg) {
  return Quaternion::AngleAxis(deg, Vector3::right());
}
Quaternion AboutY(float deg) {
  return Quaternion::AngleAxis(deg, Vector3::up());
}

double OutQuad(double p) {
  return 1.0 - (1.0 - p) * (1.0 - p);
}

// The kitchen clock's hand: one whole turn backwards over 10 s with the default curve, then
// back where it started.
TEST_F(TweenTest, FullTurnToMinus360SweepsBackwardsByTheDefaultCurveAndEndsAtIdentity) {
  auto* hand = Make("ClockNeedle");
  int completions = 0;
  // All zeros is not a rotation, and its dot product with any pose is 0, so the comparison below
  // fails if the callback never stores a pose.
  Quaternion atCompletion{0, 0, 0, 0};
  Tween::RotateLocal(hand, {-360, 0, 0}, 10.0f, RotateMode::FullTurn).OnComplete([&] {
    ++completions;
    atCompletion = hand->transform().localRotation();
  });

  struct Sample {
    // Counted from the start of the tween, not from the previous sample, so the samples must be in
    // ascending order.
    int frame;
    const char* note;
  };
  // Out-quad covers half the sweep (-180) at 10 * (1 - sqrt(0.5)) = 2.93 s and -270 at 5 s.
  const Sample samples[] = {{1, "first frame"}, {60, "1 s"},    {176, "half-turn"},
                            {300, "5 s"},       {450, "7.5 s"}, {599, "last frame before"}};
  int done = 0;
  for (const Sample& s : samples) {
    Frames(s.frame - done);
    done = s.frame;
    // 10 s is 600 frames. At frame 450, for example, out-quad gives 1 - 0.25^2 = 0.9375, so the
    // hand stands at -337.5 degrees.
    const double expected = -360.0 * OutQuad(s.frame / 600.0);
    EXPECT_TRUE(SamePose(hand->transform().localRotation(), AboutX(static_cast<float>(expected))))
        << s.note << ": expected " << expected << " degrees";
    EXPECT_TRUE(Tween::IsTweening(hand)) << s.note;
  }
  EXPECT_EQ(completions, 0);

  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Tween::IsTweening(hand));
  Quaternion end = hand->transform().localRotation();
  // Stricter than SamePose: a quaternion with w = -1 is the same pose, and is what a half-angle of
  // -180 degrees yields, but it fails here. The end has to be identity with a positive sign.
  EXPECT_NEAR(end.w, 1.0f, 1e-6f);
  EXPECT_NEAR(Quaternion::Dot(atCompletion, end), 1.0f, 1e-6f) << "the callback saw the end pose";
  EXPECT_TRUE(Near(hand->transform().localEulerAngles(), Vector3::zero(), 1e-3f));

  Frames(120);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.Problems().empty());
}

TEST_F(TweenTest, BackwardsTurnAboutXTipsTheHandTowardsMinusZFirst) {
  auto* hand = Make("ClockNeedle");
  Tween::RotateLocal(hand, {-360, 0, 0}, 4.0f, RotateMode::FullTurn).SetEase(Ease::Linear);
  // Each 60 frames turn the hand by -90 degrees. The directions are written out as plain vectors
  // because poses built with AngleAxis would share any sign convention with the tween and could
  // not reveal a swapped direction.
  const Vector3 handUp[] = {{0, 0, -1}, {0, -1, 0}, {0, 0, 1}};
  for (const Vector3& expected : handUp) {
    Frames(60);
    EXPECT_TRUE(Near(hand->transform().localRotation() * Vector3::up(), expected, 1e-4f))
        << "after " << engine.time() << " s";
  }
}

struct RotateCase {
  const char* name;
  Vector3 from, to;
  RotateMode mode;
  // Needed to tell the modes apart, since the end pose of a case is the same whichever way the
  // turn went.
  Quaternion halfway;  // with linear easing
};

class RotateModes : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateModes, TakeTheirWayAndEndOnTheGivenAngles) {
  const RotateCase& c = GetParam();
  auto* obj = Make("Dial");
  obj->transform().SetLocalEulerAngles(c.from);
  int completions = 0;
  Tween::RotateLocal(obj, c.to, 1.0f, c.mode).SetEase(Ease::Linear).OnComplete([&] {
    ++completions;
  });

  // One step of half the duration with linear easing lands on the halfway pose directly.
  Frames(1, 0.5);
  EXPECT_TRUE(SamePose(obj->transform().localRotation(), c.halfway));
  EXPECT_EQ(completions, 0);

  Frames(1, 0.5);
  EXPECT_EQ(completions, 1);
  // Compared as a pose because the short way to a yaw of 270 arrives at -90, which is the same
  // orientation.
  EXPECT_TRUE(SamePose(obj->transform().localRotation(), Quaternion::Euler(c.to)));
}

// Shortest takes the smaller arc and FullTurn follows the numbers as given. From yaw 350 to 10 the
// short way is +20, passing 0 halfway; FullTurn covers 10 - 350 = -340 and is at 350 - 170 = 180.
// On two axes the short way is one arc between the poses, so its middle is a Slerp and not the
// halved angles (15, 30, 0).
INSTANTIATE_TEST_SUITE_P(
    Tween, RotateModes,
    ::testing::Values(
        RotateCase{
            "ShortYawGoesBackwards", {0, 0, 0}, {0, 270, 0}, RotateMode::Shortest, AboutY(-45)},
        RotateCase{
            "FullTurnYawGoesTheLongWay", {0, 0, 0}, {0, 270, 0}, RotateMode::FullTurn, AboutY(135)},
        RotateCase{"ShortWayAcrossZero", {0, 350, 0}, {0, 10, 0}, RotateMode::Shortest, AboutY(0)},
        RotateCase{"FullTurnAcrossZeroRunsTheNumbers",
                   {0, 350, 0},
                   {0, 10, 0},
                   RotateMode::FullTurn,
                   AboutY(180)},
        RotateCase{"ShortWayToMinus360StaysPut",
                   {0, 0, 0},
                   {-360, 0, 0},
                   RotateMode::Shortest,
                   Quaternion::identity()},
        RotateCase{
            "FullTurnToMinus360", {0, 0, 0}, {-360, 0, 0}, RotateMode::FullTurn, AboutX(-180)},
        RotateCase{"ShortWayOnTwoAxes",
                   {0, 0, 0},
                   {30, 60, 0},
                   RotateMode::Shortest,
                   Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(30, 60, 0), 0.5f)},
        RotateCase{"ShortWayFromATiltedStart",
                   {0, 90, 40},
                   {0, 90, -40},
                   RotateMode::Shortest,
                   Quaternion::Euler(0, 90, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ShortTurnWithAnOvershootingCurveSwingsPastTheEnd) {
  auto* obj = Make("Dial");
  Tween::RotateLocal(obj, {0, 90, 0}, 1.0f).SetEase(Ease::OutBack);
  Frames(3, 0.25);
  // Out-back at 0.75: 1 + 2.70158 * (-0.25)^3 + 1.70158 * (-0.25)^2.
  const double s = 1.70158, q = -0.25;
  // Comes to about 1.064, so the dial stands near 95.8 degrees, beyond its end of 90. A share
  // clamped to 1 would fail here.
  const double share = 1 + (s + 1) * q * q * q + s * q * q;
  EXPECT_TRUE(SamePose(obj->transform().localRotation(), AboutY(static_cast<float>(90 * share))));
  Frames(1, 0.25);
  EXPECT_TRUE(SamePose(obj->transform().localRotation(), AboutY(90)));
}

}  // namespace
}  // namespace tween
