/*
 * Offers one day's reward of a cycle and pays it once. SetReward takes the day, clamps it for the
 * seven-entry table and keeps the unclamped day beside it; ClaimReward pays by the clamped day but
 * records the claim under the unclamped one. The highest claimed day lives in Prefs, so it
 * outlasts this object until NewCycle resets it. DaysPast turns a stored moment into a count of
 * whole days.
 */
#include "game/screens/DailyReward.h"

#include <algorithm>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/screens/LocalDateTime.h"
#include "game/services/FirebaseManager.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

void DailyReward::Describe(engine::TypeBuilder<DailyReward>& t) {
  t.Op("SetReward", &DailyReward::SetReward)
      .Op("ClaimReward", &DailyReward::ClaimReward)
      .Op("DaysPast", &DailyReward::DaysPast)
      .Field("coinTxt", &DailyReward::coinTxt)
      .Field("claimRewardBtn", &DailyReward::claimRewardBtn)
      .Field("day", &DailyReward::day);
  for (int i = 0; i < kDays; ++i) {
    const std::string item = "rewardItems." + std::to_string(i);
    // The getters get names such as "rewardItems.0.coinImg". Each captures its index by value,
    // because it is called after this loop has ended.
    t.Getter(
         item + ".coinImg",
         [i](const DailyReward& d) -> engine::Object* { return d.rewardItems[i].coinImg.get(); })
        .Getter(item + ".claimImg",
                [i](const DailyReward& d) -> engine::Object* {
                  return d.rewardItems[i].claimImg.get();
                })
        .Getter(item + ".rewardCoins",
                [i](const DailyReward& d) { return d.rewardItems[i].rewardCoins; })
        .Getter("todayMarks." + std::to_string(i),
                [i](const DailyReward& d) -> engine::Object* { return d.todayMarks[i].get(); });
  }
}

// The clamp comes before the sum, so index 2 gives 150, and both 6 and 9 give 350.
int32_t DailyReward::RewardFor(int32_t dayIndex) {
  return 50 * (std::clamp(dayIndex, 0, kDays - 1) + 1);
}

void DailyReward::SetReward(int32_t day) {
  if (day < 0 || day >= kDays)
    engine::Log::Info("daily reward: day {} is outside the cycle's table; offering day {}", day,
                      std::clamp(day, 0, kDays - 1));
  // Never an index outside the seven days.
  this->day = std::clamp(day, 0, kDays - 1);
  // Not clamped from above, so that days 7 and 8 can each be claimed although both pay the last
  // entry.
  cycleDay_ = std::max(day, 0);
  claimed_ = false;
  if (claimRewardBtn) claimRewardBtn->SetActive(true);
  // Offering day 3 marks days 0 to 2 as claimed and puts the today mark on day 3; the loops set
  // every mark either way, so nothing remains from an earlier offer.
  for (int i = 0; i < kDays; ++i)
    if (engine::Image* mark = rewardItems[i].claimImg.get())
      mark->gameObject().SetActive(i < this->day);
  for (int i = 0; i < kDays; ++i)
    if (engine::GameObject* today = todayMarks[i].get()) today->SetActive(i == this->day);
}

// One number covers the whole cycle: after day 3 is claimed, days 0 to 3 count as claimed and day
// 4 is open. The default of -1 leaves even day 0 open.
bool DailyReward::IsClaimed(int32_t cycleDay) {
  return engine::Prefs::GetInt(GameConstants::DAILY_REWARD_CLAIMED, -1) >= cycleDay;
}

void DailyReward::NewCycle() {
  engine::Prefs::SetInt(GameConstants::DAILY_REWARD_CLAIMED, -1);
}

void DailyReward::ClaimReward() {
  // Once per day of the cycle: a second press, or the same day offered again, pays nothing.
  if (claimed_ || IsClaimed(cycleDay_)) {
    engine::Log::Info("daily reward: day {} of this cycle is claimed already", cycleDay_);
    if (claimRewardBtn) claimRewardBtn->SetActive(false);
    return;
  }
  // The claim is recorded before the coins are added, so a claim made during the payout already
  // meets the check above.
  claimed_ = true;
  engine::Prefs::SetInt(GameConstants::DAILY_REWARD_CLAIMED, cycleDay_);
  engine::Log::Info("Day of celebration:{}", day);
  if (engine::Image* mark = rewardItems[day].claimImg.get()) mark->gameObject().SetActive(true);
  if (claimRewardBtn) claimRewardBtn->SetActive(false);
  CoinBalance::Add(RewardFor(day));
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  // The event counts days from one, so index 0 is sent as 1.
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("DR", "ClaimRewardForDay_",
                                                                       day + 1);
  OnRewardClaimed.Raise();
}

std::optional<int32_t> DailyReward::TryDaysPast(const std::string& date, std::string* problem) {
  std::optional<LocalDateTime> then = LocalDateTime::Parse(date, problem);
  if (!then) return std::nullopt;
  // A past moment gives a positive span: 90000 seconds are 1 day, while one 3600 seconds ahead
  // gives 0.
  const int64_t seconds = LocalDateTime::Now().WallSeconds() - then->WallSeconds();
  // Integer division truncates toward zero, as the whole days of a signed span do.
  return static_cast<int32_t>(seconds / 86400);
}

int32_t DailyReward::DaysPast(std::string date) {
  std::string problem;
  if (std::optional<int32_t> days = TryDaysPast(date, &problem)) return *days;
  engine::Log::Warning("daily reward: the stored moment {}; counting it as 0 days", problem);
  return 0;
}

}  // namespace game
