/*
 * Runs a level's countdown from SetLevelTime until it expires, is stopped, or is settled by
 * IsCompletedEarlier. startTimer gates Update, so a stopped timer keeps its remaining time for
 * others to read.
 */
#include "game/play/LevelTimer.h"

#include <fmt/format.h>

#include <cmath>

#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/UIManager.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Text.h"

namespace game {

void LevelTimer::Describe(engine::TypeBuilder<LevelTimer>& t) {
  t.Field("levelTime", &LevelTimer::levelTime)
      .Field("timeLeft", &LevelTimer::timeLeft)
      .Field("timer", &LevelTimer::timer)
      .Field("startTimer", &LevelTimer::startTimer)
      .Field("isGameRevive", &LevelTimer::isGameRevive)
      .Op("SetLevelTime", &LevelTimer::SetLevelTime)
      .Op("IsCompletedEarlier", &LevelTimer::IsCompletedEarlier)
      .Op("StopTimer", &LevelTimer::StopTimer);
}

void LevelTimer::Start() {
  GameManager* manager = GameManager::Instance();
  if (manager && manager->uiManager) timer = manager->uiManager->timerTxt.get();
  startTimer = false;
}

void LevelTimer::SetLevelTime(float time, bool isGameRevive_) {
  levelTime = time;
  timeLeft = time;
  startTimer = true;
  isGameRevive = isGameRevive_;
  GameManager* manager = GameManager::Instance();
  // Clearing the failure here also releases sequences held in LevelState::WhileLevelFailed.
  if (manager && manager->levelManager) manager->levelManager->levelFailed = false;
}

void LevelTimer::Update() {
  if (!startTimer) return;
  if (timeLeft > 0) {
    timeLeft -= static_cast<float>(engine::Time::deltaTime());
  } else {
    timeLeft = 0;
    // Stopped before the result starts, so running out reports one failure and not one per frame.
    // A step that takes the time below zero shows 00:00 first, and the failure follows on the next
    // update.
    startTimer = false;
    GameManager* manager = GameManager::Instance();
    if (manager && manager->levelManager)
      manager->levelManager->StartCoroutine(manager->levelManager->SetLevelCompleteOrFail(true));
  }
  SetTimerUi(timeLeft < 0 ? 0.0f : timeLeft);
}

void LevelTimer::SetTimerUi(float time) {
  float minutes = std::floor(time / 60.0f);
  float seconds = std::floor(std::fmod(time, 60.0f));
  if (timer)
    timer->SetText(
        fmt::format("{:02}:{:02}", static_cast<int>(minutes), static_cast<int>(seconds)));
}

bool LevelTimer::IsCompletedEarlier() {
  startTimer = false;
  // A revived attempt restarts the clock, so its elapsed time would not cover the whole attempt,
  // and it earns no bonus. Otherwise less than 80% may be used: of 100 seconds, 75 earns it, 85
  // does not.
  if (isGameRevive) return false;
  float elapsed = levelTime - timeLeft;
  return static_cast<double>(levelTime) * 0.8 > static_cast<double>(elapsed);
}

}  // namespace game
