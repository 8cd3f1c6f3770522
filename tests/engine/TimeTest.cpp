/*
 * Checks how the engine turns the length of each frame into fixed steps, scaled game time and
 * unscaled time, and how holds, bad input and application pauses affect behaviours. The tests set
 * a scale, step the engine by known amounts and compare its clocks with what a recording behaviour
 * saw in its own hooks. One test builds its own engine around a clock it moves by hand, which
 * separates real time from the stepped time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Clocked : public Behaviour {
  KC_TYPE(Clocked)
  int fixedSteps = 0;
  std::vector<double> fixedDeltas, updateDeltas;
  std::vector<uint64_t> realResumes;
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDeltas.push_back(Time::deltaTime());
  }
  void Update() override { updateDeltas.push_back(Time::deltaTime()); }
  Routine WaitReal(double s) {
    // The frame number is recorded on resuming, so a test can tell in which frame the real time
    // ran out.
    co_await WaitForSecondsRealtime(s);
    realResumes.push_back(Time::frameCount());
  }
};

TEST_F(EngineTest, FixedStepsFollowGameTimeAndDropABacklogTooLongToCatchUp) {
  auto* c = Make("Clock")->AddComponent<Clocked>();
  struct Case {
    double frame;
    float scale;
    int expectedSteps;
  };
  const Case cases[] = {
      {kFrame, 1, 1},    {2 * kFrame, 1, 2},
      {kFrame, 0.5f, 0},  // half a step owed
      {kFrame, 0.5f, 1},  // and now a whole one
      {kFrame, 0, 0},    {1.0, 1, EngineConfig{}.maxFixedStepsPerFrame},
      {kFrame, 1, 1},  // the rest of that second was dropped, not carried
  };
  // The rows run in order on one engine and depend on each other: the first half step leaves 0.5
  // of a step owed, and the next row completes it.
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.frame << " s at scale " << k.scale);
    engine().SetTimeScale(k.scale);
    const int before = c->fixedSteps;
    engine().Step(k.frame);
    EXPECT_EQ(c->fixedSteps - before, k.expectedSteps);
  }
  // Inside FixedUpdate the delta is the fixed length at every scale. A scale changes how many
  // steps run, not how long each one is.
  for (double d : c->fixedDeltas) EXPECT_DOUBLE_EQ(d, engine().fixedDeltaTime());
}

TEST_F(EngineTest, GameTimeIsScaledAndRealTimeIsNot) {
  auto* c = Make("Clock")->AddComponent<Clocked>();
  Frames(30);
  engine().SetTimeScale(0.5f);
  Frames(30);
  engine().SetTimeScale(0);
  Frames(30);
  // Thirty frames at each scale add 0.5, 0.25 and 0 seconds of game time, while unscaled time
  // counts all 90 frames as 1.5 seconds.
  EXPECT_NEAR(engine().time(), 0.75, 1e-9);
  EXPECT_NEAR(engine().unscaledTime(), 1.5, 1e-9);
  EXPECT_NEAR(engine().realtimeSinceStartup(), 1.5, 1e-9);
  EXPECT_EQ(engine().frameCount(), 90u);
  EXPECT_EQ(c->updateDeltas.front(), kFrame);
  // Index 45 lies in the second block of thirty, where the scale is one half.
  EXPECT_EQ(c->updateDeltas[45], kFrame * 0.5);
  // Update still runs at scale zero, with a delta of zero.
  EXPECT_EQ(c->updateDeltas.back(), 0.0);
  EXPECT_EQ(Time::unscaledDeltaTime(), kFrame);
}

// A speed set while game time is held waits for the release; holds nest.
TEST_F(EngineTest, HeldGameTimeStandsWhateverTheScaleAndTakesTheLatestScaleOnRelease) {
  engine().SetTimeScale(0.5f);
  engine().HoldGameTime();
  engine().HoldGameTime();
  engine().SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(engine().time(), 0.0);
  // While held, the scale reads 0 and not the 1 that was just set, which only shows after the last
  // release.
  EXPECT_EQ(engine().timeScale(), 0.0f);
  engine().ReleaseGameTime();
  Frames(30);
  // There were two holds and one release, so time still stands.
  EXPECT_EQ(engine().time(), 0.0);
  engine().ReleaseGameTime();
  engine().ReleaseGameTime();  // one too many changes nothing
  EXPECT_EQ(engine().timeScale(), 1.0f);
  Frames(30);
  // Only the last thirty frames count, at the scale set during the hold and not at the earlier
  // 0.5.
  EXPECT_NEAR(engine().time(), 0.5, 1e-9);
}

TEST_F(EngineTest, BadTimeInputIsRefusedWithoutMovingTimeBackwards) {
  LogCapture log;
  // Both values end up as a scale of 0 with one warning each. NaN needs its own row because every
  // ordered comparison with it is false.
  for (float scale : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    engine().SetTimeScale(scale);
    EXPECT_EQ(engine().timeScale(), 0.0f);
  }
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("timeScale"), HasSubstr("timeScale")));

  engine().SetTimeScale(1);
  Frames(1);
  for (double bad : {-1.0, std::nan(""), -std::numeric_limits<double>::infinity()})
    engine().Step(bad);
  EXPECT_DOUBLE_EQ(engine().time(), kFrame);
  EXPECT_DOUBLE_EQ(engine().unscaledTime(), kFrame);
  // A bad length still counts as a frame, but one that adds no time: one good step and three bad
  // ones make 4 frames and a single kFrame of time.
  EXPECT_EQ(engine().frameCount(), 4u);
}

TEST(EngineClockTest, RealTimeComesFromTheGivenClock) {
  // Declared before the engine, whose clock function refers to it, so that it outlives the engine.
  // Starting at 100 shows that time since startup is measured from the first reading.
  double clock = 100;
  EngineConfig config;
  config.realClock = [&] { return clock; };
  Engine engine(config);
  auto* c = engine.CreateGameObject("Clock")->AddComponent<Clocked>();
  c->StartCoroutine(c->WaitReal(0.5));
  for (int i = 0; i < 10; ++i) {
    clock += 0.1;  // real frames are slower than the step says
    engine.Step(kFrame);
  }
  EXPECT_NEAR(engine.realtimeSinceStartup(), 1.0, 1e-9);
  EXPECT_NEAR(engine.unscaledTime(), 10 * kFrame, 1e-9);
  // The wait begins at 100 and the clock gains 0.1 a frame, so it reaches 100.5 in frame 5.
  // Counted in steps of kFrame, half a second would take thirty frames.
  EXPECT_THAT(c->realResumes, ElementsAre(5u));
}

class PauseProbe : public Behaviour {
  KC_TYPE(PauseProbe)
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// One probe is disabled itself and another sits on an inactive object. Either is enough to miss
// both calls, while the active one gets them in order.
TEST_F(EngineTest, ApplicationPauseReachesActiveEnabledBehavioursOnly) {
  auto* active = Make("Active")->AddComponent<PauseProbe>();
  auto* disabled = Make("Disabled")->AddComponent<PauseProbe>();
  disabled->SetEnabled(false);
  GameObject* hidden = Make("Hidden");
  auto* inactive = hidden->AddComponent<PauseProbe>();
  hidden->SetActive(false);
  engine().SendApplicationPause(true);
  engine().SendApplicationPause(false);
  EXPECT_THAT(active->pauses, ElementsAre(true, false));
  EXPECT_TRUE(disabled->pauses.empty());
  EXPECT_TRUE(inactive->pauses.empty());
}

}  // namespace
}  // namespace engine::testing
