/*
 * Starts a task's wait by stamping the entry with TaskHandler's clock at construction.
 */
#include "game/services/TaskRunner.h"

#include <utility>

#include "game/services/TaskHandler.h"

namespace game {

TaskRunner::TaskRunner(bool isExecuted, TimerTask task)
    : IsExecuted(isExecuted), StartTime(TaskHandler::Now()), Task(std::move(task)) {}

}  // namespace game
