/*
 * Holds the levels of the play scene, the index of the current one, and the steps an attempt goes
 * through. Start picks the level from the stored selection, and LoadLevel shows it and resets its
 * counters. AddLevelProgress then moves on by one checkpoint per call until the last is reached.
 * Success and failure both end in the coroutine SetLevelCompleteOrFail, which handles coins,
 * panels, sound and unlocking. Success also moves currentLevel_ on, so afterwards the current
 * record is the next level's, or null after the last.
 */
#include "game/play/LevelManager.h"

#include <fmt/format.h>

#include <cstddef>

#include "game/play/GameManager.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/UIManager.h"
#include "game/progress/GameConstants.h"
#include "game/services/FirebaseManager.h"
#include "game/world/AudioManager.h"
#include "game/world/GameModels.h"
#include "game/world/SettingManager.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

// A panel or model left unset in the scene is skipped, so callers need no check of their own.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void LogEvent(const std::string& eventLog, int value) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("GP", eventLog, value);
}

}  // namespace

// One entry per level, in level order. The amount here goes into the order text, while the pay
// comes from the level record's deliveryAmount, so a change to one needs the same change to the
// other.
const std::array<LevelManager::Order, 20>& LevelManager::Orders() {
  static const std::array<Order, 20> orders{{
      {"Deliver 1 Trifle", 140},
      {"Deliver 1 Bacon Burger", 190},
      {"Deliver 2 Vevedod Edivu Durore", 280},
      {"Deliver 1 Bacon Cheese Burger", 280},
      {"Deliver 1 Bacon Cheese Burger", 280},
      {"Deliver 1 King Jr. Meal and 1 Cottage Pie", 380},
      {"Deliver 1 King Jr. Meal and 1 Bacon Cheese Burger", 380},
      {"Deliver 1 King Jr. Meal, 1 Bacon Cheese Burger and 1 Cottage Pie", 480},
      {"Deliver 1 Chicken Pizza", 340},
      {"Deliver 1 Special Pizza", 390},
      {"Deliver 1 Pepperoni Pizza", 440},
      {"Deliver 1 Special Pizza and 1 Pepperoni Pizza", 730},
      {"Deliver 1 Beef Steak", 500},
      {"Deliver 1 Steak & potato", 500},
      {"Deliver 1 Beef Steak and 1 King Jr. Meal, 1 Bacon Cheese Burger", 680},
      {"Deliver 1 Steak & potato", 500},
      {"Deliver 1 Steak & potato and 1 Bacon Cheese Burger", 600},
      {"Deliver 1 Fish and Chips", 600},
      {"Deliver 1 Lamb Steak", 600},
      {"Deliver 1 Fish and Chips and 1 Beef Steak", 1000},
  }};
  return orders;
}

std::string LevelManager::OrderText(const Order& order) {
  return fmt::format("{}\n\nOrder Amount : ${}", order.line, order.amount);
}

// The getters for the current record give -1 when there is no such record or checkpoint. Their
// const_cast is there because the lookups are not const; they only read.
void LevelManager::Describe(engine::TypeBuilder<LevelManager>& t) {
  using L = LevelManager;
  t.Getter("levelOrderDescription",
           [](const L& m) { return static_cast<int64_t>(m.levelOrderDescription.size()); })
      .Field("levelFailed", &L::levelFailed)
      .Getter("levels", [](const L& m) { return static_cast<int64_t>(m.levels.size()); })
      .Getter("CurrentLevel", [](const L& m) { return m.currentLevel_; })
      // The current record's counters, for the driver and the tests.
      .Getter("level.currentCheckPoint",
              [](const L& m) {
                const Level* l = const_cast<L&>(m).CurrentRecord();
                return l ? l->currentCheckPoint : -1;
              })
      .Getter("level.customerToDeliver",
              [](const L& m) {
                const Level* l = const_cast<L&>(m).CurrentRecord();
                return l ? l->customerToDeliver : -1;
              })
      .Getter("level.currentProbe",
              [](const L& m) {
                const Level* l = const_cast<L&>(m).CurrentRecord();
                return l ? l->currentProbe : -1;
              })
      .Getter("level.checkPointState",
              [](const L& m) {
                const CheckPoint* c = const_cast<L&>(m).CurrentCheckPoint();
                return c ? static_cast<int64_t>(c->checkPointState) : int64_t{-1};
              })
      .Op("LoadLevel", &L::LoadLevel)
      .Op("AddLevelProgress", &L::AddLevelProgress)
      .Op("LevelFailed", &L::LevelFailed)
      .Op("SetPurchsedItems", &L::SetPurchsedItems);
}

// Null for an index outside the list, which is a normal state after the last level: with 20 levels
// the index ends at 20. The pointer goes into the levels vector, so it must not be kept across a
// change to that vector.
LevelManager::Level* LevelManager::CurrentRecord() {
  if (currentLevel_ < 0 || static_cast<size_t>(currentLevel_) >= levels.size()) return nullptr;
  return &levels[static_cast<size_t>(currentLevel_)];
}

// Null once the last checkpoint has been passed, since the counter then equals the number of
// checkpoints.
CheckPoint* LevelManager::CurrentCheckPoint() {
  Level* level = CurrentRecord();
  if (!level || level->currentCheckPoint < 0 ||
      static_cast<size_t>(level->currentCheckPoint) >= level->checkPoints.size())
    return nullptr;
  return &level->checkPoints[static_cast<size_t>(level->currentCheckPoint)];
}

void LevelManager::Start() {
  int32_t stored = engine::Prefs::GetInt(GameConstants::SELECTED_LEVEL, 0);
  // With 20 levels the valid values are 0 to 19, so a stored 20 plays level 0. The preference
  // itself is left as it was.
  if (stored < 0 || static_cast<size_t>(stored) >= levels.size()) {
    engine::Log::Warning(
        "stored {} is {}, outside the {} levels of the play scene; playing level 0",
        GameConstants::SELECTED_LEVEL, stored, levels.size());
    stored = 0;
  }
  currentLevel_ = stored;
  SetOrdersList();
}

// Appends without clearing, so a second call would list the orders twice.
void LevelManager::SetOrdersList() {
  for (const Order& order : Orders()) levelOrderDescription.push_back(OrderText(order));
}

void LevelManager::LoadLevel() {
  Level* level = CurrentRecord();
  if (!level) {
    engine::Log::Error("LevelManager: level {} is not among the {} levels of the scene",
                       currentLevel_, levels.size());
    return;
  }
  engine::Transform& holder = transform();
  // The children of this object must stand in the same order as levels, because child i is taken
  // to be the scenery of level i.
  for (int i = 0; i < holder.childCount(); ++i)
    holder.GetChild(i)->gameObject().SetActive(i == currentLevel_);
  level->currentCheckPoint = 0;
  level->customerToDeliver = 0;
  level->currentProbe = 0;
  GameManager* manager = GameManager::Instance();
  if (manager && manager->gameModels) manager->gameModels->InitializeModels();
  // Comes after InitializeModels so that the purchases have the last word on which kitchen models
  // show.
  SetPurchsedItems();
}

void LevelManager::SetPurchsedItems() {
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->gameModels) return;
  std::vector<GameData::Item> items = manager->gameData.GetItems();
  const std::vector<engine::Ref<engine::GameObject>>& models =
      manager->gameModels->GetKitchenModels();
  // Items and kitchen models are paired by index, so both lists must keep the same order. The
  // shorter one ends the loop, and models beyond it keep their state.
  for (size_t i = 0; i < items.size() && i < models.size(); ++i)
    Show(models[i], items[i].IsPurchased() != 0);
}

void LevelManager::AddLevelProgress() {
  Level* level = CurrentRecord();
  if (!level) return;
  level->currentCheckPoint += 1;
  // With five checkpoints, the step from index 4 to 5 completes the level. Otherwise the counter
  // has already moved when SetCheckPoints runs, so CurrentCheckPoint gives the new step.
  if (static_cast<size_t>(level->currentCheckPoint) == level->checkPoints.size()) {
    StartCoroutine(SetLevelCompleteOrFail(false));
    return;
  }
  GameManager* manager = GameManager::Instance();
  if (manager && manager->levelState) manager->levelState->SetCheckPoints();
}

// Ends the coin count-up begun on the level-complete panel. Clearing the handle makes a repeated
// call do nothing.
void LevelManager::StopCountUp() {
  if (countUp_) StopCoroutine(countUp_);
  countUp_ = {};
}

void LevelManager::LevelFailed() {
  // The countdown stops here, or it would report the same failure again when it runs out.
  GameManager* manager = GameManager::Instance();
  if (manager && manager->levelTimer) manager->levelTimer->StopTimer();
  StartCoroutine(SetLevelCompleteOrFail(true));
}

engine::Routine LevelManager::SetLevelCompleteOrFail(bool isLevelFailed) {
  GameManager* manager = GameManager::Instance();
  if (!manager) co_return;
  // The controller may go away during the half-second waits, so it is held in a Ref and tested
  // after each. Raw pointers taken before a wait must not be used after it.
  engine::Ref<GameManager> owner = manager;
  AudioManager* audio = AudioManager::Instance();
  UIManager* ui = manager->uiManager.get();

  if (isLevelFailed) {
    if (audio && audio->loopAudioSource) audio->loopAudioSource->Pause();
    SoundEffects::Play(Sfx::Failure);
    LogEvent("LevelFailed_Level_", currentLevel_);
    if (ui) {
      Show(ui->levelFailedPanel, true);
      // An earn-coins offer left open when the time ran out would cover the failure panel.
      Show(ui->earnCoinPanel, false);
      if (ui->failCoinTxt) ui->failCoinTxt->SetText(std::to_string(manager->GetCoinsEarned()));
    }
    levelFailed = true;
    co_await engine::WaitForSeconds(0.5);
    // Revived in the meantime: freezing now would hold the cook the revive has just freed.
    if (!owner || !levelFailed) co_return;
    if (owner->settingManager) owner->settingManager->allowPlayerControls = false;
    if (owner->vehicleController) owner->vehicleController->CurrentVehicleStatus(false);
    co_return;
  }

  const Level* level = CurrentRecord();
  if (!level) co_return;
  int32_t amount = level->deliveryAmount;
  int32_t bonus = 0;
  if (manager->levelTimer && manager->levelTimer->IsCompletedEarlier()) bonus = 10;
  // Saved before the wait and before the last-level return, so the final level pays too. A
  // delivery amount of 140 finished early saves 150.
  manager->SaveEarned(amount + bonus);
  // From here currentLevel_ names the next level. With 20 levels, finishing index 19 gives 20,
  // which ends the game and skips the unlock and the level-complete panel.
  currentLevel_ += 1;
  if (static_cast<size_t>(currentLevel_) == levels.size()) {
    engine::Prefs::SetInt(GameConstants::GAME_COMPLETED, 1);
    if (ui) Show(ui->gameCompletePanel, true);
    LogEvent("GameCompleted", -1);
    co_return;
  }
  if (audio) {
    if (audio->loopAudioSource) audio->loopAudioSource->Pause();
    if (audio->singleAudioSource) {
      audio->singleAudioSource->SetClip(audio->levelCompleteClip);
      audio->singleAudioSource->Play();
    }
  }
  // The unlock only ever rises: replaying level 2 gives 3 here and leaves a stored 7 alone.
  if (engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0) < currentLevel_)
    engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, currentLevel_);
  co_await engine::WaitForSeconds(0.5);
  if (!owner) co_return;
  ui = owner->uiManager.get();
  if (ui) {
    Show(ui->levelCompletePanel, true);
    countUp_ = StartCoroutine(ui->SetLevelCompleteCoinsUi(amount, bonus));
    if (ui->completeCoinTxt) ui->completeCoinTxt->SetText(std::to_string(owner->GetCoinsEarned()));
  }
  if (owner->settingManager) owner->settingManager->allowPlayerControls = false;
  // One less, because currentLevel_ has already moved on from the level just finished.
  LogEvent("LevelCompleted_Level_", currentLevel_ - 1);
}

}  // namespace game
