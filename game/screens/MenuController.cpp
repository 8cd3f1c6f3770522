/*
 * Runs the main menu from its start to quitting. Start shows the balance and launches two
 * coroutines, one that blinks the arrows without end and one that decides once whether a daily
 * reward is due. Coins from a rewarded ad arrive by an event of the ad facade, subscribed while
 * the screen is enabled, and not from the button that asks for the ad. Each change of balance is
 * written through CoinBalance and then read back for the label. Scene references are checked
 * before use, so a menu with parts left out still runs.
 */
#include "game/screens/MenuController.h"

#include <optional>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/screens/DailyReward.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/LocalDateTime.h"
#include "game/screens/MenuMusic.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {
void LogEvent(const std::string& event) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("MM", event, -1);
}
}  // namespace

void MenuController::Describe(engine::TypeBuilder<MenuController>& t) {
  t.Op("AddRewardedCoin", &MenuController::AddRewardedCoin)
      .Op("AddEarnedCoins", &MenuController::AddEarnedCoins)
      .Op("LoadScene", &MenuController::LoadScene)
      .Op("LoadUrl", &MenuController::LoadUrl)
      .Op("ConfirmQuit", &MenuController::ConfirmQuit)
      .Op("CancelQuit", &MenuController::CancelQuit)
      .Field("coinTxt", &MenuController::coinTxt)
      .Field("leftDullArrow", &MenuController::leftDullArrow)
      .Field("leftBrightArrow", &MenuController::leftBrightArrow)
      .Field("rightDullArrow", &MenuController::rightDullArrow)
      .Field("rightBrightArrow", &MenuController::rightBrightArrow)
      .Field("dailyRewardPanel", &MenuController::dailyRewardPanel)
      .Field("earnCoinPanel", &MenuController::earnCoinPanel)
      .Field("levelLoader", &MenuController::levelLoader)
      .Field("leftBlinker", &MenuController::leftBlinker)
      .Field("rightBlinker", &MenuController::rightBlinker)
      .Field("loadAds", &MenuController::loadAds)
      .Field("quitPanel", &MenuController::quitPanel);
}

// The facade is kept so that OnDisable removes the handler from the same object it was added to.
void MenuController::OnEnable() {
  facade_ = GenericSingletonClass<TavrinSDK>::Instance();
  facade_->OnRewardAdReward.Add(this, &MenuController::RewardedVideoCompele);
}

void MenuController::OnDisable() {
  // Only the facade this screen listened on; looking it up again could make one in a teardown.
  if (TavrinSDK* f = facade_.get())
    f->OnRewardAdReward.Remove(this, &MenuController::RewardedVideoCompele);
}

void MenuController::Start() {
  // The scale is set before the coroutines start, because a scene left with its clock stopped
  // would hold up their waits.
  engine::Time::SetTimeScale(1);
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  StartCoroutine(BlinkBottomNavigationArrows());
  StartCoroutine(ShowDailyReward());
  LogEvent("Start");
  MenuMusic::Play();
}

void MenuController::Update() {
  if (MenuNavigator::BackPressed()) Back();
}

// Closes one thing for each press, in a fixed order: the ad wait, the coin panel, the daily
// reward, then the scene's own list. The quit question comes up only when none of these is open.
void MenuController::Back() {
  // The ad wait is ended through its own cancel and not just hidden like the panels.
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf()) {
    dialog->CancelDialog();
    return;
  }
  std::vector<engine::Ref<engine::GameObject>> panels = {earnCoinPanel, dailyRewardPanel};
  panels.insert(panels.end(), backClosesPanels.begin(), backClosesPanels.end());
  for (auto& panel : panels)
    if (panel && panel->activeSelf()) {
      panel->SetActive(false);
      return;
    }
  // Without a question to show, back quits at once.
  if (!quitPanel) {
    ConfirmQuit();
    return;
  }
  // Back on the question itself means "no".
  quitPanel->SetActive(!quitPanel->activeSelf());
}

void MenuController::ConfirmQuit() {
  engine::Application::Quit();
}

void MenuController::CancelQuit() {
  if (quitPanel) quitPanel->SetActive(false);
}

void MenuController::SetArrows(int index, bool lit) {
  auto set = [&](const engine::Ref<engine::Transform>& row, const std::string& sprite) {
    // A row may have fewer arrows than the three the blinking steps through; the missing ones are
    // skipped.
    if (!row || index >= row->childCount()) return;
    if (auto* image = row->GetChild(index)->gameObject().GetComponent<engine::Image>())
      image->SetSprite(sprite);
  };
  set(leftBlinker, lit ? leftBrightArrow : leftDullArrow);
  set(rightBlinker, lit ? rightBrightArrow : rightDullArrow);
}

// Lights one arrow at a time in both rows. A pass takes four seconds: a one-second pause, then
// arrows 0, 1 and 2 lit for a second each. It ends by starting a fresh run of itself, so just one
// run is live as long as Start launched it once.
engine::Routine MenuController::BlinkBottomNavigationArrows() {
  co_await engine::WaitForSeconds(1);
  for (int i = 0; i < 3; ++i) {
    SetArrows(i, true);
    co_await engine::WaitForSeconds(1);
    SetArrows(i, false);
  }
  StartCoroutine(BlinkBottomNavigationArrows());
}

void MenuController::ShowBalance() {
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
}

void MenuController::OpenDailyReward(int32_t day) {
  if (dailyRewardPanel) dailyRewardPanel->SetActive(true);
  DailyReward* reward = dailyRewardPanel ? dailyRewardPanel->GetComponent<DailyReward>() : nullptr;
  if (reward) {
    // Removing first keeps a single subscription when the panel is opened again; otherwise one
    // claim would refresh the label several times.
    reward->OnRewardClaimed.Remove(this, &MenuController::ShowBalance);
    reward->OnRewardClaimed.Add(this, &MenuController::ShowBalance);
    reward->SetReward(day);
  }
  LogEvent("ShowDailyRewardDialog");
}

// Chooses between offering a day of the running cycle, doing nothing and starting a new cycle. The
// stored moment marks the start of the cycle and is left alone while the count is 7 or less. A
// count of 3 opens day 3 unless it is claimed, a count of 0 or below ends here, and a count of 8
// matches neither branch and falls through to a new cycle.
engine::Routine MenuController::ShowDailyReward() {
  co_await engine::WaitForSeconds(0.25);
  // The text "null" stands for a date that was never stored, and leads straight to the first
  // cycle.
  const std::string stored = engine::Prefs::GetString(GameConstants::LAST_DATE_TIME, "null");
  if (stored != "null") {
    std::string problem;
    std::optional<int32_t> day = DailyReward::TryDaysPast(stored, &problem);
    if (!day) {
      // A moment that cannot be read back would otherwise stop the reward for good.
      engine::Log::Warning("daily reward: the stored {} {}; starting a new cycle",
                           GameConstants::LAST_DATE_TIME, problem);
    } else if (*day >= 1 && *day <= 7) {
      // A day already claimed in this cycle is not offered again.
      if (!DailyReward::IsClaimed(*day)) OpenDailyReward(*day);
      co_return;
    } else if (*day <= 0) {
      co_return;
    }
  }
  // Reached on a first run, an unreadable date or a count above 7. The new start replaces the old
  // one, so the next visit counts from this moment.
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, LocalDateTime::Now().Format());
  DailyReward::NewCycle();
  OpenDailyReward(0);
}

// Adds the coins without asking where they come from. It is also registered as an operation, so it
// can be called without the ad event, which goes through RewardedVideoCompele.
void MenuController::AddEarnedCoins() {
  engine::Log::Info("Reward granted");
  const int32_t before = CoinBalance::Read();
  CoinBalance::Add(kRewardCoins);
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  engine::Log::Info("Rewarded Coins{}{}", before, kRewardCoins);
}

void MenuController::RewardedVideoCompele() {
  AddEarnedCoins();
  LogEvent("AddCoinsWithRewardedAd_Success");
}

// Only asks for the ad and puts up the wait dialog. No coins are added here; they follow when the
// facade reports the reward.
void MenuController::AddRewardedCoin() {
  LogEvent("AddCoinsWithRewardedAd_Click");
  if (earnCoinPanel) earnCoinPanel->SetActive(false);
  GenericSingletonClass<TavrinSDK>::Instance()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

void MenuController::LoadScene(std::string scene) {
  LogEvent("PlayButton");
  // The text is moved into the loader, so scene must not be read after this call.
  if (levelLoader) levelLoader->Load(std::move(scene), false, 0, nullptr);
}

void MenuController::LoadUrl(std::string url) {
  LogEvent("OpenUrl_" + url);
  engine::Application::OpenURL(url);
}

}  // namespace game
