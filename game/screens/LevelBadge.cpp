#include "game/screens/LevelBadge.h"

#include "game/play/LevelManager.h"
#include "game/progress/GameConstants.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

void LevelBadge::Describe(engine::TypeBuilder<LevelBadge>& t) {
  t.Field("levelIndex", &LevelBadge::levelIndex)
      .Field("play", &LevelBadge::play)
      .Field("tick", &LevelBadge::tick);
}

void LevelBadge::Start() {
  // Winning the last level opens nothing further, so the highest open level tells nothing of
  // it; the game's completion does.
  const bool last = levelIndex + 1 == static_cast<int32_t>(LevelManager::Orders().size());
  const bool won = levelIndex < engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0) ||
                   (last && engine::Prefs::GetInt(GameConstants::GAME_COMPLETED, 0) == 1);
  if (play) play->SetActive(!won);
  if (tick) tick->SetActive(won);
}

}  // namespace game
