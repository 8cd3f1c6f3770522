/*
 * Ties one button of the list to its level: a press goes to the controller's LoadLevel with the
 * stored index, and the lock follows the stored highest open level.
 */
#include "game/screens/LevelButtonController.h"

#include "game/screens/LevelController.h"
#include "platform/engine/ui/Text.h"

namespace game {

void LevelButtonController::Describe(engine::TypeBuilder<LevelButtonController>& t) {
  t.Op("ButtonClick", &LevelButtonController::ButtonClick)
      .Op("SetLevelLock", &LevelButtonController::SetLevelLock)
      .Field("levelText", &LevelButtonController::levelText)
      .Field("levelIndex", &LevelButtonController::levelIndex)
      .Field("levelController", &LevelButtonController::levelController)
      .Field("levelLock", &LevelButtonController::levelLock);
}

void LevelButtonController::ButtonClick() {
  if (LevelController* screen = levelController.get()) screen->LoadLevel(levelIndex);
}

void LevelButtonController::SetLevelLock(int32_t index) {
  // With level 3 the highest open, index 3 gives 3 < 3 and no lock, while index 4 is locked.
  if (levelLock) levelLock->SetActive(LevelController::UnlockedLevel() < index);
}

}  // namespace game
