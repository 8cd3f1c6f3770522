#pragma once
// The daily reward panel of the main menu: a seven-day cycle from a stored moment, 50 coins on
// its first day up to 350 on the seventh, claimed with one button.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Event.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class DailyReward : public engine::Behaviour {
  KC_TYPE(DailyReward)

 public:
  struct RewardItem {
    engine::Ref<engine::Image> coinImg;
    engine::Ref<engine::Image> claimImg;
    int32_t rewardCoins = 0;
  };
  static constexpr int32_t kDays = 7;

  // 50 × (index + 1) for the day indices 0 to 6.
  static int32_t RewardFor(int32_t dayIndex);

  // A day past the end of the table (the seventh full day of a cycle) offers the last day's
  // reward with every earlier day marked; a negative day counts as the first.
  void SetReward(int32_t day);
  void ClaimReward();
  // Whole days from the stored moment until now, truncated toward zero (a moment in the future
  // gives 0 or less). A text that is not a stored moment gives 0, with a warning.
  int32_t DaysPast(std::string date);
  // The same, null (with what is wrong in `problem`) for a text that is not a stored moment.
  static std::optional<int32_t> TryDaysPast(const std::string& date, std::string* problem);

  engine::Ref<engine::Text> coinTxt;
  std::array<RewardItem, kDays> rewardItems;
  engine::Ref<engine::GameObject> claimRewardBtn;
  // One per day: the ring and "Today" tag on the day the claim button pays, so that a player
  // sees which of the seven it is before pressing.
  std::array<engine::Ref<engine::GameObject>, kDays> todayMarks;

  int32_t Day() const { return day; }
  // Whether the day of the cycle has been claimed already (it is not offered again).
  static bool IsClaimed(int32_t cycleDay);
  // Forgets the claims of the cycle that ended.
  static void NewCycle();
  // Raised after a claim has paid, so that the screen shows the new balance too.
  engine::Event<> OnRewardClaimed;
  static void Describe(engine::TypeBuilder<DailyReward>& t);

 private:
  int32_t day = 0;
  // The day of the cycle as the menu gave it, before the table's clamp: day 7 pays day 6's
  // amount but is a day of its own.
  int32_t cycleDay_ = 0;
  bool claimed_ = false;
};

}  // namespace game
