/*
 * Exercises MainThreadDispatcher, which takes steps from any thread and runs them when Drain is
 * called, either directly or by the engine at each frame. The tests cover posting order, posts
 * made during a drain, steps tied to an owner's handle, and steps that throw. The queue is shared
 * by the whole process, so the fixture empties it before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MainThreadDispatcher.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DispatcherTest : public EngineTest {
 protected:
  // The queue is process-wide; start from an empty one.
  DispatcherTest() { MainThreadDispatcher::Drain(); }
};

TEST_F(DispatcherTest, StepsPostedFromOtherThreadsRunOnDrainInPostingOrder) {
  constexpr int kThreads = 4, kPerThread = 500;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::pair<int, int>> ran;  // (thread, sequence), touched on the main thread only
  bool offMainThread = false;
  {
    // Leaving this block joins the jthreads, so all posts are done before the checks below and the
    // captured locals outlive their users.
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t)
      posters.emplace_back([&, t] {
        // i is copied into each step because the loop has moved on by the time the step runs; a
        // reference would dangle.
        for (int i = 0; i < kPerThread; ++i)
          MainThreadDispatcher::Post([&, t, i] {
            offMainThread |= std::this_thread::get_id() != mainThread;
            ran.emplace_back(t, i);
          });
      });
  }
  EXPECT_TRUE(ran.empty()) << "nothing runs before Drain";
  // 4 threads times 500 steps is 2000 waiting.
  EXPECT_EQ(MainThreadDispatcher::PendingCount(), size_t{kThreads * kPerThread});
  Frames(1);  // the frame drains the queue
  EXPECT_FALSE(offMainThread);
  ASSERT_EQ(ran.size(), size_t{kThreads * kPerThread});
  std::vector<int> next(kThreads, 0);
  // Steps of different threads may interleave freely, but within one thread the numbers must come
  // as 0, 1, 2 and so on; next[t] holds the number due.
  for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
  EXPECT_EQ(MainThreadDispatcher::PendingCount(), 0u);
}

TEST_F(DispatcherTest, StepPostedWhileDrainingWaitsForTheNextDrain) {
  std::vector<int> ran;
  MainThreadDispatcher::Post([&] {
    ran.push_back(1);
    // This post lands behind step 2 and outside the current batch. Were it run in the same drain,
    // a step that reposts itself would never let the frame go on.
    MainThreadDispatcher::Post([&] { ran.push_back(3); });
  });
  MainThreadDispatcher::Post([&] { ran.push_back(2); });
  MainThreadDispatcher::Drain();
  EXPECT_THAT(ran, ElementsAre(1, 2));
  MainThreadDispatcher::Drain();
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

class Listener : public Behaviour {
  KC_TYPE(Listener)
  int calls = 0;
};

TEST_F(DispatcherTest, OwnerBoundStepIsDroppedOnceItsOwnerIsDestroyed) {
  auto* alive = Make("A")->AddComponent<Listener>();
  GameObject* b = Make("B");
  // The handle is kept, not the pointer, because the component is gone by the time the step is
  // drained.
  const ObjectHandle doomed = b->AddComponent<Listener>()->handle();
  int doomedCalls = 0;
  // A worker answers late in the frame in which the owner's object was destroyed; the steps
  // are drained at the start of the next frame, after the destruction.
  engine().Destroy(b);
  bool posted = false;
  engine().AddPhaseHandler(Phase::EndOfFrame, [&] {
    // exchange returns the old value, so the worker posts in the first frame only and the second
    // frame adds nothing.
    if (std::exchange(posted, true)) return;
    std::thread([&] {
      // Both owners still exist at this point, since destruction follows the EndOfFrame handlers.
      // The owner must therefore be checked when the step is drained, not when it is posted.
      MainThreadDispatcher::Post([alive] { ++alive->calls; }, alive->handle());
      MainThreadDispatcher::Post([&doomedCalls] { ++doomedCalls; }, doomed);
    }).join();
  });
  Frames(1);
  EXPECT_EQ(alive->calls, 0);
  Frames(1);
  EXPECT_EQ(alive->calls, 1);
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(MainThreadDispatcher::PendingCount(), 0u);
}

TEST_F(DispatcherTest, StepThatThrowsIsLoggedAndTheRestStillRun) {
  LogCapture log;
  std::vector<int> ran;
  MainThreadDispatcher::Post([] { throw std::runtime_error("network gone"); });
  // An int is not a std::exception, so catching that type alone would let this one escape from
  // Drain.
  MainThreadDispatcher::Post([] { throw 7; });
  MainThreadDispatcher::Post([&] { ran.push_back(1); });
  EXPECT_NO_THROW(MainThreadDispatcher::Drain());
  EXPECT_THAT(ran, ElementsAre(1));
  auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr("network gone"));
}

}  // namespace
}  // namespace engine::testing
