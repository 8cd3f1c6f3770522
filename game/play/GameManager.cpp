/*
 * Runs one attempt at a level after another and ties the level, timer, vehicle, panels, ads and
 * coins together. A load coroutine clears the last attempt, sets up the level and shows the order;
 * accepting the order frees the player and starts the timer. Checkpoint triggers report back here
 * and are passed on to the level state. Two strings carry the pending choice between calls:
 * alertButtonAction decides what the alert's button does next, and rewardedAdFor decides what a
 * finished ad pays out. Pausing, resuming and restarting share the global time scale and listener
 * volume, so whatever stops them has to be undone on each way out.
 */
#include "game/play/GameManager.h"

#include <algorithm>
#include <cstddef>

#include "game/play/CheckPoint.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/UIManager.h"
#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "game/world/AudioManager.h"
#include "game/world/GameModels.h"
#include "game/world/SettingManager.h"
#include "game/world/SoundEffects.h"
#include "game/world/VehicleController.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

TavrinSDK* Ads() {
  return GenericSingletonClass<TavrinSDK>::Instance();
}

// An unassigned reference is skipped, so callers can hide or show optional panels without testing
// each one.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Null when there is no AudioManager or it has no loop source; callers test the result before
// using it.
engine::AudioSource* Music() {
  AudioManager* audio = AudioManager::Instance();
  return audio ? audio->loopAudioSource.get() : nullptr;
}

}  // namespace

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
  using G = GameManager;
  t.Field("uiManager", &G::uiManager)
      .Field("levelManager", &G::levelManager)
      .Field("settingManager", &G::settingManager)
      .Field("levelState", &G::levelState)
      .Field("playerController", &G::playerController)
      .Field("vehicleController", &G::vehicleController)
      .Field("gameModels", &G::gameModels)
      .Field("levelTimer", &G::levelTimer)
      // The catalogue is a plain record; it reads as how many kitchen items it lists.
      .Getter("gameData",
              [](const G& g) { return static_cast<int64_t>(g.gameData.GetItems().size()); })
      .Field("levelLoader", &G::levelLoader)
      .Field("loadAds", &G::loadAds)
      .Field("checkPointComplete", &G::checkPointComplete)
      .Field("alertButtonAction", &G::alertButtonAction)
      .Field("rewardedAdFor", &G::rewardedAdFor)
      .Op("DismissDescriptionPanel", &G::DismissDescriptionPanel)
      .Op("PauseGame", &G::PauseGame)
      .Op("ResumeGame", &G::ResumeGame)
      .Op("StartLevel", &G::StartLevel)
      .Op("NextLevel", &G::NextLevel)
      .Op("ContinueGame", &G::ContinueGame)
      .Op("AddRewardedCoin", &G::AddRewardedCoin)
      .Op("OpenScene", &G::OpenScene)
      .Op("ExitGame", &G::ExitGame)
      .Op("OnCheckPointComplete", &G::OnCheckPointComplete)
      .Op("GetCoinsEarned", &G::GetCoinsEarned)
      .Op("SaveEarned", &G::SaveEarned)
      .Op("AddEarnedCoins", &G::AddEarnedCoins);
}

// An instance already marked for destruction counts as absent, so callers such as the checkpoint
// trigger do not start work on a manager that is about to go.
GameManager* GameManager::Instance() {
  GameManager* live = instance_.get();
  return live && !live->isDestroyPending() ? live : nullptr;
}

// Callers pass the level index for level events and -1 where no level applies.
void GameManager::LogEvent(const std::string& eventLog, int value) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("GP", eventLog, value);
}

// The first manager stays and survives scene changes. A later one destroys its whole game object
// and returns before it can take over instance_.
void GameManager::Awake() {
  if (GameManager* live = instance_.get(); live && live != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());
}

void GameManager::Start() {
  // The manager registers itself as the receiver of checkpoints. CheckPointTrigger casts this
  // component to ICheckPointComplete and calls OnCheckPointComplete, so an object put here without
  // that interface would silently receive nothing.
  checkPointComplete = static_cast<engine::Component*>(this);
  if (character::PlayerController* player = playerController.get()) {
    // The kit asks the game whether walking is allowed and who the player is while driving.
    player->controlsAllowed = [] {
      GameManager* manager = Instance();
      return manager && manager->settingManager && manager->settingManager->allowPlayerControls;
    };
    player->currentPlayer = []() -> engine::Transform* {
      GameManager* manager = Instance();
      if (!manager || !manager->levelManager) return nullptr;
      const CheckPoint* current = manager->levelManager->CurrentCheckPoint();
      // The current vehicle stands for the player only while the current checkpoint is
      // DRIVE_VEHICLE and a vehicle is set. In other cases the answer falls back to the walking
      // model, and to null when there is none.
      if (current && current->checkPointState == CheckPoint::State::DRIVE_VEHICLE &&
          manager->vehicleController && manager->vehicleController->currentVehicle)
        return &manager->vehicleController->currentVehicle->transform();
      if (manager->gameModels && manager->gameModels->player)
        return &manager->gameModels->player->transform();
      return nullptr;
    };
  }
  StartLoadLevel();
  // PauseGame sets this global volume to 0, so it is put back before the music starts.
  engine::AudioListener::SetVolume(1);
  if (AudioManager* audio = AudioManager::Instance(); audio && audio->loopAudioSource) {
    audio->loopAudioSource->SetClip(audio->gamePlayClip);
    audio->loopAudioSource->Play();
  }
}

void GameManager::OnEnable() {
  TavrinSDK* ads = Ads();
  // The subscribed object is remembered so that OnDisable removes the handler from that same
  // object, without asking the singleton again during shutdown.
  rewardSource_ = ads;
  ads->OnRewardAdReward.Add(this, &GameManager::RewardedVideoCompele);
}

void GameManager::OnDisable() {
  if (TavrinSDK* ads = rewardSource_.get())
    ads->OnRewardAdReward.Remove(this, &GameManager::RewardedVideoCompele);
  rewardSource_.reset();
}

// A level counts as running only between the accepted order and its end. While it loads or the
// order is on show, back and losing the focus therefore do not pause it.
bool GameManager::IsLevelRunning() const {
  return levelTimer && levelTimer->isRunning() && levelManager && !levelManager->levelFailed;
}

void GameManager::Update() {
  if (!engine::Input::GetBackDown()) return;
  // Back closes what lies on top first. Pausing under an open dialog would leave the pause panel
  // hidden behind it, and the wait dialog's countdown standing still with the clock.
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf()) {
    dialog->CancelDialog();
    return;
  }
  // One press closes one panel: the return after the first open one leaves the rest for later
  // presses, so the list's order decides which goes first.
  for (const engine::Ref<engine::GameObject>& panel : backClosesPanels)
    if (panel && panel->activeSelf()) {
      panel->SetActive(false);
      return;
    }
  if (uiManager && uiManager->pausePanel && uiManager->pausePanel->activeSelf())
    ResumeGame();
  else if (IsLevelRunning())
    PauseGame();
}

// Only going into the background acts. Coming back leaves the pause panel up, and the player
// resumes by hand.
void GameManager::OnApplicationPause(bool paused) {
  bool alreadyPaused = uiManager && uiManager->pausePanel && uiManager->pausePanel->activeSelf();
  if (!paused || !IsLevelRunning() || alreadyPaused) return;
  // The wait dialog counts in game time and covers the pause panel's resume button: paused under
  // it, it would stand still for good. The player asks for the ad again after resuming.
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf())
    dialog->CancelDialog();
  PauseGame();
}

void GameManager::StartLoadLevel() {
  // A load still waiting from an earlier request is stopped first. Otherwise two quick restarts
  // would both set up a level and both show an order.
  if (loadRoutine_) StopCoroutine(loadRoutine_);
  loadRoutine_ = StartCoroutine(LoadLevel());
}

// Stops whatever the last attempt left going before its panels are hidden, since a sequence or
// count-up still alive could change the new attempt. Each manager is optional and is skipped when
// absent.
void GameManager::EndPreviousAttempt() {
  if (levelState) levelState->EndSequences();
  if (levelManager) {
    levelManager->StopAllCoroutines();
    // A restart from the failure panel is a new attempt, not a failed one.
    levelManager->levelFailed = false;
  }
  if (uiManager) uiManager->StopCountUps();
  if (levelTimer) levelTimer->StopTimer();
  HidePanels();
}

void GameManager::HidePanels() {
  // Called ahead of the uiManager test because it also stops the level manager's own count-up,
  // which needs no UI.
  HideLevelCompletePanel();
  if (!uiManager) return;
  for (const engine::Ref<engine::GameObject>* panel :
       {&uiManager->pausePanel, &uiManager->levelFailedPanel, &uiManager->gameCompletePanel,
        &uiManager->earnCoinPanel, &uiManager->alertPanel})
    Show(*panel, false);
}

// The steps are spread over 1.25 seconds of waits: 0.5 behind the loading screen before the level
// is set up, 0.25 after it, and 0.5 with the level in view before the order appears. References
// are tested again after a wait, because objects may have gone in the meantime.
engine::Routine GameManager::LoadLevel() {
  EndPreviousAttempt();
  Ads()->HideMREC();
  if (levelLoader) levelLoader->gameObject().SetActive(true);
  co_await engine::WaitForSeconds(0.5);
  // Controls stay off from here until VerfiyLevelObjectives accepts the order.
  if (settingManager) settingManager->allowPlayerControls = false;
  // With no levels, last would be -1 and the clamp below would get an upper bound under its lower
  // one, which is undefined.
  if (!levelManager || levelManager->levels.empty()) co_return;
  int32_t last = static_cast<int32_t>(levelManager->levels.size()) - 1;
  // The stored index can lie one past the end after the final level is won. With 10 levels, an
  // index of 10 becomes 9, so the last level is loaded again.
  levelManager->CurrentLevel(std::clamp(levelManager->CurrentLevel(), 0, last));
  levelManager->LoadLevel();
  if (levelState) levelState->SetCheckPoints();
  if (vehicleController) vehicleController->LoadVehicle();
  co_await engine::WaitForSeconds(0.25);
  if (levelLoader) levelLoader->gameObject().SetActive(false);
  co_await engine::WaitForSeconds(0.5);
  // The HUD shows for these half seconds; an earn-coins offer opened from it would cover the
  // order.
  if (uiManager) Show(uiManager->earnCoinPanel, false);
  // Set before the panel shows, since the panel's button acts on this string.
  alertButtonAction = "LEVEL_OBJECTIVE";
  int32_t current = levelManager ? levelManager->CurrentLevel() : 0;
  std::string order;
  // A level without a description still gets its panel, with an empty message, because the button
  // on it is what starts the level.
  if (levelManager && current >= 0 &&
      static_cast<size_t>(current) < levelManager->levelOrderDescription.size())
    order = levelManager->levelOrderDescription[static_cast<size_t>(current)];
  SetAlertPanel("Level Objective", order);
  LogEvent("LevelStarted_Level_", current);
}

// Objective and warnings share one panel and one button. This changes only the texts, so the
// caller has to set alertButtonAction to match, or the button carries out the previous action.
void GameManager::SetAlertPanel(const std::string& title, const std::string& message) {
  if (!uiManager) return;
  Show(uiManager->alertPanel, true);
  if (uiManager->alertTitleTxt) uiManager->alertTitleTxt->SetText(title);
  if (uiManager->alertDescriptionTxt) uiManager->alertDescriptionTxt->SetText(message);
}

// An order that cannot be taken needs two presses. The first runs the check, which rewrites the
// panel and alertButtonAction in place; the second then opens the shop or the vehicle screen. A
// string with no branch here does nothing.
void GameManager::DismissDescriptionPanel() {
  if (alertButtonAction == "LEVEL_OBJECTIVE") {
    VerfiyLevelObjectives();
  } else if (alertButtonAction == "UPGRADE_VEHICLE") {
    if (uiManager) Show(uiManager->alertPanel, false);
    OpenScene(GameConstants::VEHICLE_SELECTION_SCENE);
  } else if (alertButtonAction == "UPGRADE_ITEM") {
    if (uiManager) Show(uiManager->alertPanel, false);
    // The shop's select button comes straight back to the stored level. A level reached by the
    // next button is not the one last chosen in the list, and the player is buying for this one.
    if (levelManager)
      engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, levelManager->CurrentLevel());
    OpenScene(GameConstants::ITEM_PURCHASE_SCENE);
  }
}

// The kitchen item is checked before the vehicle, so a player lacking both is told of the item
// first. Only when both pass does the panel close, and controls and timer start together, so
// reading the order costs no level time.
void GameManager::VerfiyLevelObjectives() {
  if (!CanTakeOrder()) {
    alertButtonAction = "UPGRADE_ITEM";
    SetAlertPanel("Alert", "You need to buy " + GetLevelItem());
    return;
  }
  // A single customer can be served with whichever available vehicle is selected. With more
  // customers the selected index must be above 1: index 1 is refused and index 2 passes.
  bool vehicleOk =
      vehicleController && vehicleController->IsVehicleAvailable() &&
      ((gameModels && gameModels->IsOneCustomer()) || vehicleController->selectedVehicle > 1);
  LevelManager::Level* level = levelManager ? levelManager->CurrentRecord() : nullptr;
  if (vehicleOk && level) {
    if (uiManager) Show(uiManager->alertPanel, false);
    if (settingManager) settingManager->allowPlayerControls = true;
    if (levelTimer) levelTimer->SetLevelTime(level->levelTime, false);
    return;
  }
  alertButtonAction = "UPGRADE_VEHICLE";
  SetAlertPanel("Alert", "You need to upgrade your vehicle to Van for delivery of items");
}

// Each item type asks for one particular appliance and does not accept another in its place: L4
// looks only for the big oven, even if the small one is owned. Without a current level the order
// is refused.
bool GameManager::CanTakeOrder() {
  const LevelManager::Level* level = levelManager ? levelManager->CurrentRecord() : nullptr;
  if (!level) return false;
  switch (level->itemType) {
    case LevelManager::ItemType::L1:
      return true;
    case LevelManager::ItemType::L2:
      return gameData.IsItemAvailable(GameConstants::CHEESE_MACHINE);
    case LevelManager::ItemType::L3:
      return gameData.IsItemAvailable(GameConstants::SMALL_OVEN);
    case LevelManager::ItemType::L4:
      return gameData.IsItemAvailable(GameConstants::BIG_OVEN);
    case LevelManager::ItemType::L5:
      return gameData.IsItemAvailable(GameConstants::REFRIGERATOR);
  }
  return true;
}

// Names what CanTakeOrder found missing, for the alert text. The two switches have to stay in
// step: a type that gains a requirement there needs a name here, or the message ends after "buy".
std::string GameManager::GetLevelItem() {
  const LevelManager::Level* level = levelManager ? levelManager->CurrentRecord() : nullptr;
  if (!level) return "";
  switch (level->itemType) {
    case LevelManager::ItemType::L2:
      return GameConstants::CHEESE_MACHINE;
    case LevelManager::ItemType::L3:
      return "Oven";
    case LevelManager::ItemType::L4:
      return "upgraded oven";
    case LevelManager::ItemType::L5:
      return GameConstants::REFRIGERATOR;
    case LevelManager::ItemType::L1:
      break;
  }
  return "";
}

// Reached from CheckPointTrigger, which has already switched its own object off, so the level
// state moves on with that checkpoint hidden.
void GameManager::OnCheckPointComplete() {
  if (levelState) levelState->SetLevelState();
}

void GameManager::PlayMusic() {
  if (engine::AudioSource* music = Music()) music->Play();
}

// The music is paused as well as muted, so it does not run on unheard. The coin figure is read at
// this moment because the balance can change between pauses.
void GameManager::PauseGame() {
  if (engine::AudioSource* music = Music()) music->Pause();
  LogEvent("GamePaused", -1);
  if (uiManager) {
    if (uiManager->pauseCoinTxt) uiManager->pauseCoinTxt->SetText(std::to_string(GetCoinsEarned()));
    Show(uiManager->pausePanel, true);
  }
  engine::AudioListener::SetVolume(0);
  engine::Time::SetTimeScale(0);
}

// Undoes PauseGame step for step. Anything new that pausing stops has to be restored here, and in
// StartLevel and OpenScene too, which also lead out of a pause.
void GameManager::ResumeGame() {
  PlayMusic();
  LogEvent("GameResume", -1);
  if (uiManager) Show(uiManager->pausePanel, false);
  engine::AudioListener::SetVolume(1);
  engine::Time::SetTimeScale(1);
}

// Restarts an attempt, whether from a pause, a failure or a win. A win has already moved the index
// on, so isLevelComplete steps it back: with the index at 5, level index 4 is replayed, while 0
// stays 0.
void GameManager::StartLevel(bool isLevelComplete) {
  PlayMusic();
  engine::AudioListener::SetVolume(1);
  // After the last level has been won there is a level to step back to; before the first not.
  if (isLevelComplete && levelManager && levelManager->CurrentLevel() > 0)
    levelManager->CurrentLevel(levelManager->CurrentLevel() - 1);
  if (uiManager) Show(uiManager->pausePanel, false);
  engine::Time::SetTimeScale(1);
  if (uiManager) Show(uiManager->levelFailedPanel, false);
  HideLevelCompletePanel();
  // The game-complete panel's Replay comes here too, and must not leave that panel over the level.
  if (uiManager) Show(uiManager->gameCompletePanel, false);
  StartLoadLevel();
  LogEvent("LevelReStarted_Level_", levelManager ? levelManager->CurrentLevel() : 0);
}

// Does not advance the index itself: it loads the level the index already points to. With 10
// levels, an index of 10 means none is left, and the call returns before touching music or panels.
// The max keeps a negative index from turning into a huge unsigned number in the comparison.
void GameManager::NextLevel() {
  if (!levelManager ||
      static_cast<size_t>(std::max(levelManager->CurrentLevel(), 0)) >= levelManager->levels.size())
    return;
  PlayMusic();
  HideLevelCompletePanel();
  engine::Time::SetTimeScale(1);
  StartLoadLevel();
  LogEvent("NextLevel_Level_", levelManager->CurrentLevel());
}

void GameManager::HideLevelCompletePanel() {
  // The count-ups would go on writing and showing the rows of the hidden panel.
  if (levelManager) levelManager->StopCountUp();
  if (!uiManager) return;
  uiManager->StopCountUps();
  UIManager& ui = *uiManager;
  // The rows are hidden one by one as well as the panel, because they keep their own active state
  // and would otherwise be visible at once when the panel next opens.
  Show(ui.completeEarnedCoinTitle, false);
  Show(ui.completeEarnedCoin, false);
  if (ui.completeEarnedCoinTxt) ui.completeEarnedCoinTxt->gameObject().SetActive(false);
  Show(ui.completeBonusCoinTitle, false);
  Show(ui.completeBonusCoin, false);
  if (ui.completeBonusCoinTxt) ui.completeBonusCoinTxt->gameObject().SetActive(false);
  Show(ui.completeTotalCoinTitle, false);
  Show(ui.completeTotalCoin, false);
  if (ui.completeTotalCoinTxt) ui.completeTotalCoinTxt->gameObject().SetActive(false);
  Show(ui.levelCompletePanel, false);
}

void GameManager::ContinueGame() {
  // Both ad offers end in the same reward event, so the purpose is stored before the ad is
  // requested. RewardedVideoCompele reads it to choose between reviving and paying coins.
  rewardedAdFor = "REVIVE_GAME";
  LogEvent("ReviveWithRewardedAd_Click", -1);
  Ads()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

void GameManager::AddRewardedCoin() {
  rewardedAdFor = "REWARD_COINS";
  LogEvent("AdCoinsWithRewardedAd_Click", -1);
  if (uiManager) Show(uiManager->earnCoinPanel, false);
  Ads()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

void GameManager::RewardedVideoCompele() {
  if (rewardedAdFor == "REWARD_COINS") {
    AddEarnedCoins(50);
    LogEvent("AdCoinsWithRewardedAd_Success", -1);
  } else if (rewardedAdFor == "REVIVE_GAME") {
    ReviveGame();
    LogEvent("ReviveWithRewardedAd_Success", -1);
  }
}

// Continues the same attempt: unlike StartLevel it loads nothing, so the route and its current
// checkpoint stay as they were. The failure flag is cleared because CheckPointTrigger ignores
// entries while it is set.
void GameManager::ReviveGame() {
  engine::Time::SetTimeScale(1);
  if (levelManager) levelManager->levelFailed = false;
  if (uiManager) Show(uiManager->levelFailedPanel, false);
  PlayMusic();
  SoundEffects::Play(Sfx::Revive);
  const CheckPoint* current = levelManager ? levelManager->CurrentCheckPoint() : nullptr;
  // During a delivery the vehicle is switched back on and the walking controls stay untouched. At
  // other checkpoints the walking controls are handed back instead.
  if (current && current->checkPointState == CheckPoint::State::DELIVER_ITEM) {
    if (vehicleController) vehicleController->CurrentVehicleStatus(true);
  } else if (settingManager && !(levelState && levelState->SequenceUnderway())) {
    // A sequence that was held by the failure goes on and frees the cook at its own end.
    settingManager->allowPlayerControls = true;
  }
  if (levelTimer) levelTimer->SetLevelTime(60, true);
}

void GameManager::OpenScene(std::string scene) {
  LogEvent("MoveToOtherScene_" + scene, -1);
  Ads()->HideMREC();
  // A pause panel's leave button must not carry a frozen clock into the next scene.
  if (engine::Engine::Current().HasScene(scene)) engine::Time::SetTimeScale(1);
  if (levelLoader) levelLoader->Load(scene, false, 0, nullptr);
}

void GameManager::ExitGame() {
  Ads()->HideMREC();
  engine::Application::Quit();
}

// The balance is read from CoinBalance each time and no copy is kept here, so there is no second
// figure to keep in step.
int32_t GameManager::GetCoinsEarned() {
  return CoinBalance::Read();
}

// Adds to the balance without refreshing the coin display; AddEarnedCoins does both.
void GameManager::SaveEarned(int32_t coins) {
  CoinBalance::Add(coins);
}

void GameManager::AddEarnedCoins(int32_t coins) {
  CoinBalance::Add(coins);
  if (uiManager) uiManager->SetCoinsUI();
}

}  // namespace game
