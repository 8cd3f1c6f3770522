#pragma once
// The badge on a level's button: a play mark for a level still to win, a tick for one already
// won (every level below the highest open one, and the last one once the game is completed).
// Read when the list starts.

#include <cstdint>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace game {

class LevelBadge : public engine::Behaviour {
  KC_TYPE(LevelBadge)

 public:
  int32_t levelIndex = 0;
  engine::Ref<engine::GameObject> play;
  engine::Ref<engine::GameObject> tick;

  void Start() override;
  static void Describe(engine::TypeBuilder<LevelBadge>& t);
};

}  // namespace game
