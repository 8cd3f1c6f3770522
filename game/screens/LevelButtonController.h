#pragma once
// One button of the level list: its caption, its level and the lock over it.

#include <cstdint>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
}

namespace game {

class LevelController;

class LevelButtonController : public engine::Behaviour {
  KC_TYPE(LevelButtonController)

 public:
  engine::Ref<engine::Text> levelText;
  int32_t levelIndex = 0;
  engine::Ref<LevelController> levelController;

  void ButtonClick();
  // The lock shows exactly when the highest open level (a stored value below 0 counts as 0) is
  // below `index`.
  void SetLevelLock(int32_t index);
  void SetLockObject(engine::GameObject* lock) { levelLock = lock; }

  static void Describe(engine::TypeBuilder<LevelButtonController>& t);

 private:
  engine::Ref<engine::GameObject> levelLock;
};

}  // namespace game
