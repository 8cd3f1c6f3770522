/*
 * Keeps one table that ties each scene's name to its builder; registration and the name check both
 * walk it, so a scene added there is known to both. The place in the table becomes the build
 * index: kBootScene gets 0, "GamePlay" 5.
 */
#include "game/scenes/SceneCatalog.h"

#include "game/scenes/GamePlayScene.h"
#include "game/scenes/MenuScenes.h"
#include "platform/engine/core/Engine.h"

namespace game {

namespace {
struct SceneEntry {
  const char* name;
  void (*build)(engine::Scene&);
};
// In build-index order.
constexpr SceneEntry kScenes[] = {
    {kBootScene, BuildBootScene},
    {"MenuScene", BuildMenuScene},
    {"VehicleSelectionScene", BuildVehicleSelectionScene},
    {"LevelSelectionScene", BuildLevelSelectionScene},
    {"ItemPurchaseScene", BuildItemPurchaseScene},
    {"GamePlay", BuildGamePlayScene},
};
}  // namespace

void RegisterGameScenes(engine::Engine& engine) {
  int index = 0;
  for (const SceneEntry& s : kScenes) engine.RegisterScene(s.name, index++, s.build);
}

bool IsGameScene(std::string_view name) {
  for (const SceneEntry& s : kScenes)
    if (name == s.name) return true;
  return false;
}

}  // namespace game
