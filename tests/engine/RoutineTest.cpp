/*
 * Checks when coroutines owned by a behaviour resume, and what ends them. Runner supplies the
 * routines, which write to a Probe: marks record a name and frame number, steps count progress,
 * and liveFrames shows whether coroutine frames were freed. Tests start routines before the first
 * frame, numbered 0, advance with Frames, and compare the marks with exact frame numbers.
 * StartCoroutine runs a routine up to its first wait at once, so marks made before that wait carry
 * the number of the frame it was started in.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Lives outside the behaviour so that it can be read after the behaviour is destroyed.
struct Probe {
  // Entries have the form "what@frame", in the order they were made.
  std::vector<std::string> marks;
  int liveFrames = 0;  // routine frames not yet destroyed
  // Raised by Loop once per resumption and by Nothing once per call.
  int steps = 0;
};

// Counts a routine frame as alive for as long as its locals exist.
struct Alive {
  // The destructor runs when the routine finishes, when an exception leaves it, and when its frame
  // is destroyed while suspended, so the count falls on every way out.
  explicit Alive(Probe* p) : probe(p) { ++probe->liveFrames; }
  ~Alive() { --probe->liveFrames; }
  // A copy would lower the count twice for one increase.
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
  Probe* probe;
};

// The routines are member coroutines, so their frames keep a pointer to the Runner and must not be
// resumed after it is gone.
class Runner : public Behaviour {
  KC_TYPE(Runner)
  explicit Runner(Probe* probe) : probe_(probe) {}

  void Mark(const std::string& what) {
    probe_->marks.push_back(fmt::format("{}@{}", what, Time::frameCount()));
  }

  Routine WaitGame(double seconds) {
    Alive alive(probe_);
    co_await WaitForSeconds(seconds);
    Mark("game");
  }
  Routine WaitReal(double seconds) {
    Alive alive(probe_);
    co_await WaitForSecondsRealtime(seconds);
    Mark("real");
  }
  // Never finishes by itself, so it stays alive until something stops it, and steps shows in how
  // many frames it was resumed.
  Routine Loop() {
    Alive alive(probe_);
    for (;;) {
      co_await NextFrame();
      ++probe_->steps;
    }
  }
  // Awaits one child that waits and one that does not, to show both ways of returning to the
  // caller.
  Routine Parent() {
    Alive alive(probe_);
    Mark("p1");
    co_await Child();
    Mark("p2");
    co_await Instant();
    Mark("p3");
  }
  Routine Child() {
    Alive alive(probe_);
    Mark("c1");
    co_await NextFrame();
    Mark("c2");
    co_await Grandchild();
    Mark("c3");
  }
  Routine Grandchild() {
    Alive alive(probe_);
    co_await WaitForSeconds(2 * kFrame);
    Mark("g");
  }
  Routine Instant() {
    Alive alive(probe_);
    Mark("i");
    // With no co_await in the body, this is what makes the function a coroutine.
    co_return;
  }
  // Has no Alive and leaves no mark, so a million calls add only to steps.
  Routine Nothing() {
    ++probe_->steps;
    co_return;
  }
  Routine AwaitsMany(int count) {
    Alive alive(probe_);
    for (int i = 0; i < count; ++i) co_await Nothing();
    co_await NextFrame();
    Mark("many");
  }
  Routine Throws() {
    Alive alive(probe_);
    Mark("before");
    co_await NextFrame();
    throw std::runtime_error("burnt toast");
  }
  // The child's exception comes out of the co_await, so the mark after it must not be made.
  Routine AwaitsAThrowingChild() {
    Alive alive(probe_);
    co_await Throws();
    Mark("after child");
  }
  Routine DeactivatesItsOwnObject() {
    Alive alive(probe_);
    co_await NextFrame();
    // The routine is running here, and destroying a coroutine that is not suspended is undefined
    // behaviour. The body therefore goes on to its next wait, and the mark that follows proves it.
    gameObject().SetActive(false);
    Mark("deactivated");
    co_await NextFrame();
    Mark("resumed");
  }
  Routine StopsAllFromInside() {
    Alive alive(probe_);
    co_await NextFrame();
    StopAllCoroutines();
    Mark("stopped");
    co_await NextFrame();
    Mark("resumed");
  }
  // Adds routines from inside a resumed routine, while the engine is still going through its
  // running ones.
  Routine FansOut(int count) {
    Alive alive(probe_);
    co_await NextFrame();
    for (int i = 0; i < count; ++i) StartCoroutine(WaitOneFrame());
  }
  Routine WaitOneFrame() {
    Alive alive(probe_);
    co_await NextFrame();
    Mark("leaf");
  }

 private:
  Probe* probe_;
};

class RoutineTest : public EngineTest {
 protected:
  Runner* MakeRunner(Transform* parent = nullptr) {
    return Make("Runner", parent)->AddComponent<Runner>(&probe);
  }
  Probe probe;
};

TEST_F(RoutineTest, WaitForSecondsResumesOnTheFrameItsTimeIsReached) {
  Runner* r = MakeRunner();
  // Half a second is 30 frames here, so 29 frames must leave no mark. The ten further frames would
  // expose a late or repeated resume.
  r->StartCoroutine(r->WaitGame(0.5));
  Frames(29);
  EXPECT_THAT(probe.marks, IsEmpty());
  Frames(10);
  EXPECT_THAT(probe.marks, ElementsAre("game@30"));
  EXPECT_EQ(probe.liveFrames, 0);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeWaits) {
  Runner* r = MakeRunner();
  engine().SetTimeScale(0);
  r->StartCoroutine(r->WaitGame(0.5));
  r->StartCoroutine(r->WaitReal(0.5));
  // Game time stands still for these 60 frames, so the game wait still has its full 30 frames to
  // go and ends at 60 + 30 = 90.
  Frames(60);
  EXPECT_THAT(probe.marks, ElementsAre("real@30"));
  engine().SetTimeScale(1);
  Frames(30);
  EXPECT_THAT(probe.marks, ElementsAre("real@30", "game@90"));
}

// Starts waits from inside a frame: from Update, and from a routine being resumed.
class LateStarter : public Runner {
  KC_TYPE(LateStarter)
  using Runner::Runner;
  void Update() override {
    // Update runs every frame; the guard starts the three waits once.
    if (Time::frameCount() != 1) return;
    StartCoroutine(Next());
    StartCoroutine(ZeroGame());
    StartCoroutine(ZeroReal());
  }
  Routine Next() {
    co_await NextFrame();
    Mark("next");
  }
  Routine ZeroGame() {
    co_await WaitForSeconds(0);
    Mark("zero game");
  }
  Routine ZeroReal() {
    co_await WaitForSecondsRealtime(0);
    Mark("zero real");
  }
};

// Even a wait of zero seconds takes until the next frame. The marks also show that the waits made
// in Update come before those made by the resumed routine.
TEST_F(RoutineTest, AWaitNeverResumesInTheFrameItWasMade) {
  auto* r = Make("Late")->AddComponent<LateStarter>(&probe);
  r->StartCoroutine(r->FansOut(3));  // resumed in frame 1, starts three one-frame waits there
  Frames(3);
  EXPECT_THAT(probe.marks,
              ElementsAre("next@2", "zero game@2", "zero real@2", "leaf@2", "leaf@2", "leaf@2"));
}

TEST_F(RoutineTest, RoutinesStartedWhileRoutinesRunAllResumeNextFrame) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->FansOut(300));  // the list grows well past its size while it is walked
  Frames(1);
  EXPECT_THAT(probe.marks, IsEmpty());
  // FansOut has ended by now, so only the 300 it started are counted.
  EXPECT_EQ(engine().runningRoutineCount(), 300u);
  Frames(1);
  EXPECT_EQ(probe.marks.size(), 300u);
  EXPECT_EQ(engine().runningRoutineCount(), 0u);
  EXPECT_EQ(probe.liveFrames, 0);
}

struct StopCase {
  const char* name;
  std::function<void(Runner&, GameObject& parent, Coroutine)> act;
  // Whether the action must end the routine; disabling the component is the one case that must
  // not.
  bool stops;
  // Whether the Runner may still be used afterwards. It is false for "destroy component" too: the
  // object remains, but r points to a destroyed component.
  bool objectSurvives;
};

TEST_F(RoutineTest, RoutineEndsWithItsOwnerButNotWhenDisabled) {
  const StopCase cases[] = {
      {"deactivate owner",
       [](Runner& r, GameObject&, Coroutine) { r.gameObject().SetActive(false); }, true, true},
      {"deactivate parent", [](Runner&, GameObject& p, Coroutine) { p.SetActive(false); }, true,
       true},
      {"StopAllCoroutines", [](Runner& r, GameObject&, Coroutine) { r.StopAllCoroutines(); }, true,
       true},
      {"StopCoroutine", [](Runner& r, GameObject&, Coroutine c) { r.StopCoroutine(c); }, true,
       true},
      {"destroy owner", [](Runner& r, GameObject&, Coroutine) { Destroy(&r.gameObject()); }, true,
       false},
      {"destroy parent", [](Runner&, GameObject& p, Coroutine) { Destroy(&p); }, true, false},
      {"destroy component", [](Runner& r, GameObject&, Coroutine) { Destroy(&r); }, true, false},
      {"disable", [](Runner& r, GameObject&, Coroutine) { r.SetEnabled(false); }, false, true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting is sound only because the previous case ended with no live frames; a leftover one
    // would later lower the new count below zero.
    probe = {};
    GameObject* parent = Make("Parent");
    Runner* r = MakeRunner(&parent->transform());
    Coroutine handle = r->StartCoroutine(r->Loop());
    ASSERT_TRUE(handle);
    Frames(1);
    // Late in frame 2, after the routines ran: a Destroy lands at the end of this very frame.
    bool acted = false;
    int late = engine().AddPhaseHandler(Phase::EndOfFrame, [&] {
      // The handler runs in each of the four frames, but the action must happen once: a second
      // Destroy would use pointers to objects already gone.
      if (!std::exchange(acted, true)) c.act(*r, *parent, handle);
    });
    Frames(4);
    engine().RemovePhaseHandler(late);
    if (c.objectSurvives) {
      // Coming back does not bring a stopped routine back.
      parent->SetActive(true);
      r->gameObject().SetActive(true);
      r->SetEnabled(true);
      Frames(2);
    }
    // Loop steps once in frame 1 and once in frame 2 before the action. Left running, it adds
    // three steps in the rest of Frames(4) and two after reactivation: 2 + 3 + 2 = 7.
    EXPECT_EQ(probe.steps, c.stops ? 2 : 7);
    EXPECT_EQ(probe.liveFrames, c.stops ? 0 : 1);
    if (c.objectSurvives) Destroy(parent);
    Frames(1);
    EXPECT_EQ(probe.liveFrames, 0);
  }
}

TEST_F(RoutineTest, StopCoroutineStopsOnlyThatRoutine) {
  Runner* r = MakeRunner();
  Coroutine a = r->StartCoroutine(r->Loop());
  r->StartCoroutine(r->Loop());
  Frames(1);
  r->StopCoroutine(a);
  Frames(2);
  // Both loops step in frame 1, then only the second one steps in the two frames after: 2 + 2 = 4.
  EXPECT_EQ(probe.steps, 2 + 2);
  EXPECT_EQ(probe.liveFrames, 1);
}

// A nested routine that ends resumes its caller in the same frame, so everything from the
// grandchild's end to p3 happens in frame 3.
TEST_F(RoutineTest, NestedRoutinesRunInOrderAndResumeTheirCaller) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Parent());
  EXPECT_THAT(probe.marks, ElementsAre("p1@0", "c1@0")) << "StartCoroutine runs to the first wait";
  Frames(5);
  // The grandchild waits two frames of game time from frame 1; the instant child does not wait.
  EXPECT_THAT(probe.marks,
              ElementsAre("p1@0", "c1@0", "c2@1", "g@3", "c3@3", "p2@3", "i@3", "p3@3"));
  EXPECT_EQ(probe.liveFrames, 0);
}

// Each nested routine that ends at once hands back to its caller; were that a call inside the
// previous hand-over, a million of them would run out of stack.
TEST_F(RoutineTest, NestedRoutinesEndingAtOnceDoNotDeepenTheStack) {
  Runner* r = MakeRunner();
  constexpr int kCount = 1'000'000;
  r->StartCoroutine(r->AwaitsMany(kCount));
  // All the calls finish inside StartCoroutine, before a frame has run, because the first real
  // wait comes after the loop.
  EXPECT_EQ(probe.steps, kCount);
  Frames(1);
  EXPECT_THAT(probe.marks, ElementsAre("many@1"));
  EXPECT_EQ(probe.liveFrames, 0);
}

TEST_F(RoutineTest, StoppingANestedRoutineFreesEveryLevel) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Parent());
  Frames(2);  // waiting in the grandchild
  // Parent, Child and Grandchild are each suspended, one inside the other.
  EXPECT_EQ(probe.liveFrames, 3);
  r->StopAllCoroutines();
  // Stopped from outside, the routines are suspended and are freed at once, with no frame in
  // between.
  EXPECT_EQ(probe.liveFrames, 0);
  Frames(3);
  EXPECT_THAT(probe.marks, ElementsAre("p1@0", "c1@0", "c2@1"));
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  LogCapture log;
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Loop());
  r->StartCoroutine(r->Throws());
  r->StartCoroutine(r->AwaitsAThrowingChild());
  EXPECT_NO_THROW(Frames(3));
  EXPECT_THAT(probe.marks, ElementsAre("before@0", "before@0")) << "the caller must not go on";
  EXPECT_EQ(probe.steps, 3) << "the other routine of the same owner goes on";
  // Only Loop's frame is left; the throwing routines and the caller of the nested one were freed.
  EXPECT_EQ(probe.liveFrames, 1);
  auto errors = log.Errors();
  // One error for each started routine that failed: the nested exception is logged once, not again
  // for its caller.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr("burnt toast"));
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->DeactivatesItsOwnObject());
  r->StartCoroutine(r->Loop());
  Frames(2);
  // Activating the object again must not revive either routine.
  r->gameObject().SetActive(true);
  Frames(2);
  EXPECT_THAT(probe.marks, ElementsAre("deactivated@1"));
  EXPECT_EQ(probe.liveFrames, 0);
}

TEST_F(RoutineTest, StopAllCoroutinesFromInsideARoutineEndsItAtItsNextWait) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->StopsAllFromInside());
  r->StartCoroutine(r->Loop());
  Frames(3);
  EXPECT_THAT(probe.marks, ElementsAre("stopped@1"));
  // Routines resume in the order they were started, so the stop in frame 1 reaches Loop before its
  // first step.
  EXPECT_EQ(probe.steps, 0) << "the loop started later was stopped before it resumed";
  EXPECT_EQ(probe.liveFrames, 0);
}

TEST_F(RoutineTest, RoutineCannotStartOnAnInactiveObject) {
  LogCapture log;
  GameObject* hidden = Make("Hidden");
  hidden->SetActive(false);
  auto* r = hidden->AddComponent<Runner>(&probe);
  // The refused start returns an empty handle and logs a warning naming the object.
  EXPECT_FALSE(r->StartCoroutine(r->Loop()));
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("Hidden")));
  hidden->SetActive(true);
  Frames(2);
  // The start was refused, not put off until the object became active.
  EXPECT_EQ(probe.steps, 0);
}

}  // namespace
}  // namespace engine::testing
