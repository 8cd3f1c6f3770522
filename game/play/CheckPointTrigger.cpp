#include "game/play/CheckPointTrigger.h"

#include "game/play/GameManager.h"
#include "game/play/ICheckPointComplete.h"
#include "game/play/LevelManager.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void CheckPointTrigger::Describe(engine::TypeBuilder<CheckPointTrigger>& t) {
  (void)t;
}

void CheckPointTrigger::OnTriggerEnter(engine::Collider& other) {
  const engine::GameObject& entering = other.gameObject();
  if (!entering.CompareTag("Player") && !entering.CompareTag("Vehicle")) return;
  // Entries reach disabled behaviours too; a switched-off checkpoint does not count.
  if (!gameObject().activeInHierarchy()) return;
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  // A failed attempt cannot be won: the checkpoint stays shown until a revive or a new attempt.
  if (manager->levelManager && manager->levelManager->levelFailed) return;
  AddCheckPoint();
}

void CheckPointTrigger::AddCheckPoint() {
  gameObject().SetActive(false);
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  if (auto* receiver = dynamic_cast<ICheckPointComplete*>(manager->checkPointComplete.get()))
    receiver->OnCheckPointComplete();
}

}  // namespace game
