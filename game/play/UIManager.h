#pragma once
// Every panel and label of the play scene, and the count-up of the coins on the level-complete
// panel.

#include <cstdint>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
}
namespace navigator {
class MiniMap;
class RouteGuide;
}  // namespace navigator

namespace game {

class UIManager : public engine::Behaviour {
  KC_TYPE(UIManager)

 public:
  engine::Ref<engine::GameObject> playerControlPanel;
  engine::Ref<engine::GameObject> bikeControlPanel;
  engine::Ref<engine::GameObject> carControlPanel;
  engine::Ref<engine::GameObject> gameCompletePanel;
  engine::Ref<engine::GameObject> alertPanel;
  engine::Ref<engine::Text> alertTitleTxt;
  engine::Ref<engine::Text> alertDescriptionTxt;
  engine::Ref<engine::GameObject> levelCompletePanel;
  engine::Ref<engine::GameObject> completeEarnedCoinTitle;
  engine::Ref<engine::GameObject> completeBonusCoinTitle;
  engine::Ref<engine::GameObject> completeTotalCoinTitle;
  engine::Ref<engine::GameObject> completeEarnedCoin;
  engine::Ref<engine::GameObject> completeBonusCoin;
  engine::Ref<engine::GameObject> completeTotalCoin;
  engine::Ref<engine::Text> completeCoinTxt;
  engine::Ref<engine::Text> completeEarnedCoinTxt;
  engine::Ref<engine::Text> completeBonusCoinTxt;
  engine::Ref<engine::Text> completeTotalCoinTxt;
  engine::Ref<engine::GameObject> levelFailedPanel;
  engine::Ref<engine::Text> failCoinTxt;
  engine::Ref<engine::Text> timerTxt;
  engine::Ref<navigator::MiniMap> map;
  engine::Ref<navigator::RouteGuide> navigator;
  engine::Ref<engine::GameObject> pausePanel;
  engine::Ref<engine::Text> pauseCoinTxt;
  engine::Ref<engine::GameObject> earnCoinPanel;

  // Writes the stored balance into the pause, complete and failure labels.
  void SetCoinsUI();
  // Runs on the component that starts it (the level manager).
  engine::Routine SetLevelCompleteCoinsUi(int32_t coins, int32_t bonus);
  // Ends the bonus and total rows' count-ups that run here.
  void StopCountUps() { StopAllCoroutines(); }

  static void Describe(engine::TypeBuilder<UIManager>& t);

 private:
  engine::Routine SetBonusCoins(int32_t coins, int32_t bonus);
  engine::Routine SetTotalCoins(int32_t coins, int32_t bonus);
};

}  // namespace game
