/*
 * Writes coin amounts into the play scene's panels and reveals the win's earnings row by row.
 * SetLevelCompleteCoinsUi counts up the earned coins, then starts SetBonusCoins, which in turn
 * starts SetTotalCoins, so each row appears after the one before it is finished. Both amounts are
 * handed down the chain, since the total is worked out only at its end.
 */
#include "game/play/UIManager.h"

#include <string>

#include "game/progress/CoinBalance.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/ui/Text.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/RouteGuide.h"

namespace game {

namespace {

// Any part may be unset and is then skipped. The label is a component, so its object is what gets
// switched on.
void ShowRow(const engine::Ref<engine::GameObject>& title,
             const engine::Ref<engine::GameObject>& coin, const engine::Ref<engine::Text>& label) {
  if (title) title->SetActive(true);
  if (coin) coin->SetActive(true);
  if (label) label->gameObject().SetActive(true);
}

void Write(const engine::Ref<engine::Text>& label, int64_t value) {
  if (label) label->SetText(std::to_string(value));
}

}  // namespace

void UIManager::Describe(engine::TypeBuilder<UIManager>& t) {
  using U = UIManager;
  t.Field("playerControlPanel", &U::playerControlPanel)
      .Field("bikeControlPanel", &U::bikeControlPanel)
      .Field("carControlPanel", &U::carControlPanel)
      .Field("gameCompletePanel", &U::gameCompletePanel)
      .Field("alertPanel", &U::alertPanel)
      .Field("alertTitleTxt", &U::alertTitleTxt)
      .Field("alertDescriptionTxt", &U::alertDescriptionTxt)
      .Field("levelCompletePanel", &U::levelCompletePanel)
      .Field("completeEarnedCoinTitle", &U::completeEarnedCoinTitle)
      .Field("completeBonusCoinTitle", &U::completeBonusCoinTitle)
      .Field("completeTotalCoinTitle", &U::completeTotalCoinTitle)
      .Field("completeEarnedCoin", &U::completeEarnedCoin)
      .Field("completeBonusCoin", &U::completeBonusCoin)
      .Field("completeTotalCoin", &U::completeTotalCoin)
      .Field("completeCoinTxt", &U::completeCoinTxt)
      .Field("completeEarnedCoinTxt", &U::completeEarnedCoinTxt)
      .Field("completeBonusCoinTxt", &U::completeBonusCoinTxt)
      .Field("completeTotalCoinTxt", &U::completeTotalCoinTxt)
      .Field("levelFailedPanel", &U::levelFailedPanel)
      .Field("failCoinTxt", &U::failCoinTxt)
      .Field("timerTxt", &U::timerTxt)
      .Field("map", &U::map)
      .Field("navigator", &U::navigator)
      .Field("pausePanel", &U::pausePanel)
      .Field("pauseCoinTxt", &U::pauseCoinTxt)
      .Field("earnCoinPanel", &U::earnCoinPanel)
      .Op("SetCoinsUI", &U::SetCoinsUI);
}

void UIManager::SetCoinsUI() {
  // Read once, so the pause, win and fail panels show the same balance.
  int32_t balance = CoinBalance::Read();
  Write(pauseCoinTxt, balance);
  Write(completeCoinTxt, balance);
  Write(failCoinTxt, balance);
}

engine::Routine UIManager::SetLevelCompleteCoinsUi(int32_t coins, int32_t bonus) {
  // The panel can go away during a wait, so this reference is tested after each one before any
  // member is used.
  engine::Ref<UIManager> self = this;
  co_await engine::WaitForSeconds(0.5);
  if (!self) co_return;
  ShowRow(completeEarnedCoinTitle, completeEarnedCoin, completeEarnedCoinTxt);
  co_await engine::WaitForSeconds(1.5);
  if (!self) co_return;
  if (coins <= 0) {
    // The count-up steps by the amount; a record paying nothing shows what it pays at once.
    Write(completeEarnedCoinTxt, coins);
  } else {
    // Counts in tens with a coin sound at each fifty: 140 coins run 0, 10, up to 140, and sound at
    // 0, 50 and 100.
    for (int32_t i = 0; i <= coins; i += 10) {
      Write(completeEarnedCoinTxt, i);
      if (i % 50 == 0) SoundEffects::Play(Sfx::Coin);
      // Dividing by the amount needs the branch above, which keeps zero and negative values out.
      co_await engine::WaitForSeconds(0.0005f / static_cast<float>(coins));
      if (!self) co_return;
    }
  }
  StartCoroutine(SetBonusCoins(coins, bonus));
}

engine::Routine UIManager::SetBonusCoins(int32_t coins, int32_t bonus) {
  ShowRow(completeBonusCoinTitle, completeBonusCoin, completeBonusCoinTxt);
  // No bonus is written at once and the chain still goes on to the total. The early return also
  // keeps zero out of the division below.
  if (bonus <= 0) {
    Write(completeBonusCoinTxt, bonus);
    StartCoroutine(SetTotalCoins(coins, bonus));
    co_return;
  }
  // Counts in ones with a sound at each fifth: a bonus of 20 sounds at 0, 5, 10, 15 and 20.
  for (int32_t i = 0; i <= bonus; ++i) {
    Write(completeBonusCoinTxt, i);
    if (i % 5 == 0) SoundEffects::Play(Sfx::Coin);
    co_await engine::WaitForSeconds(0.005f / static_cast<float>(bonus));
  }
  StartCoroutine(SetTotalCoins(coins, bonus));
}

engine::Routine UIManager::SetTotalCoins(int32_t coins, int32_t bonus) {
  co_await engine::WaitForSeconds(0);
  ShowRow(completeTotalCoinTitle, completeTotalCoin, completeTotalCoinTxt);
  SoundEffects::Play(Sfx::Coin);
  // Widened before the addition, so the sum of two large 32-bit amounts does not overflow.
  Write(completeTotalCoinTxt, static_cast<int64_t>(coins) + bonus);
}

}  // namespace game
