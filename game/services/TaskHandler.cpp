#include "game/services/TaskHandler.h"

#include <exception>
#include <utility>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace game {

void TaskHandler::AddTask(TimerTask task) {
  tasks.emplace_back(false, std::move(task));
}

void TaskHandler::AddTask(float delay, bool isRepeatable, std::function<void()> task) {
  TimerTask t;
  t.Delay = delay;
  t.IsRepeatble = isRepeatable;
  t.Task = std::move(task);
  AddTask(std::move(t));
}

float TaskHandler::Now() {
  return static_cast<float>(engine::Time::time());
}

void TaskHandler::Describe(engine::TypeBuilder<TaskHandler>& t) {
  t.Getter("tasks", [](const TaskHandler&) { return static_cast<int64_t>(tasks.size()); });
}

void TaskHandler::CheckTask() {
  // The length is re-read at every step: actions may add tasks, which this walk then visits.
  for (size_t i = 0; i < tasks.size();) {
    if (tasks[i].IsExecuted) {
      ++i;
      continue;
    }
    if (Now() - tasks[i].StartTime < tasks[i].Task.Delay) {
      ++i;
      continue;
    }
    // The action may append to the list and move its storage, so it runs from a moved-out copy;
    // nothing can remove a runner meanwhile, so index i still names this one afterwards.
    std::function<void()> action = std::move(tasks[i].Task.Task);
    if (action) {
      // A failing action must not stall the list: it counts as having run.
      try {
        action();
      } catch (const std::exception& e) {
        engine::Log::Error("TaskHandler on \"{}\": a timed task failed: {}", gameObject().name,
                           e.what());
      } catch (...) {
        engine::Log::Error("TaskHandler on \"{}\": a timed task failed", gameObject().name);
      }
    }
    if (i >= tasks.size()) break;  // an action emptied the list
    TaskRunner& runner = tasks[i];
    runner.Task.Task = std::move(action);
    if (runner.Task.IsRepeatble) {
      runner.IsExecuted = false;
      runner.StartTime = Now();
      ++i;
    } else {
      runner.IsExecuted = true;
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace game
