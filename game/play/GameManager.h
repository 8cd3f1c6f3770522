#pragma once
// The controller of the play scene. Every other component of the scene finds its neighbours
// through Instance(). It loads each attempt behind the loading cover, shows the order, checks
// that the player owns what the order needs, starts the timer, and answers the scene's buttons.

#include <cstdint>
#include <string>
#include <vector>

#include "game/play/ICheckPointComplete.h"
#include "game/progress/GameData.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace character {
class PlayerController;
}

namespace game {

class UIManager;
class LevelManager;
class SettingManager;
class LevelState;
class VehicleController;
class GameModels;
class LevelTimer;
class LevelLoader;
class RewardAdWait;
class TavrinSDK;

class GameManager : public engine::Behaviour, public ICheckPointComplete {
  KC_TYPE(GameManager)

 public:
  // The live controller; null while there is none, and from the moment the loader has asked
  // to destroy it.
  static GameManager* Instance();

  engine::Ref<UIManager> uiManager;
  engine::Ref<LevelManager> levelManager;
  engine::Ref<SettingManager> settingManager;
  engine::Ref<LevelState> levelState;
  engine::Ref<character::PlayerController> playerController;
  engine::Ref<VehicleController> vehicleController;
  engine::Ref<GameModels> gameModels;
  engine::Ref<LevelTimer> levelTimer;
  GameData gameData;
  engine::Ref<LevelLoader> levelLoader;
  engine::Ref<RewardAdWait> loadAds;
  // Dialogs that the back input closes before it pauses or resumes the level, topmost first
  // (the settings dialog over the pause panel, the earn-coins offer); set in the scene.
  std::vector<engine::Ref<engine::GameObject>> backClosesPanels;
  // Set to this controller at start.
  engine::Ref<engine::Component> checkPointComplete;

  void DismissDescriptionPanel();
  void PauseGame();
  void ResumeGame();
  void StartLevel(bool isLevelComplete);
  void NextLevel();
  void ContinueGame();
  void AddRewardedCoin();
  void OpenScene(std::string scene);
  void ExitGame();

  void OnCheckPointComplete() override;
  int32_t GetCoinsEarned();
  void SaveEarned(int32_t coins);
  void AddEarnedCoins(int32_t coins);

  // The countdown runs and the attempt has not failed: what the pause on leaving the app and the
  // back input act on.
  bool IsLevelRunning() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  static void Describe(engine::TypeBuilder<GameManager>& t);

 private:
  engine::Routine LoadLevel();
  void StartLoadLevel();
  void EndPreviousAttempt();
  void HidePanels();
  void RewardedVideoCompele();
  void ReviveGame();
  void SetAlertPanel(const std::string& title, const std::string& message);
  void HideLevelCompletePanel();
  void VerfiyLevelObjectives();
  bool CanTakeOrder();
  std::string GetLevelItem();
  void PlayMusic();
  void LogEvent(const std::string& eventLog, int value);

  std::string alertButtonAction;
  std::string rewardedAdFor;

  engine::Coroutine loadRoutine_;
  engine::Ref<TavrinSDK> rewardSource_;
  static inline engine::Ref<GameManager> instance_;
};

}  // namespace game
