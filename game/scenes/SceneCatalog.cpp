#include "game/scenes/SceneCatalog.h"

#include "game/scenes/GamePlayScene.h"
#include "platform/engine/Engine.h"

namespace game {

void RegisterGameScenes(engine::Engine& engine) {
  // The boot scene is empty until the services and screens that it starts are built.
  engine.RegisterScene(kBootScene, 0, [](engine::Scene&) {});
  engine.RegisterScene("GamePlay", 5, BuildGamePlayScene);
}

}  // namespace game
