/*
 * Exercises timed tasks: when a wait ends, in what order due tasks run, and what happens to the
 * shared list when actions fail, add tasks or repeat. A test adds a handler to an object, queues
 * actions in the static TaskHandler::tasks, then steps the engine frame by frame; the handler's
 * walk of the list runs what is due. Actions built by Mark append their name and frame number to
 * ran, which the checks read back. Waits follow scaled game time, so at normal speed 60 default
 * frames stand for one second.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/services/TaskHandler.h"
#include "tests/services/ServicesTestSupport.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using testing::kFrame;

class TaskHandlerTest : public testing::ServicesTest {
 protected:
  // Records which task ran in which frame.
  std::function<void()> Mark(std::string name) {
    return [this, name] { ran.emplace_back(name, engine().frameCount()); };
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : ran) out.push_back(n);
    return out;
  }
  std::vector<std::pair<std::string, uint64_t>> ran;
};

TEST_F(TaskHandlerTest, OneShotAddedAtHundredRunsInTheFirstFrameAtOneHundredTen) {
  AddHandler();
  Frames(1, 100.0);
  ASSERT_DOUBLE_EQ(engine().time(), 100.0);
  TaskHandler::AddTask(10.f, false, Mark("ten"));
  ASSERT_EQ(TaskHandler::tasks.size(), 1u);
  EXPECT_FLOAT_EQ(TaskHandler::tasks[0].StartTime, 100.f);

  // Ten seconds are 600 frames of 1/60 s, so 599 stop one frame short of 110.
  Frames(599);
  EXPECT_TRUE(ran.empty()) << "ran early at game time " << engine().time();
  Frames(1);
  ASSERT_THAT(Names(), ElementsAre("ten"));
  // Adding up 600 rounded frame steps may end a hair below 110, hence the margin.
  EXPECT_GE(engine().time() + 1e-6, 110.0);
  EXPECT_TRUE(TaskHandler::tasks.empty());
  Frames(120);
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(TaskHandlerTest, TasksDueInOneFrameRunInOrderOfAddition) {
  AddHandler();
  TaskHandler::AddTask(2.f, false, Mark("first"));
  Frames(60);
  TaskHandler::AddTask(1.f, false, Mark("second"));
  // Due before the other two, but added last; one long frame makes all three due at once.
  TaskHandler::AddTask(0.5f, false, Mark("third"));
  EXPECT_TRUE(ran.empty());
  // At 1 s the waits end at 2, 2 and 1.5 s; this step takes the clock to 2 s, so all three are
  // due.
  Frames(1, 1.0);
  ASSERT_THAT(Names(), ElementsAre("first", "second", "third"));
  EXPECT_EQ(ran[0].second, ran[2].second);
  EXPECT_TRUE(TaskHandler::tasks.empty());
}

TEST_F(TaskHandlerTest, ZeroDelayOneShotRunsOnceAndRepeatingRunsEveryFrame) {
  AddHandler();
  int once = 0, every = 0;
  TaskHandler::AddTask(0.f, false, [&] { ++once; });
  TaskHandler::AddTask(0.f, true, [&] { ++every; });
  Frames(1);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(every, 1);
  Frames(9);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(every, 10);
  ASSERT_EQ(TaskHandler::tasks.size(), 1u);
  EXPECT_TRUE(TaskHandler::tasks[0].Task.IsRepeatble);
  EXPECT_FALSE(TaskHandler::tasks[0].IsExecuted);
}

TEST_F(TaskHandlerTest, RepeatingTaskKeepsItsPeriodAndDoesNotCatchUpAfterAStall) {
  AddHandler();
  std::vector<double> times;
  TaskHandler::AddTask(2.f, true, [&] { times.push_back(engine().time()); });
  Frames(630);  // 10.5 s
  ASSERT_EQ(times.size(), 5u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 2.0 * (i + 1), 1.5 * kFrame);

  // The clock jumps from 10.5 to 15.5 s, past the runs due at 12 and 14 s. The next is then due at
  // 17.5 s, 120 frames on, so 119 must not reach it and 121 must.
  Frames(1, 5.0);
  ASSERT_EQ(times.size(), 6u) << "a 5 s stall must give one run, not two";
  const double stall = times.back();
  Frames(119);
  EXPECT_EQ(times.size(), 6u);
  Frames(2);
  ASSERT_EQ(times.size(), 7u);
  EXPECT_NEAR(times.back() - stall, 2.0, 1.5 * kFrame) << "the next wait counts from the stall";
}

TEST_F(TaskHandlerTest, TimeScaleZeroHoldsEveryWait) {
  AddHandler();
  TaskHandler::AddTask(1.f, false, Mark("held"));
  Frames(30);
  engine().SetTimeScale(0);
  Frames(600);
  EXPECT_TRUE(ran.empty());
  engine().SetTimeScale(1);
  // Half a second had passed before the pause, so 30 more frames are needed and 29 are one too
  // few.
  Frames(29);
  EXPECT_TRUE(ran.empty());
  Frames(1);
  EXPECT_THAT(Names(), ElementsAre("held"));
}

TEST_F(TaskHandlerTest, TwoHandlersWalkOneListAndAOneShotRunsOnce) {
  AddHandler("A");
  AddHandler("B");
  int once = 0, repeating = 0;
  TaskHandler::AddTask(0.5f, false, [&] { ++once; });
  TaskHandler::AddTask(0.f, true, [&] { ++repeating; });
  Frames(60);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeating, 120) << "both handlers walk the shared list every frame";
}

TEST_F(TaskHandlerTest, TaskAddedByAnActionIsVisitedInTheSameWalk) {
  AddHandler();
  // Leaves little or no spare capacity, so that the appends below make the vector reallocate.
  TaskHandler::tasks.shrink_to_fit();
  // Repeating, so it stays in its place and the added tasks come after it in the list.
  bool added = false;
  TaskHandler::AddTask(1.f, true, [this, &added] {
    ran.emplace_back("outer", engine().frameCount());
    if (added) return;
    added = true;
    // Enough appends to move the list's storage while this action runs; what follows still
    // reads the action's captures.
    for (int i = 0; i < 64; ++i) TaskHandler::AddTask(100.f, false, [] {});
    TaskHandler::AddTask(0.f, false, Mark("now"));
    TaskHandler::AddTask(1.f, false, Mark("later"));
  });
  Frames(60);
  // The zero wait is over when the same walk reaches it; the one-second wait, begun at frame 60,
  // ends at frame 120.
  ASSERT_THAT(Names(), ElementsAre("outer", "now"));
  EXPECT_EQ(ran[0].second, ran[1].second);
  Frames(60);
  ASSERT_THAT(Names(), ElementsAre("outer", "now", "outer", "later"));
  EXPECT_EQ(ran[3].second - ran[0].second, 60u);
  // The repeating task and the 64 long waits remain.
  EXPECT_EQ(TaskHandler::tasks.size(), 65u);
}

TEST_F(TaskHandlerTest, FailingActionIsReportedAndDoesNotStallTheList) {
  AddHandler();
  testing::LogLines log;
  TaskHandler::AddTask(0.f, false, [] { throw std::runtime_error("no network"); });
  TaskHandler::AddTask(0.f, false, Mark("after"));
  // A failed one-shot that stayed in the list would be reported three times, not once.
  Frames(3);
  EXPECT_THAT(Names(), ElementsAre("after"));
  EXPECT_TRUE(TaskHandler::tasks.empty());
  EXPECT_THAT(log.At(engine::LogLevel::Error),
              ElementsAre("TaskHandler on \"Tasks\": a timed task failed: no network"));
}

TEST_F(TaskHandlerTest, TasksOutliveTheSceneThatAddedThem) {
  AddHandler("Kept");
  engine().DontDestroyOnLoad(engine().FindByPath("Kept"));
  engine().RegisterScene("Next", 1, [](engine::Scene&) {});
  TaskHandler::AddTask(1.f, false, Mark("after load"));
  engine().LoadScene("Next");
  Frames(60);
  EXPECT_THAT(Names(), ElementsAre("after load"));
}

}  // namespace
}  // namespace game
