// The level timer: its label, the failure when it runs out, the bonus question, and the pause.

#include "platform/ads/HouseAdNetwork.h"
#include "platform/ads/RewardedAd.h"
#include "tests/play/PlayFixture.h"

namespace game::testing {
namespace {

class TimerTest : public PlayTest {};

TEST_F(TimerTest, LabelCountsDownInWholeSecondsAndFailsOneFrameAfterZero) {
  BuildAndShowOrder({{.levelTime = 90}});
  AcceptOrder();
  struct Case {
    int frames;  // quarter-second frames since the order was accepted
    const char* label;
  };
  int ran = 0;
  for (Case c : {Case{1, "01:29"}, Case{4, "01:29"}, Case{5, "01:28"}, Case{120, "01:00"},
                 Case{121, "00:59"}, Case{359, "00:00"}, Case{360, "00:00"}}) {
    Frames(c.frames - ran, kQuarter);
    ran = c.frames;
    EXPECT_EQ(Text(ui->timerTxt), c.label) << "after " << c.frames << " frames";
    EXPECT_FALSE(levels->levelFailed) << "after " << c.frames << " frames";
  }
  EXPECT_FALSE(ui->levelFailedPanel->activeSelf());
  Frames(1, kQuarter);
  EXPECT_TRUE(levels->levelFailed);
  EXPECT_TRUE(ui->levelFailedPanel->activeSelf());
  EXPECT_EQ(Text(ui->timerTxt), "00:00");
  EXPECT_EQ(CountEvent("GPLevelFailed_Level_0"), 1);
  // Stopped: it never reports the failure again nor shows a negative time.
  RunFor(5);
  EXPECT_EQ(CountEvent("GPLevelFailed_Level_0"), 1);
  EXPECT_EQ(Text(ui->timerTxt), "00:00");
}

TEST_F(TimerTest, BonusNeedsMoreThanAFifthOfTheTimeLeftAndNoRevive) {
  struct Case {
    const char* what;
    double elapsed;
    bool revive;
    bool bonus;
  };
  for (Case c :
       {Case{"40 of 60 left", 20, false, true}, Case{"exactly 12 of 60 left", 48, false, false},
        Case{"12.25 left", 47.75, false, true}, Case{"revived, 59 left", 1, true, false}}) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    BuildAndShowOrder({{.levelTime = 60}});
    if (c.revive)
      timer->SetLevelTime(60, true);
    else
      AcceptOrder();
    RunFor(c.elapsed);
    EXPECT_EQ(timer->IsCompletedEarlier(), c.bonus);
    // The question stops the countdown: the label stands still from now on.
    std::string label = Text(ui->timerTxt);
    RunFor(3);
    EXPECT_EQ(Text(ui->timerTxt), label);
    EXPECT_FALSE(timer->isRunning());
  }
}

TEST_F(TimerTest, PauseHoldsTheTimeAndResumeGoesOnFromIt) {
  BuildAndShowOrder({{.levelTime = 60}});
  AcceptOrder();
  RunFor(10);
  std::string label = Text(ui->timerTxt);
  float left = timer->TimeLeft();
  manager->PauseGame();
  Frames(200, kQuarter);
  EXPECT_EQ(Text(ui->timerTxt), label);
  EXPECT_EQ(timer->TimeLeft(), left);
  manager->ResumeGame();
  RunFor(1);
  EXPECT_FLOAT_EQ(timer->TimeLeft(), left - 1);
}

TEST_F(TimerTest, ReviveCountsFromFiftyNineSeconds) {
  BuildAndShowOrder({{.levelTime = 2}});
  AcceptOrder();
  RunFor(3);
  ASSERT_TRUE(levels->levelFailed);
  timer->SetLevelTime(60, true);
  EXPECT_FALSE(levels->levelFailed);
  Frames(1, kQuarter);
  EXPECT_EQ(Text(ui->timerTxt), "00:59");
}

// A revive used to set the game speed back to 1 while its rewarded ad was still on screen, so
// the new minute ran behind the ad. Whenever the ad closes (at its end, later by itself, when
// the player closes it, or before its end unpaid), no game time passes while it shows.
TEST_F(TimerTest, NoGameTimePassesBehindAFullScreenAd) {
  struct Case {
    const char* closeAfter;
    double playerClosesAt;  // seconds into the ad; 0: the ad closes itself
    bool revived;
  };
  const Case cases[] = {{"end", 0, true}, {"5", 0, true}, {"never", 7, true}, {"1", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeAfter);
    engine_.reset();
    TaskHandler::tasks.clear();
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    ads::HouseAdNetwork& network = engine_->System<ads::HouseAdNetwork>();
    for (auto [key, value] : {std::pair{"latency", "0.1"},
                              {"fill", "1"},
                              {"watchSeconds", "2"},
                              {"closeAfter", c.closeAfter},
                              {"expireSeconds", "never"}})
      ASSERT_EQ(network.ApplySetting(key, value), "") << key;
    BuildAndShowOrder({{.levelTime = 2}});
    AcceptOrder();
    RunFor(3);
    ASSERT_TRUE(levels->levelFailed);

    std::shared_ptr<ads::RewardedAd> ad;
    ads::RewardedAd::Load(
        "kc-app-pub-1111111111111111/0000000003", {},
        [&](std::shared_ptr<ads::RewardedAd> a, const ads::LoadAdError*) { ad = a; });
    for (int i = 0; i < 60 && !ad; ++i) Frames(1);
    ASSERT_TRUE(ad);
    manager->ContinueGame();
    // The facade's reward event, as the mediation raises it when the ad pays.
    ad->Show([](const ads::Reward&) {
      GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
    });
    const double gameTime = engine_->time();
    double shownFor = 0;
    for (; network.IsShowing() && shownFor < 20; shownFor += kFrame) {
      if (c.playerClosesAt > 0 && shownFor >= c.playerClosesAt) {
        network.CloseShowingAd();
        Frames(1);
        break;
      }
      const float left = timer->TimeLeft();
      Frames(1);
      ASSERT_EQ(engine_->time(), gameTime) << shownFor << " s into the ad";
      ASSERT_GE(timer->TimeLeft(), left) << shownFor << " s into the ad: the countdown ran";
    }
    EXPECT_FALSE(network.IsShowing());
    EXPECT_EQ(levels->levelFailed, !c.revived);
    if (c.revived) {
      EXPECT_GT(timer->TimeLeft(), 60 - 2 * kFrame) << "the revive's minute is whole";
      EXPECT_EQ(engine_->timeScale(), 1);
    }
  }
}

// A failure from the controls stops the countdown, so the timer does not report it a second time.
TEST_F(TimerTest, LevelFailedFromTheControlsIsReportedOnce) {
  BuildAndShowOrder({{.levelTime = 4}});
  AcceptOrder();
  RunFor(1);
  levels->LevelFailed();
  RunFor(6);
  EXPECT_EQ(CountEvent("GPLevelFailed_Level_0"), 1);
  EXPECT_TRUE(levels->levelFailed);
}

}  // namespace
}  // namespace game::testing
