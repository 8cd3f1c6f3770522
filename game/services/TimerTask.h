#pragma once
// What to run, and when, for the timed-task list of TaskHandler.

#include <functional>

namespace game {

struct TimerTask {
  // Seconds of game time to wait, counted from when the task was added or last ran.
  float Delay = 0;
  // True: runs again every Delay seconds; false: runs once and is dropped.
  bool IsRepeatble = false;
  std::function<void()> Task;

  TimerTask() = default;
};

}  // namespace game
