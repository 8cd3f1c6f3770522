/*
 * Tests the delayed calls of Behaviour: Invoke, InvokeRepeating, CancelInvoke and IsInvoking. Each
 * call leaves a mark with the frame in which it ran, so delays are checked as frame numbers at 60
 * frames a second. The cases cover cancelling, missed periods, a stopped clock, the owner's end,
 * and calls that change the list or throw.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class Caller : public Behaviour {
  KC_TYPE(Caller)
};

class InvokeTest : public EngineTest {
 protected:
  // The call writes into the test, never into the behaviour, so that a call running after its
  // owner is gone shows up as a mark rather than as a crash.
  std::function<void()> Mark(std::string what) {
    // The frame number is read when the call runs, not when the mark is made. The first frame
    // counts as 1.
    return [this, what] { marks.push_back(fmt::format("{}@{}", what, engine().frameCount())); };
  }
  Caller* MakeCaller() { return Make("Caller")->AddComponent<Caller>(); }
  std::vector<std::string> marks;
};

TEST_F(InvokeTest, InvokeRunsOnceWhenItsDelayHasPassed) {
  Caller* c = MakeCaller();
  c->Invoke("serve", 0.5f, Mark("serve"));
  c->Invoke("now", 0, Mark("now"));
  EXPECT_TRUE(c->IsInvoking("serve"));
  // 0.5 s is 30 frames, so 29 frames stop just short of it, while a delay of 0 runs in frame 1.
  Frames(29);
  EXPECT_THAT(marks, ElementsAre("now@1"));
  // This goes on to frame 60, long enough for a second run to show if the call wrongly repeated.
  Frames(31);
  EXPECT_THAT(marks, ElementsAre("now@1", "serve@30"));
  EXPECT_FALSE(c->IsInvoking("serve"));
}

TEST_F(InvokeTest, CancelInvokeByKeyCancelsOnlyThatKey) {
  Caller* c = MakeCaller();
  c->Invoke("soup", 0.1f, Mark("soup"));
  c->Invoke("salad", 0.1f, Mark("salad"));
  // Shares its key with the single call above, so one CancelInvoke must take both.
  c->InvokeRepeating("soup", 0.1f, 0.1f, Mark("soup again"));
  c->CancelInvoke("soup");
  EXPECT_FALSE(c->IsInvoking("soup"));
  EXPECT_TRUE(c->IsInvoking("salad"));
  Frames(30);
  EXPECT_THAT(marks, ElementsAre("salad@6"));

  c->InvokeRepeating("a", 0.1f, 0.1f, Mark("a"));
  c->Invoke("b", 0.1f, Mark("b"));
  // Without a key, every pending call of this behaviour goes.
  c->CancelInvoke();
  Frames(30);
  EXPECT_THAT(marks, ElementsAre("salad@6"));
}

TEST_F(InvokeTest, RepeatingCallThatMissedPeriodsRunsOnceAndKeepsItsRhythm) {
  Caller* c = MakeCaller();
  std::vector<double> at;
  c->InvokeRepeating("tick", 1, 1, [&] { at.push_back(engine().time()); });
  // Calls were due at 1, 2, 3, 4 and 5. They collapse into one run at 5.5, and the next is due at
  // 6, not at 6.5.
  engine().Step(5.5);  // five periods due in one frame
  EXPECT_THAT(at, ElementsAre(5.5));
  // Steps of 0.5 are exact in binary, so the times can be compared for equality.
  for (int i = 0; i < 5; ++i) engine().Step(0.5);
  EXPECT_THAT(at, ElementsAre(5.5, 6.0, 7.0, 8.0));
}

TEST_F(InvokeTest, TimeScaleZeroHoldsDelayedCalls) {
  Caller* c = MakeCaller();
  engine().SetTimeScale(0);
  c->Invoke("once", 0.5f, Mark("once"));
  c->InvokeRepeating("every", 0.25f, 0.25f, Mark("every"));
  Frames(120);
  EXPECT_THAT(marks, IsEmpty());
  engine().SetTimeScale(1);
  Frames(30);
  // Frames keep counting while time stands still: 120 frames pass, then 0.25 s adds 15 and 0.5 s
  // adds 30. At frame 150 both calls are due and run in the order they were scheduled.
  EXPECT_THAT(marks, ElementsAre("every@135", "once@150", "every@150"));
}

TEST_F(InvokeTest, DelayedCallsEndWithTheirOwnerOnly) {
  struct Case {
    const char* name;
    std::function<void(Caller&)> act;
    bool runs;
  };
  const Case cases[] = {
      {"disabled", [](Caller& c) { c.SetEnabled(false); }, true},
      {"deactivated", [](Caller& c) { c.gameObject().SetActive(false); }, true},
      {"object destroyed", [](Caller& c) { Destroy(&c.gameObject()); }, false},
      {"component destroyed", [](Caller& c) { Destroy(&c); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The expected frame numbers count from 0, and the previous case may have destroyed its
    // objects.
    RestartEngine();
    marks.clear();
    Caller* c = MakeCaller();
    c->Invoke("once", 0.2f, Mark("once"));
    c->InvokeRepeating("every", 0.1f, 0.1f, Mark("every"));
    k.act(*c);
    Frames(12);
    if (k.runs) {
      EXPECT_THAT(marks, ElementsAre("every@6", "once@12", "every@12"));
    } else {
      EXPECT_THAT(marks, IsEmpty());
    }
  }
}

TEST_F(InvokeTest, CallsMayScheduleAndCancelCallsWhileTheyRun) {
  Caller* c = MakeCaller();
  int ticks = 0;
  // Due at 0, 0.05 and 0.10 s, so it ticks in frames 1, 3 and 6.
  c->InvokeRepeating("tick", 0, 0.05f, [&] {
    ++ticks;
    // Many new entries, so that the list grows past its size while it is walked.
    for (int i = 0; i < 40; ++i) c->Invoke(fmt::format("echo{}", ticks), 0, [] {});
    // A call added with no delay during the walk waits for the next frame, hence echo1@2, echo2@4
    // and echo3@7.
    c->Invoke("echo", 0, Mark(fmt::format("echo{}", ticks)));
    // The repeating call cancels itself while running, so it must not be put back for another
    // period afterwards.
    if (ticks == 3) c->CancelInvoke("tick");
  });
  Frames(30);
  EXPECT_EQ(ticks, 3);
  EXPECT_THAT(marks, ElementsAre("echo1@2", "echo2@4", "echo3@7"));
  EXPECT_FALSE(c->IsInvoking("tick"));
}

TEST_F(InvokeTest, CallThatThrowsIsLoggedAndOthersStillRun) {
  LogCapture log;
  Caller* c = MakeCaller();
  c->Invoke("bad", 0, [] { throw std::runtime_error("no plates left"); });
  c->Invoke("good", 0, Mark("good"));
  EXPECT_NO_THROW(Frames(1));
  EXPECT_THAT(marks, ElementsAre("good@1"));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("no plates left")));
}

TEST_F(InvokeTest, RepeatingCallWithAPeriodNotAboveZeroRunsOnceWithAWarning) {
  LogCapture log;
  Caller* c = MakeCaller();
  // A period of 0 would be due again at once without end, so it is treated as a single call, and
  // the warning names its key.
  c->InvokeRepeating("spin", 0, 0, Mark("spin"));
  Frames(5);
  EXPECT_THAT(marks, ElementsAre("spin@1"));
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("\"spin\"")));
}

}  // namespace
}  // namespace engine::testing
