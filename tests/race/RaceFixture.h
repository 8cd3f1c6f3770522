#pragma once
// A race: the real play scene built from content/, the stored choices a player would have made
// (level, vehicle, what was bought), the order alert accepted with its OK button, then the
// autopilot at the controls frame by frame until the level's result comes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelTimer.h"
#include "game/play/UIManager.h"
#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/scenes/GamePlayScene.h"
#include "game/services/TaskHandler.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/race/Autopilot.h"
#include "tests/support/LogLines.h"

namespace race {

// What a run ended with.
struct RaceResult {
  bool won = false;
  std::string failure;  // why the run ended without a win
  int frames = 0;       // from the OK to the level-complete panel
  double seconds = 0;   // game time of those frames
  float levelTime = 0;  // what the level allows
  float timeLeft = 0;   // on the level timer when the route ended
  int32_t coinsPaid = 0;
  double walked = 0, drove = 0, waited = 0;
  int replans = 0;
  int knocks = 0;  // of the vehicle against walls
};

class RaceTest : public ::testing::Test {
 protected:
  RaceTest() {
    engine::Prefs::Install(nullptr);
    engine::Screen::SetResolution(1920, 1080);
    game::TaskHandler::tasks.clear();
  }
  ~RaceTest() override {
    engine_.reset();
    game::TaskHandler::tasks.clear();
    engine::Prefs::Install(nullptr);
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  void Frames(int n, double step) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }

  // Loads the play scene and runs to the order alert; false (with a failure) if it never shows.
  ::testing::AssertionResult LoadToOrder(double step) {
    engine_->RegisterScene(game::GameConstants::GAME_SCENE, 1, game::BuildGamePlayScene);
    // Where the alert's OK sends a player who lacks the vehicle or the machine.
    for (const std::string* name :
         {&game::GameConstants::VEHICLE_SELECTION_SCENE, &game::GameConstants::ITEM_PURCHASE_SCENE,
          &game::GameConstants::LEVEL_SELECTION_SCENE, &game::GameConstants::MENU_SCENE})
      engine_->RegisterScene(*name, 2, [](engine::Scene&) {});
    if (!engine_->LoadScene(game::GameConstants::GAME_SCENE))
      return ::testing::AssertionFailure() << "the play scene does not load";
    for (int i = 0; i < static_cast<int>(5 / step); ++i) {
      engine_->Step(step);
      manager = game::GameManager::Instance();
      if (manager && manager->uiManager->alertPanel->activeSelf())
        return ::testing::AssertionSuccess();
    }
    const std::vector<std::string> errors = log.At(engine::LogLevel::Error);
    return ::testing::AssertionFailure() << "no order alert within 5 s of the load"
                                         << (errors.empty() ? "" : "; first error: " + errors[0]);
  }

  // Taps the alert's OK as a finger would; the alert must go and the countdown start.
  ::testing::AssertionResult AcceptOrder(double step) {
    engine::GameObject* ok = engine_->FindByPath("Canvas/AlertPanel/OkButton");
    engine::Button* button = ok ? ok->GetComponent<engine::Button>() : nullptr;
    if (!button) return ::testing::AssertionFailure() << "no OK button on the alert";
    const std::string title = manager->uiManager->alertTitleTxt->text();
    if (title != "Level Objective")
      return ::testing::AssertionFailure() << "the alert is \"" << title << "\", not the order";
    if (!button->Press()) return ::testing::AssertionFailure() << "the OK button does not press";
    engine_->Step(step);
    if (manager->uiManager->alertPanel->activeSelf())
      return ::testing::AssertionFailure()
             << "after OK the alert still shows \"" << manager->uiManager->alertTitleTxt->text()
             << "\": " << manager->uiManager->alertDescriptionTxt->text();
    if (!manager->levelTimer->isRunning())
      return ::testing::AssertionFailure() << "the countdown did not start with OK";
    return ::testing::AssertionSuccess();
  }

  // The autopilot plays until the level-complete panel shows, the level fails, the autopilot
  // reports a fault, or the level's time plus a margin has gone by.
  RaceResult RunRace(double step, float cameraSwing = 0, bool buttons = false) {
    RaceResult r;
    game::LevelManager& levels = *manager->levelManager;
    const int level = levels.CurrentLevel();
    r.levelTime = levels.CurrentRecord()->levelTime;
    const int32_t coinsBefore = game::CoinBalance::Read();
    Autopilot pilot(*manager);
    pilot.SwingCameraBeforeWalks(cameraSwing);
    pilot.DriveByButtons(buttons);
    game::UIManager& ui = *manager->uiManager;
    const int limit = static_cast<int>((r.levelTime + 5) / step);
    bool routeEnded = false;
    for (; r.frames < limit; ++r.frames) {
      if (std::string fault = pilot.Drive(step); !fault.empty()) {
        r.failure = fault;
        break;
      }
      engine_->Step(step);
      r.seconds += step;
      if (std::string fault = pilot.Check(); !fault.empty()) {
        r.failure = fault;
        break;
      }
      if (!routeEnded && levels.CurrentLevel() != level) {
        routeEnded = true;
        r.timeLeft = manager->levelTimer->TimeLeft();
      }
      if (ui.levelFailedPanel->activeSelf()) {
        r.failure = "the level failed (time's up): " + pilot.Where();
        break;
      }
      if (ui.levelCompletePanel->activeSelf() || ui.gameCompletePanel->activeSelf()) {
        r.won = true;
        ++r.frames;
        break;
      }
    }
    if (!r.won && r.failure.empty())
      r.failure = "no result within the level's time and 5 s more: " + pilot.Where();
    pilot.LetGo();
    r.coinsPaid = game::CoinBalance::Read() - coinsBefore;
    r.walked = pilot.walkSeconds();
    r.drove = pilot.driveSeconds();
    r.waited = pilot.waitSeconds();
    r.replans = pilot.replans();
    r.knocks = pilot.knocks();
    return r;
  }

  kctest::LogLines log;
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  game::GameManager* manager = nullptr;
};

}  // namespace race
