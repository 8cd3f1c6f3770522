/*
 * Drives the level selection screen against a small hierarchy built by hand: a scroll list of
 * twenty buttons, a coin text, a hidden coin dialog, a loader and an ad wait. A test that needs
 * stored progress writes the preferences before the screen's first frame, since the locks, the
 * badges and the scroll position are settled there. It then taps buttons, raises the ad reward or
 * presses back, and reads the outcome from the preferences, the lock objects, the loader and the
 * last analytics event. The badge test makes its own objects instead of calling Build.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/screens/LevelBadge.h"
#include "game/screens/LevelButtonController.h"
#include "game/screens/LevelController.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class LevelSelectionTest : public testing::ScreensTest {
 protected:
  // Level indexes run from 0 to 19, so 19 is the last level and 20 the first value outside the
  // list.
  static constexpr int kLevels = 20;

  // Binds every reference before running one frame, so the screen starts with its whole list in
  // place. Tests may therefore check captions, locks and the start event straight after it, but
  // must store their preferences beforehand.
  void Build() {
    engine::GameObject* o = Make("LevelSelection");
    screen = o->AddComponent<LevelController>();
    screen->coinTxt = MakeText("Coins", o);
    screen->earnCoinPanel = Hidden("EarnCoins", o);
    screen->loader = MakeLoader();
    screen->loadAds = MakeAdWait();
    engine::GameObject* scroll = Make("Scroll", o);
    scroll->AddComponent<engine::RectTransform>();
    engine::ScrollRect* rect = scroll->AddComponent<engine::ScrollRect>();
    engine::GameObject* content = Make("Content", scroll);
    auto* contentRect = content->AddComponent<engine::RectTransform>();
    rect->SetContent(contentRect);
    // The content is not held at its edges, so even the first and the last button can be brought
    // exactly to the view's origin.
    rect->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
    for (int i = 0; i < kLevels; ++i) {
      engine::GameObject* b = Make("Level", content);
      auto* r = b->AddComponent<engine::RectTransform>();
      // Buttons stand 200 apart: button 3 lies at x = 600, so the content has to move 600 to the
      // left to show it at the origin.
      r->SetAnchoredPosition({200.f * static_cast<float>(i), 0});
      LevelButtonController* button = b->AddComponent<LevelButtonController>();
      button->levelText = MakeText("Caption", b);
      button->SetLockObject(Hidden("Lock", b));
      buttons.push_back(button);
    }
    screen->contentContainer = &content->transform();
    screen->scrollView = &scroll->transform();
    Frames(1);
  }
  // Looks the lock up by the child name given in Build and reads its own active flag, so the state
  // of its parents plays no part.
  bool Locked(int i) {
    return buttons[i]->gameObject().transform().Find("Lock")->gameObject().activeSelf();
  }

  LevelController* screen = nullptr;
  // The position in this vector is the level index. The pointers belong to the loaded scene, so a
  // test that builds twice has to clear it in between.
  std::vector<LevelButtonController*> buttons;
};

// The stored value is the index of the highest open level, not a count: 2 leaves levels 0, 1 and 2
// open and locks 3 to 19. Captions count from one, so index 0 reads "Level 1".
TEST_F(LevelSelectionTest, ButtonsAreCaptionedAndLockedAboveTheHighestOpenLevel) {
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, 2);
  Build();
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->levelText->text(), "Level " + std::to_string(i + 1));
    EXPECT_EQ(buttons[i]->levelIndex, i);
    EXPECT_EQ(buttons[i]->levelController.get(), screen);
    EXPECT_EQ(Locked(i), i > 2);
  }
  EXPECT_EQ(Events().back(), "LSStart");
}

// With -5 taken as 0, level 0 is open and level 1 is the next one, which is why tapping it asks
// for an unlocking ad.
TEST_F(LevelSelectionTest, AStoredHighestLevelBelowZeroCountsAsZero) {
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, -5);
  Build();
  EXPECT_FALSE(Locked(0));
  EXPECT_TRUE(Locked(1));
  buttons[1]->ButtonClick();
  EXPECT_EQ(screen->RewardedAdFor(), "UNLOCK_LEVEL");
  EXPECT_EQ(screen->LevelToUnlock(), 1);
}

TEST_F(LevelSelectionTest, TheOrderListHoldsTwentyRecordsAsThePlaySceneHasThem) {
  Build();
  const auto& orders = screen->Orders();
  ASSERT_EQ(orders.size(), 20u);
  // Texts are compared letter for letter, unusual spelling included. Row 19 covers an order of two
  // dishes, joined by "and" into one objective with a single amount.
  const struct {
    size_t i;
    const char* line;
    int32_t amount;
  } rows[] = {{0, "Deliver 1 Trifle", 140},
              {2, "Deliver 2 Vevedod Edivu Durore", 280},
              {3, "Deliver 1 Bacon Cheese Burger", 280},
              {4, "Deliver 1 Bacon Cheese Burger", 280},
              {13, "Deliver 1 Steak & potato", 500},
              {15, "Deliver 1 Steak & potato", 500},
              {19, "Deliver 1 Fish and Chips and 1 Beef Steak", 1000}};
  for (auto& row : rows) {
    EXPECT_EQ(orders[row.i].Objective(), row.line);
    EXPECT_EQ(orders[row.i].ObjectiveAmount(), row.amount);
  }
}

// The preference and the event carry the zero-based index 2, while the loader's panel shows the
// player "3". The objective and the amount come from the order record at that same index.
TEST_F(LevelSelectionTest, AnOpenLevelIsStoredAndLoadedWithItsOrderPanel) {
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, 5);
  Build();
  buttons[2]->ButtonClick();
  EXPECT_EQ(Events().back(), "LSLevelSelectedToPlay_2");
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::SELECTED_LEVEL, -1), 2);
  LevelLoader& loader = *screen->loader;
  EXPECT_TRUE(loader.gameObject().activeSelf());
  EXPECT_EQ(loader.SceneToLoad(), GameConstants::GAME_SCENE);
  EXPECT_TRUE(loader.levelObjectivePanel->activeSelf());
  EXPECT_EQ(loader.levelTxt->text(), "3");
  EXPECT_EQ(loader.levelObjectiveTxt->text(), "Deliver 2 Vevedod Edivu Durore");
  EXPECT_EQ(loader.levelAmountTxt->text(), "280");
  // Long enough to outlast the loading screen, so the scene change itself is checked and not just
  // the request for it.
  Seconds(3.5);
  EXPECT_EQ(engine_->activeScene()->name(), GameConstants::GAME_SCENE);
}

// Nothing is stored here, so level 0 is the highest open one and only level 1 can be offered for
// an ad.
TEST_F(LevelSelectionTest, OnlyTheNextLockedLevelOffersAnAdAndOnlyItIsUnlocked) {
  Build();
  buttons[2]->ButtonClick();  // two past the open one: nothing
  EXPECT_FALSE(screen->loadAds->gameObject().activeSelf());
  EXPECT_EQ(screen->RewardedAdFor(), "");
  EXPECT_EQ(Events().back(), "LSStart");

  buttons[1]->ButtonClick();
  EXPECT_TRUE(screen->loadAds->gameObject().activeSelf());
  EXPECT_EQ(Events().back(), "LSUnlockLevelWithRewardedAd_Level_1");
  // A far tap while the ad is pending must not change what the reward opens.
  buttons[7]->ButtonClick();
  EXPECT_EQ(screen->LevelToUnlock(), 1);

  // The reward raises the stored level from 0 to 1 and refreshes the locks at once, without the
  // scene being loaded again.
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0), 1);
  EXPECT_FALSE(Locked(1));
  EXPECT_TRUE(Locked(2));
  EXPECT_EQ(Events().back(), "LSUnlockLevel_Success_1");
  // Not started: the player taps it again to play.
  EXPECT_NE(screen->loader->SceneToLoad(), GameConstants::GAME_SCENE);
  EXPECT_FALSE(engine::Prefs::HasKey(GameConstants::SELECTED_LEVEL));
}

// One reward event serves both coins and level unlocking, so what it grants depends on the purpose
// recorded by the last request. Coins arrive with the reward, not with the tap: 10 + 50 = 60.
TEST_F(LevelSelectionTest, CoinRewardAddsFiftyAndAnUnknownPurposeDoesNothing) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 10);
  Build();
  Facade().OnRewardAdReward.Raise();  // no request yet: rewardedAdFor is ""
  EXPECT_EQ(Coins(), 10);
  screen->earnCoinPanel->SetActive(true);
  screen->AddRewardedCoin();
  EXPECT_FALSE(screen->earnCoinPanel->activeSelf());
  EXPECT_EQ(Events().back(), "LSAddCoinsWithRewardedAd_Click");
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(Coins(), 60);
  EXPECT_EQ(screen->coinTxt->text(), "60");
  EXPECT_EQ(Events().back(), "LSAddCoinsWithRewardedAd_Success");
}

// A won level's badge is a tick; the last level, won, opens nothing, so the game's completion
// marks it.
TEST_F(LevelSelectionTest, BadgesTickTheWonLevelsAndTheLastOnceTheGameIsCompleted) {
  // An unlock value of 3 ticks levels 0, 1 and 2. A value of 19 ticks 0 to 18 only, and the last
  // badge also needs the completion value to be exactly 1, so 7 leaves it unticked.
  const struct {
    const char* name;
    int unlock;
    std::optional<int> completed;
    bool lastTicked;  // besides every level below `unlock`
  } rows[] = {
      {"fresh", 0, std::nullopt, false},
      {"three won", 3, std::nullopt, false},
      {"the last open, not yet won", 19, std::nullopt, false},
      {"the last won", 19, 1, true},
      {"an unknown completion value", 19, 7, false},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine_->LoadScene(GameConstants::LEVEL_SELECTION_SCENE);
    engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, row.unlock);
    // No completion value means the key is absent, so it is deleted rather than written as zero.
    if (row.completed)
      engine::Prefs::SetInt(GameConstants::GAME_COMPLETED, *row.completed);
    else
      engine::Prefs::DeleteKey(GameConstants::GAME_COMPLETED);
    std::vector<LevelBadge*> badges;
    for (int i = 0; i < kLevels; ++i) {
      engine::GameObject* o = Make("Badge" + std::to_string(i));
      auto* badge = o->AddComponent<LevelBadge>();
      badge->levelIndex = i;
      badge->play = Make("Play", o);
      badge->tick = Hidden("Tick", o);
      badges.push_back(badge);
    }
    Frames(1);
    for (int i = 0; i < kLevels; ++i) {
      const bool ticked = i < row.unlock || (i == kLevels - 1 && row.lastTicked);
      EXPECT_EQ(badges[i]->tick->activeSelf(), ticked) << i;
      EXPECT_EQ(badges[i]->play->activeSelf(), !ticked) << i;
    }
  }
}

TEST_F(LevelSelectionTest, TheListScrollsToTheStoredLevelOrTheFirstWhenOutside) {
  // The button scrolled to sits at the scroll view's own x origin.
  const struct {
    int stored;
    int shown;
  } rows[] = {{0, 0}, {3, 3}, {19, 19}, {20, 0}, {-1, 0}};
  for (auto& row : rows) {
    SCOPED_TRACE(row.stored);
    engine_->LoadScene(GameConstants::LEVEL_SELECTION_SCENE);
    // Loading the scene again leaves these pointers stale, and without clearing them index 0 would
    // still name a button of the previous row.
    buttons.clear();
    engine::Prefs::SetInt(GameConstants::CURRENT_LEVEL, row.stored);
    Build();
    // Measured in the scroll view's own space, so where the view itself stands does not matter.
    const engine::Vector3 at = screen->scrollView->InverseTransformPoint(
        buttons[row.shown]->gameObject().transform().position());
    EXPECT_NEAR(at.x, 0, 1e-3);
    // Button 0 is at the origin without any scrolling, so only later buttons prove that the
    // content moved left.
    if (row.shown != 0) {
      EXPECT_LT(screen->contentContainer->localPosition().x, -1);
    }
  }
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "food_current_level 20"));
}

TEST_F(LevelSelectionTest, ALevelOutsideTheListIsRefusedWithAnError) {
  // 40 is above every level tried below, so none of them can be turned away for being locked; only
  // the range check is left to refuse them.
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, 40);
  Build();
  for (int level : {-1, 20, 25}) {
    SCOPED_TRACE(level);
    screen->LoadLevel(level);
    EXPECT_FALSE(screen->loader->gameObject().activeSelf());
    EXPECT_FALSE(engine::Prefs::HasKey(GameConstants::SELECTED_LEVEL));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "there is no level " + std::to_string(level)));
  }
  EXPECT_EQ(Events().back(), "LSStart");
}

// Each press undoes one thing: first the ad wait, then the coin panel, and only with both closed
// does it leave the screen. The inactive loader after the second press shows that closing a dialog
// does not also start the scene change.
TEST_F(LevelSelectionTest, BackClosesTheDialogsThenGoesToTheShowroom) {
  Build();
  screen->AddRewardedCoin();
  PressBack();
  EXPECT_FALSE(screen->loadAds->gameObject().activeSelf());
  screen->earnCoinPanel->SetActive(true);
  PressBack();
  EXPECT_FALSE(screen->earnCoinPanel->activeSelf());
  EXPECT_FALSE(screen->loader->gameObject().activeSelf());
  PressBack();
  EXPECT_EQ(screen->loader->SceneToLoad(), GameConstants::VEHICLE_SELECTION_SCENE);
}

}  // namespace
}  // namespace game
