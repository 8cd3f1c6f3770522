#pragma once
// The plain screen a scene shows instead of itself when its content is refused: what is wrong
// and where, a Quit button and, when the menu has loaded in this run, a Back button to it. The
// player is never left before an empty scene with nothing to press.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/ui/Text.h"

namespace game {

class LevelLoader;

class ContentErrorScreen : public engine::Behaviour {
  KC_TYPE(ContentErrorScreen)

 public:
  std::string sceneName;              // the scene that refused its content
  engine::Ref<engine::Text> message;  // what is wrong and where
  engine::Ref<engine::GameObject> backButton;
  engine::Ref<LevelLoader> loader;

  void Quit();
  void Back();

  // Set once the main menu has been built in this run; only then is there a menu to go back to.
  static bool& MenuLoaded();

  static void Describe(engine::TypeBuilder<ContentErrorScreen>& t);
};

}  // namespace game
