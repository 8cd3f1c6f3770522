#pragma once
// The main menu: the coin balance, the blinking navigation arrows, the daily reward when one is
// due, 50 coins for a watched rewarded ad, the scene buttons and the links. Back closes the open
// panel, else asks before quitting.

#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class LevelLoader;
class RewardAdWait;
class TavrinSDK;

class MenuController : public engine::Behaviour {
  KC_TYPE(MenuController)

 public:
  static constexpr int32_t kRewardCoins = 50;

  engine::Ref<engine::Text> coinTxt;
  // Pictures are texture names.
  std::string leftDullArrow;
  std::string leftBrightArrow;
  std::string rightDullArrow;
  std::string rightBrightArrow;
  engine::Ref<engine::GameObject> dailyRewardPanel;
  engine::Ref<engine::GameObject> earnCoinPanel;
  engine::Ref<LevelLoader> levelLoader;
  engine::Ref<engine::Transform> leftBlinker;
  engine::Ref<engine::Transform> rightBlinker;
  engine::Ref<RewardAdWait> loadAds;
  // The question asked before quitting, and any other panel that back closes (the rating and
  // settings dialogs); both set in the scene, both may be absent.
  engine::Ref<engine::GameObject> quitPanel;
  std::vector<engine::Ref<engine::GameObject>> backClosesPanels;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void AddRewardedCoin();
  void AddEarnedCoins();
  void LoadScene(std::string scene);
  void LoadUrl(std::string url);
  void ConfirmQuit();
  void CancelQuit();

  static void Describe(engine::TypeBuilder<MenuController>& t);

 private:
  void ShowBalance();
  void RewardedVideoCompele();
  engine::Routine BlinkBottomNavigationArrows();
  engine::Routine ShowDailyReward();
  void SetArrows(int index, bool lit);
  void OpenDailyReward(int32_t day);
  void Back();

  engine::Ref<TavrinSDK> facade_;
};

}  // namespace game
