#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/screens/DailyReward.h"
#include "game/screens/LocalDateTime.h"
#include "game/screens/MenuController.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

using testing::kNow;

LocalDateTime Shifted(const LocalDateTime& t, int64_t seconds) {
  return LocalDateTime::FromWallSeconds(t.WallSeconds() + seconds);
}

TEST(LocalDateTimeTest, WrittenInOneFixedFormThatReadsBack) {
  EXPECT_EQ(kNow.Format(), "2026-12-23 14:05:09");
  const std::optional<LocalDateTime> back = LocalDateTime::Parse("2026-12-23 14:05:09");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->WallSeconds(), kNow.WallSeconds());
  // Across a month, a leap day and a year.
  for (const char* text : {"2024-02-29 23:59:59", "2027-01-01 00:00:00", "1999-12-31 12:00:00"})
    EXPECT_EQ(LocalDateTime::FromWallSeconds(LocalDateTime::Parse(text)->WallSeconds()).Format(),
              text);
}

TEST(LocalDateTimeTest, TextsThatAreNotMomentsAreNamed) {
  for (const char* text : {"", "null", "12/23/2026 2:05:09 PM", "23.12.2026 14:05:09",
                           "2026-13-01 00:00:00", "2026-02-29 10:00:00", "2026-12-23 24:00:00",
                           "2026-12-23 14:05:60", "2026-12-23T14:05:09", "2026-12-23 14:05:09 "}) {
    SCOPED_TRACE(text);
    std::string problem;
    EXPECT_FALSE(LocalDateTime::Parse(text, &problem));
    EXPECT_NE(problem.find(text), std::string::npos);
  }
}

class DailyRewardTest : public testing::ScreensTest {
 protected:
  DailyRewardTest() { BuildPanel(); }
  void BuildPanel() {
    engine::GameObject* panel = Make("DailyRewardPanel");
    reward = panel->AddComponent<DailyReward>();
    reward->coinTxt = MakeText("Coins", panel);
    reward->claimRewardBtn = Make("Claim", panel);
    for (int i = 0; i < DailyReward::kDays; ++i) {
      engine::GameObject* item = Make("Day" + std::to_string(i), panel);
      reward->rewardItems[i].coinImg = item->AddComponent<engine::Image>();
      reward->rewardItems[i].claimImg = Make("Claimed", item)->AddComponent<engine::Image>();
      reward->todayMarks[i] = Make("Today" + std::to_string(i), panel);
    }
  }
  std::vector<bool> Marks() const {
    std::vector<bool> out;
    for (auto& item : reward->rewardItems) out.push_back(item.claimImg->gameObject().activeSelf());
    return out;
  }
  // The one day shown as today, -1 for none (and -2 when more than one is).
  int Today() const {
    int today = -1;
    for (int i = 0; i < DailyReward::kDays; ++i)
      if (reward->todayMarks[i]->activeSelf()) today = today == -1 ? i : -2;
    return today;
  }
  std::string StoredDaysAgo(int64_t seconds) { return Shifted(kNow, -seconds).Format(); }

  DailyReward* reward = nullptr;
};

TEST_F(DailyRewardTest, DaysPastTruncatesTowardZero) {
  const struct {
    int64_t secondsAgo;
    int32_t days;
  } rows[] = {{0, 0},          {23 * 3600, 0},     {24 * 3600, 1},
              {47 * 3600, 1},  {7 * 86400, 7},     {-30 * 3600, -1},
              {-23 * 3600, 0}, {8 * 86400 - 1, 7}, {400 * 86400, 400}};
  for (auto& row : rows) {
    SCOPED_TRACE(row.secondsAgo);
    EXPECT_EQ(reward->DaysPast(StoredDaysAgo(row.secondsAgo)), row.days);
  }
}

TEST_F(DailyRewardTest, DaysPastOfAnUnreadableTextIsZeroWithAWarning) {
  EXPECT_EQ(reward->DaysPast("23/12/2026 14:05"), 0);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "23/12/2026 14:05"));
}

TEST_F(DailyRewardTest, SetRewardMarksTheDaysBehindAndClaimPaysTheTable) {
  const struct {
    int32_t day;
    int32_t shownDay;
    int marked;
    int32_t coins;
    const char* event;
  } rows[] = {
      {0, 0, 0, 50, "DRClaimRewardForDay_1"},
      {3, 3, 3, 200, "DRClaimRewardForDay_4"},
      {6, 6, 6, 350, "DRClaimRewardForDay_7"},
      // The seventh full day: the last day's reward, every earlier day marked.
      {7, 6, 6, 350, "DRClaimRewardForDay_7"},
      {-2, 0, 0, 50, "DRClaimRewardForDay_1"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.day);
    engine::Prefs::SetInt(GameConstants::COINS_EARNED, 1000);
    DailyReward::NewCycle();
    reward->claimRewardBtn->SetActive(false);
    reward->SetReward(row.day);
    EXPECT_EQ(reward->Day(), row.shownDay);
    EXPECT_TRUE(reward->claimRewardBtn->activeSelf());
    std::vector<bool> marks = Marks();
    for (int i = 0; i < DailyReward::kDays; ++i) EXPECT_EQ(marks[i], i < row.marked) << i;

    reward->ClaimReward();
    EXPECT_EQ(Coins(), 1000 + row.coins);
    EXPECT_EQ(reward->coinTxt->text(), std::to_string(1000 + row.coins));
    EXPECT_FALSE(reward->claimRewardBtn->activeSelf());
    EXPECT_TRUE(Marks()[row.shownDay]);
    EXPECT_EQ(Events().back(), row.event);
  }
}

// The main menu's start over the stored cycle moment.
class MenuDailyRewardTest : public DailyRewardTest {
 protected:
  MenuController* StartMenu() {
    engine::GameObject* menu = Make("Menu");
    MenuController* m = menu->AddComponent<MenuController>();
    m->dailyRewardPanel = &reward->gameObject();
    m->coinTxt = MakeText("MenuCoins", menu);
    reward->gameObject().SetActive(false);
    Frames(1);
    Seconds(0.3);
    return m;
  }
};

TEST_F(MenuDailyRewardTest, CycleOverStoredMoments) {
  const std::string now = kNow.Format();
  const struct Row {
    const char* name;
    std::optional<std::string> stored;
    bool panel;
    int32_t day;
    std::string storedAfter;
  } rows[] = {
      {"first start", std::nullopt, true, 0, now},
      {"same day", StoredDaysAgo(3 * 3600), false, 0, StoredDaysAgo(3 * 3600)},
      {"one full day", StoredDaysAgo(86400 + 60), true, 1, StoredDaysAgo(86400 + 60)},
      {"seven full days", StoredDaysAgo(7 * 86400), true, 6, StoredDaysAgo(7 * 86400)},
      {"eight days", StoredDaysAgo(8 * 86400), true, 0, now},
      {"a month", StoredDaysAgo(31 * 86400), true, 0, now},
      {"in the future", StoredDaysAgo(-30 * 3600), false, 0, StoredDaysAgo(-30 * 3600)},
      {"unreadable", std::string("12/23/2026 2:05:09 PM"), true, 0, now},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    BuildPanel();
    if (row.stored) engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, *row.stored);
    StartMenu();
    EXPECT_EQ(reward->gameObject().activeSelf(), row.panel);
    if (row.panel) {
      EXPECT_EQ(reward->Day(), row.day);
    }
    EXPECT_EQ(HasEvent("MMShowDailyRewardDialog"), row.panel);
    EXPECT_EQ(engine::Prefs::GetString(GameConstants::LAST_DATE_TIME, "null"), row.storedAfter);
  }
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "starting a new cycle"));
}

// The panel marks the day its claim pays and ticks the days behind it, read from the stored cycle.
TEST_F(MenuDailyRewardTest, TodayIsMarkedAndTheDaysBehindTicked) {
  const struct Row {
    const char* name;
    std::optional<std::string> stored;
    int today;
    int32_t coins;
    bool warned;
  } rows[] = {
      // The first visit begins the cycle on its first day.
      {"day 1", std::nullopt, 0, 50, false},
      {"day 2", StoredDaysAgo(86400 + 60), 1, 100, false},
      {"a middle day", StoredDaysAgo(3 * 86400 + 60), 3, 200, false},
      {"the last day", StoredDaysAgo(6 * 86400 + 60), 6, 350, false},
      // Past the table's end: the last day is still the one paid, and marked.
      {"the seventh full day", StoredDaysAgo(7 * 86400 + 60), 6, 350, false},
      // A stored moment that does not read back starts a new cycle, and says so.
      {"broken", std::string("sometime last week"), 0, 50, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    log.Clear();
    BuildPanel();
    if (row.stored) engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, *row.stored);
    // Every mark shown before the menu opens the panel, so that only SetReward can hide them.
    for (int i = 0; i < DailyReward::kDays; ++i) reward->todayMarks[i]->SetActive(true);
    StartMenu();
    ASSERT_TRUE(reward->gameObject().activeSelf());
    EXPECT_EQ(Today(), row.today);
    std::vector<bool> ticks = Marks();
    for (int i = 0; i < DailyReward::kDays; ++i) EXPECT_EQ(ticks[i], i < row.today) << i;
    EXPECT_EQ(log.Has(engine::LogLevel::Warning, "sometime last week"), row.warned);

    // Claimed: today keeps its mark and gains its tick; the days after stay open.
    reward->ClaimReward();
    EXPECT_EQ(Coins(), row.coins);
    EXPECT_EQ(Today(), row.today);
    ticks = Marks();
    for (int i = 0; i < DailyReward::kDays; ++i) EXPECT_EQ(ticks[i], i <= row.today) << i;
  }
}

TEST_F(MenuDailyRewardTest, ThePanelWaitsAQuarterSecondAndComesBackTheSameDay) {
  engine::GameObject* menu = Make("Menu");
  menu->AddComponent<MenuController>()->dailyRewardPanel = &reward->gameObject();
  reward->gameObject().SetActive(false);
  Frames(1);
  Seconds(0.2);
  EXPECT_FALSE(reward->gameObject().activeSelf());
  Seconds(0.1);
  ASSERT_TRUE(reward->gameObject().activeSelf());
  reward->ClaimReward();
  EXPECT_EQ(Coins(), 50);

  // Two days later the cycle goes on from the same moment and offers day 2 until it is claimed;
  // a claimed day used to be offered (and paid) again on every visit.
  now_ = Shifted(kNow, 2 * 86400 + 5);
  const struct Visit {
    bool offered;
    bool claim;
  } visits[] = {{true, false}, {true, true}, {false, false}};
  for (const Visit& visit : visits) {
    engine_->LoadScene(GameConstants::MENU_SCENE);
    BuildPanel();
    engine::GameObject* again = Make("Menu");
    again->AddComponent<MenuController>()->dailyRewardPanel = &reward->gameObject();
    reward->gameObject().SetActive(false);
    Frames(1);
    Seconds(0.3);
    ASSERT_EQ(reward->gameObject().activeSelf(), visit.offered);
    if (!visit.offered) continue;
    EXPECT_EQ(reward->Day(), 2);
    EXPECT_TRUE(reward->claimRewardBtn->activeSelf());
    if (visit.claim) reward->ClaimReward();
  }
  EXPECT_EQ(Coins(), 50 + 150);
  EXPECT_EQ(engine::Prefs::GetString(GameConstants::LAST_DATE_TIME, ""), kNow.Format());
}

// The claim pays once per day of the cycle, and the menu's own balance shows what it paid.
TEST_F(MenuDailyRewardTest, EachDayPaysOnceAndTheMenuShowsTheNewBalance) {
  // A store from before claims were remembered, three days into its cycle.
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, StoredDaysAgo(3 * 86400 + 60));
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 500);
  MenuController* menu = StartMenu();
  ASSERT_TRUE(reward->gameObject().activeSelf()) << "an old store is offered its day";
  EXPECT_EQ(menu->coinTxt->text(), "500");
  reward->ClaimReward();
  EXPECT_EQ(Coins(), 700);
  EXPECT_EQ(menu->coinTxt->text(), "700") << "the menu's balance is behind the panel's";
  reward->ClaimReward();
  EXPECT_EQ(Coins(), 700) << "a second claim of the same day pays nothing";
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::DAILY_REWARD_CLAIMED, -1), 3);

  // The next day is offered; the cycle's end starts over with nothing claimed.
  for (auto [days, offered, day] : {std::tuple{3, false, 0}, {4, true, 4}, {9, true, 0}}) {
    SCOPED_TRACE(days);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    BuildPanel();
    engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, StoredDaysAgo(days * 86400 + 60));
    StartMenu();
    EXPECT_EQ(reward->gameObject().activeSelf(), offered);
    if (offered) {
      EXPECT_EQ(reward->Day(), day);
    }
  }
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::DAILY_REWARD_CLAIMED, 0), -1);
}

}  // namespace
}  // namespace game
