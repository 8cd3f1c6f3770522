/*
 * Checks how position and scale tweens travel, finish and call back while the engine is stepped by
 * hand. Each test builds objects through the fixture, starts a tween, steps a chosen number of
 * frames and reads the transform. The frame counts are worked out from the durations and delays,
 * so changing one of those means recalculating the other. Values on the way are compared with a
 * tolerance, many end values exactly.
 */
#include <cmath>
#include <functional>
#include <optional>

#include "tests/tween/TweenFixture.h"

namespace tween {
namespace {

using engine::Vector3;

struct EaseCase {
  const char* name;
  std::optional<Ease> ease;  // none: the default
  // Maps the elapsed part of the duration to the expected part of the way. The test moves from 0
  // to 1 on x, so the result is also the expected x.
  std::function<double(double)> share;
};

class Eases : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(Eases, ShapeTheWayAndLandExactly) {
  const EaseCase& c = GetParam();
  auto* obj = Make("Box");
  Tween t = Tween::MoveLocal(obj, {1, 0, 0}, 1.0f);
  if (c.ease) t.SetEase(*c.ease);
  for (double p : {0.25, 0.5, 0.75}) {
    // A step of 0.25 is exact in binary, so four of them fill the 1 s duration without rounding
    // error.
    Frames(1, 0.25);
    EXPECT_NEAR(obj->transform().localPosition().x, c.share(p), 1e-5) << "at " << p;
  }
  Frames(1, 0.25);
  // Exact equality: the last frame has to put the target itself in place, not a value that is
  // merely within the tolerance used above.
  EXPECT_EQ(obj->transform().localPosition(), Vector3(1, 0, 0));
}

// The back curves leave the 0 to 1 range. OutBack at 0.5 gives 1 - 2.70158 * 0.125 + 1.70158 *
// 0.25 = 1.088, past the target; InBack at 0.25 gives 0.0625 * (0.675 - 1.702) = -0.064, behind
// the start.
constexpr double kBack = 1.70158;
constexpr double kHalfPi = 1.5707963267948966;

INSTANTIATE_TEST_SUITE_P(
    Tween, Eases,
    ::testing::Values(
        EaseCase{"DefaultIsOutQuad", std::nullopt, [](double p) { return 1 - (1 - p) * (1 - p); }},
        EaseCase{"Linear", Ease::Linear, [](double p) { return p; }},
        EaseCase{"InQuad", Ease::InQuad, [](double p) { return p * p; }},
        EaseCase{"InOutQuad", Ease::InOutQuad,
                 [](double p) { return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p); }},
        EaseCase{"OutCubic", Ease::OutCubic, [](double p) { return 1 - std::pow(1 - p, 3); }},
        EaseCase{"OutSine", Ease::OutSine, [](double p) { return std::sin(p * kHalfPi); }},
        EaseCase{"OutBackOvershoots", Ease::OutBack,
                 [](double p) {
                   const double q = p - 1;
                   return 1 + (kBack + 1) * q * q * q + kBack * q * q;
                 }},
        EaseCase{"InBackPullsBackFirst", Ease::InBack,
                 [](double p) { return p * p * ((kBack + 1) * p - kBack); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  bool local;
  // The box starts at world x 10, local 0. World case: mid x is 10 + 0.75 * (1 - 10) = 3.25 and
  // the end is local 1 - 10 = -9. Local case: mid x is 10 + 0.75 = 10.75 and the end is world 11.
  Vector3 midWorld, endWorld, endLocal;  // mid: half the time, out-quad's 0.75 of the way
};

class Moves : public TweenTest, public ::testing::WithParamInterface<MoveCase> {};

// The platform hangs under a parent placed away from the origin, so world and local differ.
TEST_P(Moves, LandOnTheTargetOnceAndCallBackOnceAfterIt) {
  const MoveCase& c = GetParam();
  auto* holder = Make("Holder");
  holder->transform().SetPosition({10, 0, 0});
  auto* box = Make("Platform", &holder->transform());
  const Vector3 target{1, 2, 3};
  int completions = 0;
  Vector3 seenLocal, seenWorld;
  // Reads the pose inside the callback, which shows that the target was already written when the
  // callback ran.
  auto record = [&] {
    ++completions;
    seenLocal = box->transform().localPosition();
    seenWorld = box->transform().position();
  };
  Tween t = c.local ? Tween::MoveLocal(box, target, 0.5f) : Tween::Move(box, target, 0.5f);
  t.OnComplete(record);

  Frames(15);
  EXPECT_TRUE(Near(box->transform().position(), c.midWorld));
  // Frame 29 of the 30 that make 0.5 s: out-quad is at 1 - (1/30)^2 = 0.9989, close to the end but
  // not on it.
  Frames(14);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(t.isTweening());
  EXPECT_NE(box->transform().localPosition(), c.endLocal);

  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(seenLocal, c.endLocal);
  EXPECT_EQ(seenWorld, c.endWorld);
  EXPECT_FALSE(t.isTweening());
  EXPECT_FALSE(Tween::IsTweening(box));

  Frames(60);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(box->transform().localPosition(), c.endLocal);
  EXPECT_EQ(Running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Tween, Moves,
    ::testing::Values(MoveCase{"World", false, {3.25f, 1.5f, 2.25f}, {1, 2, 3}, {-9, 2, 3}},
                      MoveCase{"Local", true, {10.75f, 1.5f, 2.25f}, {11, 2, 3}, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, WorldMoveFollowsAMovingParent) {
  auto* holder = Make("Holder");
  auto* box = Make("Box", &holder->transform());
  Tween::Move(box, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(1, 0.25);
  // This carries the child along to z = 8. The next frame must write a world position to bring z
  // back to 0; a local path fixed at the start would leave it at 8.
  holder->transform().SetPosition({0, 0, 8});
  Frames(1, 0.25);
  EXPECT_TRUE(Near(box->transform().position(), {2, 0, 0}));
  Frames(2, 0.25);
  EXPECT_TRUE(Near(box->transform().position(), {4, 0, 0}));
}

// A rating star pops: grows to 1.3 over 0.1 s, and its callback snaps it back.
TEST_F(TweenTest, ScaleGrowsByTheCurveAndTheCallbackSeesTheEndScale) {
  auto* star = Make("Star");
  Vector3 seen;
  Tween::Scale(star, {1.3f, 1.3f, 1.3f}, 0.1f).OnComplete([&] {
    seen = star->transform().localScale();
    // If the end scale were written after the callback, it would overwrite this reset and the
    // checks for one below would fail.
    star->transform().SetLocalScale(Vector3::one());
  });
  Frames(3);
  const float half = 1.0f + 0.3f * 0.75f;  // out-quad at 0.5
  EXPECT_TRUE(Near(star->transform().localScale(), {half, half, half}));
  Frames(3);
  EXPECT_EQ(seen, Vector3(1.3f, 1.3f, 1.3f));
  EXPECT_EQ(star->transform().localScale(), Vector3::one());
  Frames(10);
  EXPECT_EQ(star->transform().localScale(), Vector3::one());
}

TEST_F(TweenTest, ScaleRunsEachAxisFromItsOwnStart) {
  auto* obj = Make("Crate");
  obj->transform().SetLocalScale({1, 2, 4});
  // x runs from 1 to 3, y stays at 2 and z runs from 4 to 0, so the three axes meet at 2 halfway.
  Tween::Scale(obj, {3, 2, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(1, 0.5);
  EXPECT_TRUE(Near(obj->transform().localScale(), {2, 2, 2}));
}

TEST_F(TweenTest, DelayedMoveStartsFromWhereTheTargetIsWhenTheDelayEnds) {
  auto* obj = Make("Box");
  int completions = 0;
  Tween::Move(obj, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] {
    ++completions;
  });
  Frames(15);
  EXPECT_EQ(obj->transform().position(), Vector3::zero());
  // Moved halfway through the delay. With the start read when the delay ends, the middle of the
  // move is 5 + 0.5 * (10 - 5) = 7.5; a start stored at creation would give 5.
  obj->transform().SetPosition({5, 0, 0});
  Frames(15);
  EXPECT_EQ(obj->transform().position(), Vector3(5, 0, 0));
  Frames(15);
  EXPECT_TRUE(Near(obj->transform().position(), {7.5f, 0, 0}));
  // Frame 59 of 60: 30 for the delay and 30 for the move.
  Frames(14);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(obj->transform().position(), Vector3(10, 0, 0));
}

}  // namespace
}  // namespace tween
