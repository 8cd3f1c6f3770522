/*
 * Carries out the two buttons of the error screen: Quit ends the application, and Back loads the
 * menu scene through the loader, provided the shared MenuLoaded flag is set.
 */
#include "game/screens/ContentErrorScreen.h"

#include "game/progress/GameConstants.h"
#include "game/screens/LevelLoader.h"
#include "platform/engine/core/Application.h"

namespace game {

void ContentErrorScreen::Describe(engine::TypeBuilder<ContentErrorScreen>& t) {
  t.Op("Quit", &ContentErrorScreen::Quit)
      .Op("Back", &ContentErrorScreen::Back)
      .Field("sceneName", &ContentErrorScreen::sceneName)
      .Field("message", &ContentErrorScreen::message)
      .Field("backButton", &ContentErrorScreen::backButton)
      .Field("loader", &ContentErrorScreen::loader);
}

// Returned by reference, so callers set the flag through it; it starts false in each run.
bool& ContentErrorScreen::MenuLoaded() {
  static bool loaded = false;
  return loaded;
}

void ContentErrorScreen::Quit() {
  engine::Application::Quit();
}

void ContentErrorScreen::Back() {
  if (!MenuLoaded() || !loader) return;
  loader->Load(GameConstants::MENU_SCENE, false, 0, {});
}

}  // namespace game
