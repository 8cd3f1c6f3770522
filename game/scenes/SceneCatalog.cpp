#include "game/scenes/SceneCatalog.h"

#include "game/scenes/GamePlayScene.h"
#include "game/scenes/MenuScenes.h"
#include "platform/engine/Engine.h"

namespace game {

void RegisterGameScenes(engine::Engine& engine) {
  engine.RegisterScene(kBootScene, 0, BuildBootScene);
  engine.RegisterScene("MenuScene", 1, BuildMenuScene);
  engine.RegisterScene("VehicleSelectionScene", 2, BuildVehicleSelectionScene);
  engine.RegisterScene("LevelSelectionScene", 3, BuildLevelSelectionScene);
  engine.RegisterScene("ItemPurchaseScene", 4, BuildItemPurchaseScene);
  engine.RegisterScene("GamePlay", 5, BuildGamePlayScene);
}

}  // namespace game
