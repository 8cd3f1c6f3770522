#include "game/screens/LevelBadge.h"

#include "game/progress/GameConstants.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

void LevelBadge::Describe(engine::TypeBuilder<LevelBadge>& t) {
  t.Field("levelIndex", &LevelBadge::levelIndex)
      .Field("play", &LevelBadge::play)
      .Field("tick", &LevelBadge::tick);
}

void LevelBadge::Start() {
  const bool won = levelIndex < engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0);
  if (play) play->SetActive(!won);
  if (tick) tick->SetActive(won);
}

}  // namespace game
