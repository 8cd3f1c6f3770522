/*
 * Runs the level list: it copies the orders, binds each child of the content to the level of its
 * position and scrolls to the stored current level. A press on an open level stores the choice and
 * hands its order to the loader, while a press on the next locked one asks for a rewarded ad. The
 * ad's answer comes later through the facade's reward event, so rewardedAdFor and levelToUnlock
 * carry the purpose of the request from the press to RewardedVideoCompele. Both must be set before
 * the ad is asked for.
 */
#include "game/screens/LevelController.h"

#include <algorithm>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/screens/LevelButtonController.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuMusic.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace game {

void LevelController::Describe(engine::TypeBuilder<LevelController>& t) {
  t.Op("LoadLevel", &LevelController::LoadLevel)
      .Op("AddRewardedCoin", &LevelController::AddRewardedCoin)
      .Op("AddEarnedCoins", &LevelController::AddEarnedCoins)
      .Op("Back", &LevelController::Back)
      .Field("coinTxt", &LevelController::coinTxt)
      .Field("earnCoinPanel", &LevelController::earnCoinPanel)
      .Field("loader", &LevelController::loader)
      .Field("contentContainer", &LevelController::contentContainer)
      .Field("scrollView", &LevelController::scrollView)
      .Field("loadAds", &LevelController::loadAds)
      .Getter("levelOrderDescription.size",
              [](const LevelController& c) {
                return static_cast<int64_t>(c.levelOrderDescription.size());
              })
      .Field("selectedLevel", &LevelController::selectedLevel)
      .Field("levelToUnlock", &LevelController::levelToUnlock)
      .Field("rewardedAdFor", &LevelController::rewardedAdFor);
}

int32_t LevelController::UnlockedLevel() {
  return std::max(0, engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0));
}

void LevelController::Log(const std::string& event, int32_t value) {
  // Events that concern no particular level pass -1 as the value.
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("LS", event, value);
}

void LevelController::OnEnable() {
  // The facade is remembered so that OnDisable takes the handler off the same instance it was
  // added to, and does nothing if that instance is gone.
  facade_ = GenericSingletonClass<TavrinSDK>::Instance();
  facade_->OnRewardAdReward.Add(this, &LevelController::RewardedVideoCompele);
}

void LevelController::OnDisable() {
  if (TavrinSDK* f = facade_.get())
    f->OnRewardAdReward.Remove(this, &LevelController::RewardedVideoCompele);
}

void LevelController::Start() {
  selectedLevel = 0;
  levelToUnlock = 0;
  rewardedAdFor = "";
  SetOrdersList();
  SetLevels();
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  Log("Start", -1);
  MenuMusic::Play();
}

void LevelController::Update() {
  if (!MenuNavigator::BackPressed()) return;
  // Back closes one layer at a time: the ad dialog first, then the coin panel, and only with
  // neither showing does it leave the screen.
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf())
    dialog->CancelDialog();
  else if (earnCoinPanel && earnCoinPanel->activeSelf())
    earnCoinPanel->SetActive(false);
  else
    Back();
}

void LevelController::SetOrdersList() {
  levelOrderDescription.clear();
  for (const LevelManager::Order& order : LevelManager::Orders())
    levelOrderDescription.emplace_back(std::string(order.line), order.amount);
}

void LevelController::SetLevels() {
  if (!contentContainer) return;
  engine::Transform& content = *contentContainer;
  // A child's position is its level index, so reordering the children changes which level each
  // opens. A child without a button component is skipped but still uses up its index.
  for (int i = 0; i < content.childCount(); ++i)
    BindLevel(content.GetChild(i)->gameObject().GetComponent<LevelButtonController>(), i);
  if (content.childCount() == 0) return;
  int32_t current = engine::Prefs::GetInt(GameConstants::CURRENT_LEVEL, 0);
  // The stored index is checked against the buttons present before GetChild uses it; with 20
  // buttons, 20 or -1 falls back to 0.
  if (current < 0 || current >= content.childCount()) {
    engine::Log::Warning(
        "level selection: the stored {} {} is not a level of the list; showing "
        "the first level",
        GameConstants::CURRENT_LEVEL, current);
    current = 0;
  }
  MoveToCurrentLevelPosition(content.GetChild(current));
}

// Also called again by UnlockLevel, so it must stay repeatable. The index counts from 0 and the
// caption from 1: index 4 reads "Level 5".
void LevelController::BindLevel(LevelButtonController* level, int32_t index) {
  if (!level) return;
  level->levelIndex = index;
  if (level->levelText) level->levelText->SetText("Level " + std::to_string(index + 1));
  level->levelController = this;
  level->SetLevelLock(index);
}

void LevelController::MoveToCurrentLevelPosition(engine::Transform* target) {
  if (!contentContainer || !scrollView || !target) return;
  auto* content = contentContainer->gameObject().GetComponent<engine::RectTransform>();
  auto* scroll = scrollView->gameObject().GetComponent<engine::ScrollRect>();
  if (!content || !scroll) return;
  engine::Transform& space = scroll->transform();
  // Both points are taken in the scroll view's space so that their difference is the button's
  // offset within the content, whatever the present scroll. With the content at -200 and the
  // button at 300, the new x is -500.
  const engine::Vector3 c = space.InverseTransformPoint(contentContainer->position());
  const engine::Vector3 t = space.InverseTransformPoint(target->position());
  content->SetAnchoredPosition({c.x - t.x, c.y});
}

void LevelController::LoadLevel(int32_t selectedLevel) {
  const int32_t count = static_cast<int32_t>(levelOrderDescription.size());
  // This test comes first because the index is used below to reach into the order list.
  if (selectedLevel < 0 || selectedLevel >= count) {
    engine::Log::Error("level selection: there is no level {} (the list has {})", selectedLevel,
                       count);
    return;
  }
  this->selectedLevel = selectedLevel;
  const int32_t unlocked = UnlockedLevel();
  // With level 3 the highest open, 3 and below load, 4 plays the locked sound and offers the ad,
  // and 5 only plays the sound.
  if (unlocked < selectedLevel) {
    SoundEffects::Play(Sfx::Locked);
    // Only the next locked level can be opened, and only it may change what the reward opens.
    if (selectedLevel != unlocked + 1) return;
    levelToUnlock = selectedLevel;
    Log("UnlockLevelWithRewardedAd_Level_", levelToUnlock);
    rewardedAdFor = "UNLOCK_LEVEL";
    GenericSingletonClass<TavrinSDK>::Instance()->LoadRewardedAd();
    if (loadAds) loadAds->ShowAdDialog();
    return;
  }
  Log("LevelSelectedToPlay_", selectedLevel);
  // The choice is stored before the loader is called, so it is in place by the time the next scene
  // starts.
  engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, selectedLevel);
  // The loader gets the number as shown to the player, index plus one, and a pointer to this
  // screen's own copy of the order, which Load reads before it returns.
  if (loader)
    loader->Load(GameConstants::GAME_SCENE, true, selectedLevel + 1,
                 &levelOrderDescription[static_cast<size_t>(selectedLevel)]);
}

void LevelController::RewardedVideoCompele() {
  // One reward event serves both kinds of ad, so the last request decides what is granted; with
  // the empty purpose set in Start nothing is.
  if (rewardedAdFor == "REWARD_COINS") {
    AddEarnedCoins(kRewardCoins);
    Log("AddCoinsWithRewardedAd_Success", -1);
  } else if (rewardedAdFor == "UNLOCK_LEVEL") {
    UnlockLevel();
    Log("UnlockLevel_Success_", levelToUnlock);
  }
}

void LevelController::UnlockLevel() {
  // The new level must be stored before the button is bound again, since BindLevel reads the
  // stored value back to set the lock: with 4 stored, 4 < 4 is false and the lock over level 4
  // goes.
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, levelToUnlock);
  if (!contentContainer || levelToUnlock >= contentContainer->childCount()) return;
  BindLevel(
      contentContainer->GetChild(levelToUnlock)->gameObject().GetComponent<LevelButtonController>(),
      levelToUnlock);
}

void LevelController::AddEarnedCoins(int32_t coins) {
  CoinBalance::Add(coins);
  // The balance is read back after the addition, so the text shows what is stored and not a sum
  // worked out here.
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
}

void LevelController::AddRewardedCoin() {
  Log("AddCoinsWithRewardedAd_Click", -1);
  // Replaces an earlier unlock request as the purpose, so the next reward pays coins.
  rewardedAdFor = "REWARD_COINS";
  if (earnCoinPanel) earnCoinPanel->SetActive(false);
  GenericSingletonClass<TavrinSDK>::Instance()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

void LevelController::Back() {
  if (loader) loader->Load(GameConstants::VEHICLE_SELECTION_SCENE, false, 0, nullptr);
}

}  // namespace game
