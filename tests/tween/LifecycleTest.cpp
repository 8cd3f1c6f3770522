/*
 * Follows tweens from start to end: landing, cancelling, losing their target, and being refused. A
 * test starts tweens on objects, steps whole frames, and then compares completion counts,
 * positions and the number still running; at 1/60 s a frame, durations are chosen so that the
 * landing frame is known and the frame before it can often be checked too. Callbacks run while the
 * tweens are being stepped, so several tests start, cancel or throw from inside one. Parameterised
 * suites take a struct per case, whose name field becomes the test's suffix.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tests/tween/TweenFixture.h"

namespace tween {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// --- the target goes away ---

enum class Doomed { Object, Parent, TransformItself };

struct DestroyCase {
  const char* name;
  Doomed what;
};

class DestroyedTargets : public TweenTest, public ::testing::WithParamInterface<DestroyCase> {};

// Destroyed in the last frame before it would land: the object is still there in that frame's
// tween phase, but is on its way out, so the tween must not finish nor call back.
TEST_P(DestroyedTargets, EndTheTweenQuietly) {
  auto* parent = Make("Showroom");
  auto* box = Make("Van", &parent->transform());
  int completions = 0;
  Tween t = Tween::Move(box, {6, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  // The move takes 30 frames, so after 29 the destroy falls just before the last one, and the
  // landing frame meets a target already marked for removal.
  Frames(29);
  switch (GetParam().what) {
    case Doomed::Object:
      engine.Destroy(box);
      break;
    case Doomed::Parent:
      engine.Destroy(parent);
      break;
    case Doomed::TransformItself:
      engine.Destroy(&box->transform());
      break;
  }
  Frames(1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.isTweening());
  EXPECT_EQ(Running(), 0u);
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_THAT(log.Problems(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tween, DestroyedTargets,
                         ::testing::Values(DestroyCase{"Object", Doomed::Object},
                                           DestroyCase{"Parent", Doomed::Parent},
                                           DestroyCase{"Transform", Doomed::TransformItself}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, TweenOnAnObjectDestroyedBetweenFramesIsDroppedAndOthersGoOn) {
  auto* a = Make("A");
  auto* b = Make("B");
  int aDone = 0, bDone = 0;
  Tween::Move(a, {1, 0, 0}, 0.2f).OnComplete([&] { ++aDone; });
  Tween::Move(b, {1, 0, 0}, 0.2f).OnComplete([&] { ++bDone; });
  engine.Destroy(a);
  Frames(2);  // a is gone after the first
  // 0.2 s is 12 frames, so these 22 in all give b ample time to land.
  Frames(20);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  EXPECT_EQ(b->transform().position(), Vector3(1, 0, 0));
}

// --- time ---

struct TimeCase {
  const char* name;
  float timeScale;
  bool unscaled;
  // Worked out as 30 frames divided by the time scale: 15 at 2, 60 at 0.5. Unscaled tweens take 30
  // whatever the scale, even 0, where a scaled one would never land.
  int framesToLand;  // of 1/60 s real time, for a 0.5 s tween
};

class TimeScales : public TweenTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeScales, SetHowLongATweenTakes) {
  const TimeCase& c = GetParam();
  engine.SetTimeScale(c.timeScale);
  auto* obj = Make("Panel");
  int completions = 0;
  Tween::MoveLocal(obj, {0, 1, 0}, 0.5f).SetUnscaledTime(c.unscaled).OnComplete([&] {
    ++completions;
  });
  Frames(c.framesToLand - 1);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(obj->transform().localPosition(), Vector3(0, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Tween, TimeScales,
                         ::testing::Values(TimeCase{"Normal", 1, false, 30},
                                           TimeCase{"Double", 2, false, 15},
                                           TimeCase{"Half", 0.5f, false, 60},
                                           TimeCase{"UnscaledThroughAPause", 0, true, 30},
                                           TimeCase{"UnscaledIgnoresSpeedUp", 2, true, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, PauseHoldsATweenWhereItIsAndItResumesFromThere) {
  auto* obj = Make("Platform");
  int completions = 0;
  Tween::Move(obj, {6, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  Frames(10);
  const Vector3 held = obj->transform().position();
  EXPECT_GT(held.x, 0);
  engine.SetTimeScale(0);
  Frames(300);
  EXPECT_EQ(obj->transform().position(), held);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(Tween::IsTweening(obj));
  engine.SetTimeScale(1);
  // 10 frames ran before the pause, so 20 of the 30 remain; 19 must not finish it.
  Frames(19);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenMadeDuringAFrameCountsFromThatFrame) {
  // Made from a callback in the tween phase of the frame at 0.5 s, it lands at 0.75 s exactly.
  auto* obj = Make("Box");
  double landedAt = -1;
  Tween::Move(obj, {1, 0, 0}, 0.5f).OnComplete([&] {
    Tween::Move(obj, {2, 0, 0}, 0.25f).OnComplete([&] { landedAt = engine.time(); });
  });
  // The first move lands in frame 30 and the second needs 15 more, so it lands in frame 45.
  // Counting from the frame after the callback would give 46.
  Frames(44);
  EXPECT_LT(landedAt, 0);
  Frames(1);
  EXPECT_NEAR(landedAt, 0.75, 1e-9);
}

// Starts a slide in its first Update, as a screen's button handler or a routine would.
class Slider : public engine::Behaviour {
  KC_TYPE(Slider)

 public:
  double landedAt = -1;
  void Update() override {
    // Without this guard a new move would start in each frame, and each would write landedAt.
    if (slid_) return;
    slid_ = true;
    Tween::Move(&gameObject(), {1, 0, 0}, 0.5f).OnComplete([this] {
      landedAt = engine::Time::time();
    });
  }

 private:
  bool slid_ = false;
};

TEST_F(TweenTest, TweenMadeInUpdateCountsFromThatFrame) {
  auto* slider = Make("Box")->AddComponent<Slider>();
  // Runs the Update that starts the move, so the time read next is the move's start time and the
  // landing is due 30 frames later.
  Frames(1);
  const double madeAt = engine.time();
  Frames(29);
  EXPECT_LT(slider->landedAt, 0);
  Frames(1);
  EXPECT_NEAR(slider->landedAt - madeAt, 0.5, 1e-9);
}

// A callback that starts the same zero-length tween again must not spin inside one frame.
TEST_F(TweenTest, ZeroLengthTweenRestartedByItsCallbackRunsOnceAFrame) {
  auto* obj = Make("Star");
  int runs = 0;
  // Captured by reference so that the callback can pass itself on. The limit of 100 lets a tween
  // phase that ran restarts at once end with a wrong count instead of looping for ever.
  std::function<void()> again = [&] {
    if (++runs < 100) Tween::Scale(obj, {2, 2, 2}, 0).OnComplete(again);
  };
  Tween::Scale(obj, {2, 2, 2}, 0).OnComplete(again);
  Frames(5);
  EXPECT_EQ(runs, 5);
}

// --- callbacks ---

TEST_F(TweenTest, CallbackThatStartsTheNextTweenOnTheSameObjectChains) {
  auto* box = Make("Platform");
  std::vector<std::string> steps;
  // Declared ahead of the assignment because the callback captures it by reference; by the time
  // the callback runs, it holds the move.
  Tween out;
  out = Tween::Move(box, {6, 0, 0}, 0.25f).OnComplete([&] {
    steps.push_back("out");
    EXPECT_FALSE(out.isTweening());
    EXPECT_FALSE(Tween::IsTweening(box)) << "the move that just landed still counts";
    Tween::Move(box, {1, 0.4f, 0}, 0.25f).OnComplete([&] { steps.push_back("in"); });
    // The new move alone makes this true, as the check before it found none on the box.
    EXPECT_TRUE(Tween::IsTweening(box));
  });
  Frames(15);
  EXPECT_THAT(steps, ElementsAre("out"));
  EXPECT_EQ(box->transform().position(), Vector3(6, 0, 0));
  Frames(15);
  EXPECT_THAT(steps, ElementsAre("out", "in"));
  EXPECT_EQ(box->transform().position(), Vector3(1, 0.4f, 0));
  EXPECT_EQ(Running(), 0u);
}

// One callback cancels tweens further down the list and starts enough new ones to move the
// list in memory, all in the middle of the walk.
TEST_F(TweenTest, CallbackMayCancelAndStartTweensWhileTheyAreStepped) {
  auto* first = Make("First");
  auto* second = Make("Second");
  auto* third = Make("Third");
  int secondDone = 0, thirdDone = 0, spawnedDone = 0;
  std::vector<GameObject*> spawned;
  for (int i = 0; i < 200; ++i) spawned.push_back(Make("Spawned"));
  Tween::Move(first, {1, 0, 0}, 0.25f).OnComplete([&] {
    Tween::Cancel(second);
    for (GameObject* s : spawned)
      Tween::Scale(s, {2, 2, 2}, 0.1f).OnComplete([&] { ++spawnedDone; });
  });
  Tween::Move(second, {1, 0, 0}, 0.25f).OnComplete([&] { ++secondDone; });
  Tween::Move(third, {1, 0, 0}, 0.25f).OnComplete([&] { ++thirdDone; });
  // 0.25 s is 15 frames, so this is the last position second can take: in the next frame first
  // comes before it in the list and cancels it before it is stepped.
  Frames(14);
  const Vector3 secondHeld = second->transform().position();
  Frames(1);
  EXPECT_EQ(secondDone, 0);
  EXPECT_EQ(second->transform().position(), secondHeld);
  EXPECT_EQ(thirdDone, 1);
  EXPECT_EQ(Running(), 200u);
  // 0.1 s is 6 frames, counted from the frame whose callback started the tweens.
  Frames(6);
  EXPECT_EQ(spawnedDone, 200);
  EXPECT_EQ(spawned.back()->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, CallbackMayCancelByIdTweensOnEitherSideOfItInTheList) {
  std::vector<GameObject*> objs;
  for (const char* name : {"Before", "Early", "Canceller", "Late", "After"})
    objs.push_back(Make(name));
  std::vector<int> done(objs.size(), 0);
  // Makes the callback for one index. i is copied because the parameter is gone once count
  // returns, while done is shared by reference.
  auto count = [&](size_t i) { return [&done, i] { ++done[i]; }; };
  Tween before = Tween::Move(objs[0], {1, 0, 0}, 1.0f).OnComplete(count(0));
  Tween::Move(objs[1], {1, 0, 0}, 0.25f).OnComplete(count(1));
  // Filled in further down, so that its tween comes after the others in the list; the callback
  // reads it by reference in a later frame.
  Tween after;
  Tween::Move(objs[2], {1, 0, 0}, 0.25f).OnComplete([&] {
    ++done[2];
    // before and after last 60 frames and are under way when this runs in frame 15. Taking out the
    // one ahead must not shift the walk so that Late is missed or stepped twice.
    Tween::Cancel(before.id());
    Tween::Cancel(after.id());
  });
  Tween::Move(objs[3], {1, 0, 0}, 0.25f).OnComplete(count(3));
  after = Tween::Move(objs[4], {1, 0, 0}, 1.0f).OnComplete(count(4));
  Frames(15);
  EXPECT_EQ(done, (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_EQ(objs[3]->transform().position(), Vector3(1, 0, 0));
  Frames(60);
  EXPECT_EQ(done, (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, CallbackMayCancelItsOwnTweenAndTheTargetsOthers) {
  auto* obj = Make("Star");
  int scaleDone = 0, moveDone = 0;
  Tween move;
  move = Tween::Move(obj, {1, 0, 0}, 0.1f).OnComplete([&] {
    ++moveDone;
    // This move has already landed, so cancelling it changes nothing; the call on the target then
    // removes the scale, which is due in this same frame but comes later in the list.
    move.Cancel();
    Tween::Cancel(obj);
  });
  Tween::Scale(obj, {2, 2, 2}, 0.1f).OnComplete([&] { ++scaleDone; });
  Frames(30);
  EXPECT_EQ(moveDone, 1);
  EXPECT_EQ(scaleDone, 0);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, ThrowingCallbackIsReportedAndTheFrameGoesOn) {
  auto* a = Make("Crate");
  auto* b = Make("Basket");
  int bDone = 0;
  Tween::Move(a, {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("no plate"); });
  Tween::Move(b, {1, 0, 0}, 0.1f).OnComplete([&] { ++bDone; });
  // Both moves land in frame 6, Crate's first, so a throw that ended the walk would leave bDone at
  // 0.
  Frames(6);
  EXPECT_EQ(bDone, 1);
  auto errors = log.At(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("\"Crate\""));
  EXPECT_THAT(errors[0], HasSubstr("no plate"));
}

// --- cancelling ---

enum class CancelBy { Id, Handle, Target };

struct CancelCase {
  const char* name;
  CancelBy by;
  // An id or handle names one tween; cancelling by target ends each tween on the object, the scale
  // included.
  bool scaleOnSameObjectGoesOn;
};

class Cancels : public TweenTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancels, StopWithoutCallbackAndLeaveOtherTargetsAlone) {
  const CancelCase& c = GetParam();
  auto* obj = Make("Platform");
  auto* other = Make("Other");
  int moveDone = 0, scaleDone = 0, otherDone = 0;
  Tween move = Tween::Move(obj, {6, 0, 0}, 0.5f).OnComplete([&] { ++moveDone; });
  Tween::Scale(obj, {2, 2, 2}, 0.5f).OnComplete([&] { ++scaleDone; });
  Tween::Move(other, {6, 0, 0}, 0.5f).OnComplete([&] { ++otherDone; });
  Frames(10);
  switch (c.by) {
    case CancelBy::Id:
      Tween::Cancel(move.id());
      break;
    case CancelBy::Handle:
      move.Cancel();
      break;
    case CancelBy::Target:
      Tween::Cancel(obj);
      break;
  }
  const Vector3 held = obj->transform().position();
  EXPECT_FALSE(move.isTweening());
  EXPECT_EQ(Tween::IsTweening(obj), c.scaleOnSameObjectGoesOn);
  EXPECT_TRUE(Tween::IsTweening(other));
  // 20 frames were left, so 60 would expose a cancelled tween that went on.
  Frames(60);
  EXPECT_EQ(moveDone, 0);
  EXPECT_EQ(obj->transform().position(), held);
  EXPECT_EQ(scaleDone, c.scaleOnSameObjectGoesOn ? 1 : 0);
  EXPECT_EQ(otherDone, 1);
  // Cancelling what has ended already is harmless.
  move.Cancel();
  Tween::Cancel(obj);
  EXPECT_THAT(log.Problems(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tween, Cancels,
                         ::testing::Values(CancelCase{"ById", CancelBy::Id, true},
                                           CancelCase{"ByHandle", CancelBy::Handle, true},
                                           CancelCase{"ByTarget", CancelBy::Target, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- bad input ---

struct BadCase {
  const char* name;
  // Starts the faulty tween on the test's object, or on null; a refused one comes back as a handle
  // that tests false.
  std::function<Tween(GameObject*)> make;
  LogLevel level;
  const char* message;
  bool made;  // false: refused, nothing happens; true: goes on with a fixed value
};

class BadInput : public TweenTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, IsNamedInTheLogAndNothingBreaks) {
  const BadCase& c = GetParam();
  auto* obj = Make("Clock");
  int completions = 0;
  Tween t = c.make(obj);
  // Chained calls on a refused tween must be harmless too: the completion is dropped, and no
  // second line at the case's level may appear.
  t.OnComplete([&] { ++completions; }).SetEase(Ease::Linear);
  // Enough for the repaired cases to land, since a bad duration or delay must not leave a wait
  // behind.
  Frames(3);
  auto lines = log.At(c.level);
  ASSERT_EQ(lines.size(), 1u) << "expected one line naming the problem";
  EXPECT_THAT(lines[0], HasSubstr(c.message));
  EXPECT_EQ(static_cast<bool>(t), c.made);
  EXPECT_EQ(completions, c.made ? 1 : 0);
  EXPECT_EQ(Running(), 0u);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Tween, BadInput,
    ::testing::Values(
        BadCase{"NullObject",
                [](GameObject*) { return Tween::Move(static_cast<GameObject*>(nullptr), {}, 1); },
                LogLevel::Error, "Tween.Move: the target is null", false},
        BadCase{"NullTransform",
                [](GameObject*) {
                  return Tween::RotateLocal(static_cast<engine::Transform*>(nullptr), {}, 1,
                                            RotateMode::FullTurn);
                },
                LogLevel::Error, "Tween.RotateLocal: the target is null", false},
        BadCase{"NotFiniteEnd",
                [](GameObject* o) {
                  // One bad component is enough to refuse the whole vector.
                  return Tween::Scale(o, {1, kNaN, 1}, 1);
                },
                LogLevel::Error,
                "Tween.Scale on \"Clock\": the end value (1, nan, 1) is not a finite vector",
                false},
        BadCase{"NegativeDuration",
                [](GameObject* o) {
                  return Tween::MoveLocal(o, {1, 0, 0}, -1);
                },
                LogLevel::Warning, "Tween.MoveLocal on \"Clock\": duration -1 s", true},
        BadCase{"NaNDuration",
                [](GameObject* o) {
                  return Tween::Move(o, {1, 0, 0}, kNaN);
                },
                LogLevel::Warning, "duration nan s is not a finite, non-negative time", true},
        BadCase{"NegativeDelay",
                [](GameObject* o) {
                  return Tween::Move(o, {1, 0, 0}, 0).SetDelay(-2);
                },
                LogLevel::Warning, "delay -2 s is not a finite, non-negative time", true},
        BadCase{"UnknownEase",
                [](GameObject* o) {
                  return Tween::Move(o, {1, 0, 0}, 0).SetEase(static_cast<Ease>(200));
                },
                LogLevel::Error, "ease 200 is not a known ease; keeping OutQuad", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ZeroDurationLandsInTheNextTweenPhaseWithItsCallback) {
  auto* obj = Make("Star");
  int completions = 0;
  Tween::Scale(obj, {1.3f, 1.3f, 1.3f}, 0).OnComplete([&] { ++completions; });
  // Starting a tween leaves the target as it is, even with no time to wait; the value is written
  // when the next frame steps it.
  EXPECT_EQ(obj->transform().localScale(), Vector3::one());
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(obj->transform().localScale(), Vector3(1.3f, 1.3f, 1.3f));
}

TEST_F(TweenTest, CallsOnATweenThatHasEndedAreIgnoredWithAWarning) {
  auto* obj = Make("Box");
  Tween t = Tween::Move(obj, {1, 0, 0}, 0.1f);
  // 0.1 s is 6 frames, so the move has landed before OnComplete is called on it.
  Frames(6);
  int completions = 0;
  t.OnComplete([&] { ++completions; });
  Frames(6);
  EXPECT_EQ(completions, 0);
  auto warnings = log.At(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("OnComplete after the tween ended"));
}

// A plain TEST, since the fixture's own engine would be running from the start.
TEST(TweenWithoutEngine, RefusesToStartAndForgetsTweensOfAnEngineThatIsGone) {
  LogLines log;
  // The target is null as well, yet the one error expected is about the engine, so that check has
  // to come first.
  Tween early = Tween::Move(static_cast<GameObject*>(nullptr), {}, 1);
  EXPECT_FALSE(early);
  EXPECT_THAT(log.At(LogLevel::Error), ElementsAre(HasSubstr("no engine is running")));

  int completions = 0;
  Tween kept;
  {
    engine::Engine engine;
    auto* obj = engine.CreateGameObject("Box");
    kept = Tween::Move(obj, {1, 0, 0}, 1).OnComplete([&] { ++completions; });
    engine.Step(kFrame);
  }
  EXPECT_FALSE(kept.isTweening());
  kept.Cancel();
  engine::Engine next;
  auto* obj = next.CreateGameObject("Box");
  Tween fresh = Tween::Move(obj, {1, 0, 0}, 1);
  // If ids started over with each engine, the old handle could match the new tween: it would
  // report it as running and could cancel it.
  EXPECT_NE(fresh.id(), kept.id());
  EXPECT_FALSE(kept.isTweening());
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace tween
