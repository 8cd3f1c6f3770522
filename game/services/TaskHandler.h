#pragma once
// The timed-task scheduler: actions run once or repeatedly after a delay in game time. The list
// is static, so it lasts for the whole run across scene loads; every active TaskHandler walks it
// once a frame, wherever it lives.

#include <functional>
#include <vector>

#include "game/services/TaskRunner.h"
#include "game/services/TimerTask.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Registry.h"

namespace game {

class TaskHandler : public engine::Behaviour {
  KC_TYPE(TaskHandler)

 public:
  // Shared by every TaskHandler, in order of addition. Main thread only.
  static inline std::vector<TaskRunner> tasks;

  // The wait starts now. Main thread only.
  static void AddTask(TimerTask task);
  static void AddTask(float delay, bool isRepeatable, std::function<void()> task);

  // The game time the scheduler counts in: the engine's scaled time, so a time scale of 0 holds
  // every wait. Read from the engine's double clock each time rather than summed from frame
  // steps, so a 32-bit value never drifts.
  static float Now();

  static void Describe(engine::TypeBuilder<TaskHandler>& t);

  void Update() override { CheckTask(); }

 private:
  void CheckTask();
};

}  // namespace game
