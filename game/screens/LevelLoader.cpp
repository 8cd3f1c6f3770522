/*
 * Shows the loading screen and moves to another scene. Load checks the scene, sets up the panels
 * and starts one coroutine, which holds the order panel if asked, removes the surviving play
 * controller and then follows the load on the bar. The scene name is kept in a member because the
 * coroutine needs it after the hold, when Load has long returned.
 */
#include "game/screens/LevelLoader.h"

#include <algorithm>
#include <memory>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace game {

void LevelLoader::Describe(engine::TypeBuilder<LevelLoader>& t) {
  using L = LevelLoader;
  t.Field("levelTxt", &L::levelTxt)
      .Field("levelObjectiveTxt", &L::levelObjectiveTxt)
      .Field("levelAmountTxt", &L::levelAmountTxt)
      .Field("heading", &L::heading)
      .Field("gameLoading", &L::gameLoading)
      .Field("gameLoadingBottom", &L::gameLoadingBottom)
      .Field("levelObjectivePanel", &L::levelObjectivePanel)
      .Field("loadingSlider", &L::loadingSlider)
      .Field("sceneToLoad", &L::sceneToLoad)
      .Op("LoadScene", &L::LoadScene);
}

void LevelLoader::SetSlider(float value) {
  if (loadingSlider) loadingSlider->SetValue(value);
}

void LevelLoader::Load(std::string sceneToLoad_, bool showLevelObjective, int32_t levelNo,
                       const LevelManager::LevelObjective* levelObjective) {
  // Checked before anything changes, so a refused name leaves the panels and a load already under
  // way as they were.
  if (!engine::Engine::Current().HasScene(sceneToLoad_)) {
    engine::Log::Error("LevelLoader: there is no scene named \"{}\"; staying in this one",
                       sceneToLoad_);
    return;
  }
  sceneToLoad = std::move(sceneToLoad_);
  gameObject().SetActive(true);
  SetSlider(0);
  if (heading) heading->SetActive(!showLevelObjective);
  if (gameLoading) gameLoading->SetActive(!showLevelObjective);
  if (gameLoadingBottom) gameLoadingBottom->SetActive(showLevelObjective);
  if (levelObjectivePanel) levelObjectivePanel->SetActive(showLevelObjective);
  // Without an order the texts are emptied, so that nothing from an earlier use stays on the
  // panel.
  if (showLevelObjective) {
    if (levelTxt) levelTxt->SetText(std::to_string(levelNo));
    if (levelObjectiveTxt)
      levelObjectiveTxt->SetText(levelObjective ? levelObjective->Objective() : "");
    if (levelAmountTxt)
      levelAmountTxt->SetText(levelObjective ? std::to_string(levelObjective->ObjectiveAmount())
                                             : "");
  }
  // A second press while loading must not start a second load.
  if (loading_) StopCoroutine(loading_);
  loading_ = StartCoroutine(SetLoading(showLevelObjective));
}

engine::Routine LevelLoader::SetLoading(bool wait) {
  if (wait) {
    // The bar steps through 2, 3 and 4 in the slider's own units, one second each, and the load
    // goes on from there.
    for (int i = 0; i < 3; ++i) {
      SetSlider(static_cast<float>(i + 2));
      co_await engine::WaitForSeconds(1);
    }
  }
  engine::Engine& engine = engine::Engine::Current();
  // The play-scene controller is kept across loads and must not live on into the next scene.
  if (const engine::TypeInfo* controller = engine::Registry::Find("GameManager"))
    if (engine::Component* live = engine.FindComponentOfType(*controller))
      engine::Destroy(&live->gameObject());
  std::shared_ptr<engine::AsyncOperation> operation = engine.LoadSceneAsync(sceneToLoad);
  // Without an operation there is no progress to follow, so the routine ends here.
  if (!operation) co_return;
  // The load fills what is left of the bar, from where the order hold left it, so the bar only
  // ever grows.
  const float from = loadingSlider ? loadingSlider->value() : 0.0f;
  // Without a slider the range is 0 to 1, which only keeps the sum below valid, as SetSlider then
  // does nothing.
  const float to = loadingSlider ? loadingSlider->maxValue() : 1.0f;
  while (!operation->isDone) {
    // Progress of 0.9 already counts as full, and the clamp stops the bar there. From 4 with a
    // maximum of 10, progress 0.45 gives 4 + 6 * 0.5 = 7.
    SetSlider(from + (to - from) * std::clamp(operation->progress / 0.9f, 0.0f, 1.0f));
    co_await engine::NextFrame();
  }
}

}  // namespace game
