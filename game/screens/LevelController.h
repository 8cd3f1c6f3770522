#pragma once
// The level selection: one button per level in a horizontal list, open up to the highest
// unlocked level; the next locked one opens for a watched rewarded ad. Also 50 coins for an ad,
// and back to the showroom.

#include <cstdint>
#include <string>
#include <vector>

#include "game/play/LevelManager.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class LevelButtonController;
class LevelLoader;
class RewardAdWait;
class TavrinSDK;

class LevelController : public engine::Behaviour {
  KC_TYPE(LevelController)

 public:
  static constexpr int32_t kRewardCoins = 50;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void LoadLevel(int32_t selectedLevel);
  void AddRewardedCoin();
  void AddEarnedCoins(int32_t coins);
  void Back();

  // The highest open level index; a stored value below 0 counts as 0.
  static int32_t UnlockedLevel();

  const std::vector<LevelManager::LevelObjective>& Orders() const { return levelOrderDescription; }
  const std::string& RewardedAdFor() const { return rewardedAdFor; }
  int32_t LevelToUnlock() const { return levelToUnlock; }

  static void Describe(engine::TypeBuilder<LevelController>& t);

  // Set by the scene.
  engine::Ref<engine::Text> coinTxt;
  engine::Ref<engine::GameObject> earnCoinPanel;
  engine::Ref<LevelLoader> loader;
  engine::Ref<engine::Transform> contentContainer;
  engine::Ref<engine::Transform> scrollView;
  engine::Ref<RewardAdWait> loadAds;

 private:
  void RewardedVideoCompele();
  void SetLevels();
  void BindLevel(LevelButtonController* level, int32_t index);
  void MoveToCurrentLevelPosition(engine::Transform* target);
  void SetOrdersList();
  void UnlockLevel();
  void Log(const std::string& event, int32_t value);

  std::vector<LevelManager::LevelObjective> levelOrderDescription;
  int32_t selectedLevel = 0;
  int32_t levelToUnlock = 0;
  std::string rewardedAdFor;

  engine::Ref<TavrinSDK> facade_;
};

}  // namespace game
