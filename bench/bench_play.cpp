// What the play scene costs: building it from its content, and a frame of play on foot and on the
// road (the game's own frame, then collecting what the renderer would draw).

#include <benchmark/benchmark.h>

#include <memory>

#include "game/play/GameManager.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/SceneCatalog.h"
#include "game/services/TaskHandler.h"
#include "game/world/DishIcons.h"
#include "game/world/DishTextures.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/bikekit/BikeController.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/joystick/Joystick.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The play scene of level 1, loaded and past its loading cover, with play allowed.
struct Play {
  Play() {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    engine::Prefs::Install(engine::PrefsStore::InMemory());
    engine::Screen::SetResolution(1920, 1080);
    game::TaskHandler::tasks.clear();
    engine = std::make_unique<engine::Engine>();
    engine->RegisterScene("GamePlay", 5, game::BuildGamePlayScene);
    engine->LoadScene("GamePlay");
    for (int i = 0; i < 120; ++i) engine->Step(kFrame);
    manager = game::GameManager::Instance();
    if (manager) manager->settingManager->allowPlayerControls = true;
  }
  ~Play() {
    engine.reset();
    game::TaskHandler::tasks.clear();
    engine::Prefs::Install(nullptr);
  }
  void Frame() {
    engine->Step(kFrame);
    engine->System<engine::RenderSystem>().Collect(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  std::unique_ptr<engine::Engine> engine;
  game::GameManager* manager = nullptr;
  engine::DrawList list;
};

void BM_GamePlayBuild(benchmark::State& state) {
  for (auto _ : state) {
    Play play;
    benchmark::DoNotOptimize(play.manager);
  }
}
BENCHMARK(BM_GamePlayBuild)->Unit(benchmark::kMillisecond);

// The level list built: its twenty cards, with the levels read for their dishes. The pictures
// stay painted from the first round on, as when a player comes back to the list.
void BM_LevelListBuild(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Prefs::Install(engine::PrefsStore::InMemory());
  for (auto _ : state) {
    auto e = std::make_unique<engine::Engine>();
    game::RegisterGameScenes(*e);
    e->LoadScene("LevelSelectionScene");
    e->Step(kFrame);
    benchmark::DoNotOptimize(e.get());
  }
  engine::Prefs::Install(nullptr);
}
BENCHMARK(BM_LevelListBuild)->Unit(benchmark::kMillisecond);

// Painting the six dish pictures, which the first visit to the level list waits for.
void BM_DishIconsPaint(benchmark::State& state) {
  for (auto _ : state) {
    engine::TextureLibrary::Clear();
    game::RegisterDishIcons();
  }
  engine::TextureLibrary::Clear();
}
BENCHMARK(BM_DishIconsPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same six painted one after another on this thread, for comparison.
void BM_DishIconsPaintOneByOne(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view tag : game::kDishTextureNames)
      benchmark::DoNotOptimize(game::MakeDishIcon(tag));
    benchmark::DoNotOptimize(game::MakeDishIcon(game::kCoveredDishIcon));
  }
}
BENCHMARK(BM_DishIconsPaintOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GamePlayFrameWalking(benchmark::State& state) {
  Play play;
  if (!play.manager) return state.SkipWithError("the play scene did not build");
  play.manager->playerController->joystick->SetScriptedHold(0.3f, 1);
  for (auto _ : state) play.Frame();
  state.counters["drawn"] = static_cast<double>(play.list.items.size());
}
BENCHMARK(BM_GamePlayFrameWalking)->Unit(benchmark::kMicrosecond);

void BM_GamePlayFrameRiding(benchmark::State& state) {
  Play play;
  if (!play.manager) return state.SkipWithError("the play scene did not build");
  play.manager->vehicleController->SetVehicle(true);
  play.manager->settingManager->SetCamera(play.manager->vehicleController->GetVehicleControls());
  auto* bike =
      play.manager->vehicleController->currentVehicle->GetComponent<bikekit::BikeController>();
  if (!bike) return state.SkipWithError("the chosen vehicle is no motorbike");
  bike->HoldInput(0.6f, 0.2f);
  for (auto _ : state) play.Frame();
  state.counters["drawn"] = static_cast<double>(play.list.items.size());
}
BENCHMARK(BM_GamePlayFrameRiding)->Unit(benchmark::kMicrosecond);

}  // namespace
