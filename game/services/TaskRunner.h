#pragma once
// One entry of the timed-task list: the task and when its current wait began.

#include "game/services/TimerTask.h"

namespace game {

struct TaskRunner {
  // The task has run for the last time.
  bool IsExecuted = false;
  // Game time at which the current wait began.
  float StartTime = 0;
  TimerTask Task;

  // The wait begins now (needs a running engine).
  TaskRunner(bool isExecuted, TimerTask task);
};

}  // namespace game
