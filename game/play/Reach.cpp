/*
 * Finds the current checkpoint and its mover, and returns a reason at the first check that fails.
 * The position changes only after all checks have passed, so a refusal leaves the scene untouched.
 * The route itself is not advanced here.
 */
#include "game/play/Reach.h"

#include <fmt/format.h>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/world/GameModels.h"
#include "game/world/VehicleController.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace game {

std::string Reach() {
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->levelManager) return "reach: the play scene is not running";
  const CheckPoint* current = manager->levelManager->CurrentCheckPoint();
  if (!current || !current->checkPoint) return "reach: the level has no checkpoint to reach";
  engine::GameObject& target = *current->checkPoint;
  if (!target.activeInHierarchy())
    return "reach: no checkpoint is shown (a sequence is under way or the level is over)";
  engine::GameObject* mover = nullptr;
  // Must agree with LevelState::SetCheckPoints, which guides the vehicle for DELIVER_ITEM and the
  // walker otherwise; a new state reached by vehicle needs a change in both places.
  if (current->checkPointState == CheckPoint::State::DELIVER_ITEM) {
    if (manager->vehicleController) mover = manager->vehicleController->currentVehicle.get();
  } else if (manager->gameModels) {
    mover = manager->gameModels->player.get();
  }
  if (!mover || !mover->activeInHierarchy())
    return fmt::format("reach: nobody can reach checkpoint \"{}\" now", target.name);
  mover->transform().SetPosition(target.transform().position());
  engine::Log::Info("reach: \"{}\" moved into checkpoint \"{}\"", mover->name, target.name);
  return "";
}

}  // namespace game
