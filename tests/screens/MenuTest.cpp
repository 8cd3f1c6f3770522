/*
 * Exercises MenuController on a small hand-built menu. The fixture wires up its panels, texts,
 * arrow rows, loader and ad dialog; the tests then call its methods, raise the facade's reward
 * event or press back, and read the effect from panels, coins, logged events, opened links and the
 * active scene. Preferences that the start-up should see are written before the first frame is
 * stepped, as the balance is put on screen in that frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/MenuController.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

using ::testing::ElementsAre;

class MenuTest : public testing::ScreensTest {
 protected:
  MenuTest() {
    // The cycle is under way, so no daily reward panel comes up in these tests.
    engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
    engine::GameObject* o = Make("Menu");
    menu = o->AddComponent<MenuController>();
    menu->coinTxt = MakeText("Coins", o);
    // Plain marker strings, which Lit() compares; no texture of these names is needed.
    menu->leftDullArrow = "left-dull";
    menu->leftBrightArrow = "left-bright";
    menu->rightDullArrow = "right-dull";
    menu->rightBrightArrow = "right-bright";
    menu->dailyRewardPanel = Hidden("DailyReward", o);
    menu->earnCoinPanel = Hidden("EarnCoins", o);
    menu->quitPanel = Hidden("Quit", o);
    menu->levelLoader = MakeLoader();
    menu->loadAds = MakeAdWait();
    // The order in which the three arrows are made is their child index, by which Lit() finds
    // them.
    for (auto* row : {&menu->leftBlinker, &menu->rightBlinker}) {
      engine::GameObject* r = Make("Blinker", o);
      for (int i = 0; i < 3; ++i) Make("Arrow", r)->AddComponent<engine::Image>();
      *row = &r->transform();
    }
  }
  // Which of the three arrow pairs are lit, as "L" or "-" per pair; the two rows must agree.
  std::string Lit() {
    std::string out;
    for (int i = 0; i < 3; ++i) {
      auto sprite = [&](engine::Transform* row) {
        return row->GetChild(i)->gameObject().GetComponent<engine::Image>()->sprite();
      };
      const std::string left = sprite(menu->leftBlinker.get());
      const std::string right = sprite(menu->rightBlinker.get());
      // Rows out of step fail here, even when the returned string is what the caller expects.
      EXPECT_EQ(left == "left-bright", right == "right-bright");
      out += left == "left-bright" ? 'L' : '-';
    }
    return out;
  }

  MenuController* menu = nullptr;
};

TEST_F(MenuTest, StartShowsTheBalanceRestartsTheClockAndLogs) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 730);
  // A stopped clock, as a paused level would leave it, shows that the menu itself sets the speed
  // back to 1.
  engine_->SetTimeScale(0);
  Frames(1);
  EXPECT_EQ(engine_->timeScale(), 1);
  EXPECT_EQ(menu->coinTxt->text(), "730");
  EXPECT_THAT(Events(), ElementsAre("MMStart"));
}

TEST_F(MenuTest, ArrowPairsLightOneSecondEachInAFourSecondCycle) {
  Frames(1);
  std::vector<std::string> seen;
  for (int i = 0; i < 9; ++i) {
    // Samples fall in the middle of each second (0.5, 1.5 and so on to 8.5), so a frame of
    // rounding cannot change the result. The dark second comes back at 4.5 and 8.5.
    Seconds(0.5);
    seen.push_back(Lit());
    Seconds(0.5);
  }
  EXPECT_THAT(seen, ElementsAre("---", "L--", "-L-", "--L", "---", "L--", "-L-", "--L", "---"));
}

TEST_F(MenuTest, RewardedAdPaysFiftyAndLogsTheSuccess) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 120);
  Frames(1);
  menu->earnCoinPanel->SetActive(true);
  menu->AddRewardedCoin();
  EXPECT_FALSE(menu->earnCoinPanel->activeSelf());
  EXPECT_TRUE(menu->loadAds->gameObject().activeSelf());
  EXPECT_EQ(Events().back(), "MMAddCoinsWithRewardedAd_Click");

  // No frame is stepped after the raise, so the payment and the new text must come from the
  // handler itself: 120 + 50 = 170. The log line runs the old balance and the reward together,
  // hence "12050".
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(Coins(), 170);
  EXPECT_EQ(menu->coinTxt->text(), "170");
  EXPECT_EQ(Events().back(), "MMAddCoinsWithRewardedAd_Success");
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Rewarded Coins12050"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Reward granted"));
}

TEST_F(MenuTest, NoRewardReachesAMenuThatIsGone) {
  Frames(1);
  menu->gameObject().SetActive(false);
  // The store starts without coins, so a handler still attached would show up as a balance of 50.
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(Coins(), 0);
}

TEST_F(MenuTest, EverySceneButtonLogsPlayButtonAndGoesThroughTheLoader) {
  Frames(1);
  for (const std::string* scene :
       {&GameConstants::VEHICLE_SELECTION_SCENE, &GameConstants::ITEM_PURCHASE_SCENE}) {
    menu->LoadScene(*scene);
    EXPECT_EQ(Events().back(), "MMPlayButton");
    EXPECT_TRUE(menu->levelLoader->gameObject().activeSelf());
    EXPECT_EQ(menu->levelLoader->SceneToLoad(), *scene);
    EXPECT_FALSE(menu->levelLoader->levelObjectivePanel->activeSelf());
  }
  // Both loads were requested without a frame between them, so the scene that opens is the one
  // requested last.
  Frames(10);
  EXPECT_EQ(engine_->activeScene()->name(), GameConstants::ITEM_PURCHASE_SCENE);
}

TEST_F(MenuTest, LinksAreLoggedAndOpened) {
  Frames(1);
  const size_t before = engine::Application::openedURLs().size();
  menu->LoadUrl("https://example.com/kitchen courier");
  // The space becomes an underscore in the event name only; the address opened keeps it.
  EXPECT_EQ(Events().back(), "MMOpenUrl_https://example.com/kitchen_courier");
  ASSERT_EQ(engine::Application::openedURLs().size(), before + 1);
  EXPECT_EQ(engine::Application::openedURLs().back(), "https://example.com/kitchen courier");
}

TEST_F(MenuTest, BackClosesTheOpenPanelThenAsksBeforeQuitting) {
  Frames(1);
  menu->earnCoinPanel->SetActive(true);
  menu->dailyRewardPanel->SetActive(true);
  // One press closes one panel, the coin panel first; the quit question waits until neither is
  // open.
  PressBack();
  EXPECT_FALSE(menu->earnCoinPanel->activeSelf());
  EXPECT_TRUE(menu->dailyRewardPanel->activeSelf());
  PressBack();
  EXPECT_FALSE(menu->dailyRewardPanel->activeSelf());
  EXPECT_FALSE(menu->quitPanel->activeSelf());

  PressBack();
  EXPECT_TRUE(menu->quitPanel->activeSelf());
  PressBack();  // back on the question is "no"
  EXPECT_FALSE(menu->quitPanel->activeSelf());
  EXPECT_FALSE(engine::Application::quitRequested());

  PressBack();
  menu->ConfirmQuit();
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(MenuTest, BackDuringTheAdCountdownClosesTheDialog) {
  Frames(1);
  menu->AddRewardedCoin();
  Frames(1);
  PressBack();
  EXPECT_FALSE(menu->loadAds->gameObject().activeSelf());
  // The dialog uses up the press: the menu must not answer the same key with its quit question.
  EXPECT_FALSE(menu->quitPanel->activeSelf());
}

}  // namespace
}  // namespace game
