#pragma once
// The loading screen that every scene change goes through: the plain loading screen, or before a
// level the order panel with the level number, the order and its amount, held for three seconds.
// It removes the play-scene controller, which survives scene loads, before it loads.

#include <cstdint>
#include <string>

#include "game/play/LevelManager.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
class Slider;
}  // namespace engine

namespace game {

class LevelLoader : public engine::Behaviour {
  KC_TYPE(LevelLoader)

 public:
  // levelNo and levelObjective are read only with showLevelObjective. A scene the game does not
  // have is refused with an error and nothing changes.
  void Load(std::string sceneToLoad, bool showLevelObjective, int32_t levelNo,
            const LevelManager::LevelObjective* levelObjective);
  // The driver's and the buttons' form: the plain loading screen.
  void LoadScene(std::string sceneToLoad) { Load(std::move(sceneToLoad), false, 0, nullptr); }

  engine::Ref<engine::Text> levelTxt;
  engine::Ref<engine::Text> levelObjectiveTxt;
  engine::Ref<engine::Text> levelAmountTxt;
  engine::Ref<engine::GameObject> heading;
  engine::Ref<engine::GameObject> gameLoading;
  engine::Ref<engine::GameObject> gameLoadingBottom;
  engine::Ref<engine::GameObject> levelObjectivePanel;
  engine::Ref<engine::Slider> loadingSlider;

  const std::string& SceneToLoad() const { return sceneToLoad; }

  static void Describe(engine::TypeBuilder<LevelLoader>& t);

 private:
  engine::Routine SetLoading(bool wait);
  void SetSlider(float value);

  std::string sceneToLoad;
  engine::Coroutine loading_;
};

}  // namespace game
