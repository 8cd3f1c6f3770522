/*
 * Plays two timed dialogs frame by frame: RateGame, which lights its stars one after another and
 * may open the store page, and PopUpPanel, which hides one set of objects and shows another after
 * a pause. The tests step to moments on either side of each expected change and read sprites,
 * scales, active flags and the count of interstitial loads. Star positions count from 0, so
 * choosing 2 lights three stars.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/PopUpPanel.h"
#include "game/screens/RateGame.h"
#include "platform/ads/HouseAdNetwork.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

using ::testing::ElementsAre;

class RateGameTest : public testing::ScreensTest {
 protected:
  RateGameTest() {
    dialog = Make("RateDialog");
    // RateGame gets no field for the dialog; the rating object is only placed under it, and
    // RateBtn() is expected to close it.
    engine::GameObject* o = Make("Rating", dialog);
    rate = o->AddComponent<RateGame>();
    rate->activeStarSprite = "star-on";
    rate->deactiveStarSprite = "star-off";
    rate->storeUrl = "https://store.example.com/kitchen-courier";
    for (int i = 0; i < 5; ++i) {
      engine::GameObject* s = Make("Star", o);
      s->AddComponent<engine::Image>()->SetSprite("star-off");
      rate->stars.push_back(s);
    }
    Frames(1);
  }
  // "*" for a lit star, "." for an unlit one.
  std::string Lit() {
    std::string out;
    for (auto& s : rate->stars)
      out += s->GetComponent<engine::Image>()->sprite() == "star-on" ? '*' : '.';
    return out;
  }

  engine::GameObject* dialog = nullptr;
  RateGame* rate = nullptr;
};

TEST_F(RateGameTest, StarsLightOneAfterAnotherWithAShortPop) {
  rate->SelectStar(2);
  EXPECT_EQ(rate->SelectedStar(), 2);
  std::vector<std::string> seen = {Lit()};
  // The first star lights within the call. After 3 frames it is enlarged, after 7 (about 0.12 s)
  // back at its size, and the next two follow by frames 16 and 25; the last sample shows that a
  // fourth never lights.
  Seconds(0.05);
  const float popped = rate->stars[0]->transform().localScale().x;
  EXPECT_GT(popped, 1.05f);
  EXPECT_LT(popped, 1.3f);
  Seconds(0.07);
  EXPECT_FLOAT_EQ(rate->stars[0]->transform().localScale().x, 1);
  for (int i = 0; i < 3; ++i) {
    Seconds(0.15);
    seen.push_back(Lit());
  }
  EXPECT_THAT(seen, ElementsAre("*....", "**...", "***..", "***.."));
}

TEST_F(RateGameTest, ANewTapUnlightsEverythingFirst) {
  rate->SelectStar(4);
  // Half a second is too short for all five, so the second tap lands in a running sequence. If
  // that sequence went on, the last check would find more than two stars lit or one left enlarged.
  Seconds(0.5);
  EXPECT_EQ(Lit(), "****.");
  rate->SelectStar(1);
  EXPECT_EQ(Lit(), "*....");
  Seconds(1);
  EXPECT_EQ(Lit(), "**...");
  for (auto& s : rate->stars) EXPECT_FLOAT_EQ(s->transform().localScale().x, 1);
}

TEST_F(RateGameTest, TheStorePageOpensFromFourStarsAndTheDialogAlwaysCloses) {
  const struct {
    int star;
    // The value -1 stands for no star chosen: the dialog still closes, but no page opens.
    bool store;
  } rows[] = {{-1, false}, {0, false}, {2, false}, {3, true}, {4, true}};
  for (auto& row : rows) {
    SCOPED_TRACE(row.star);
    dialog->SetActive(true);
    if (row.star >= 0) {
      rate->SelectStar(row.star);
      Seconds(1);
    }
    const size_t opened = engine::Application::openedURLs().size();
    rate->RateBtn();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(engine::Application::openedURLs().size(), opened + (row.store ? 1 : 0));
    if (row.store) {
      EXPECT_EQ(engine::Application::openedURLs().back(), rate->storeUrl);
    }
    // Clears the choice so that the next row does not inherit it.
    rate->ResetRating();
    EXPECT_EQ(rate->SelectedStar(), -1);
  }
}

class PopUpPanelTest : public testing::ScreensTest {
 protected:
  PopUpPanelTest() {
    // The panel is hidden before the component is added, so the sequence begins when a test opens
    // it.
    panel = Hidden("PopUp");
    popUp = panel->AddComponent<PopUpPanel>();
    first = Make("First", panel);
    second = Make("Second", panel);
    popUp->ObjectsToHide = {first};
    popUp->ObjectsToShow = {second};
    // Ad units come with the started facade.
    Facade().ServerInitialized();
    Seconds(0.5);
  }
  // Reads each object's own flag, which closing the panel around it does not change.
  std::string Look() {
    return std::string(first->activeSelf() ? "first" : "-") + "/" +
           (second->activeSelf() ? "second" : "-");
  }
  int InterstitialLoads() {
    return ads::HouseAdNetwork::Running()->LoadsIssued(ads::AdFormat::Interstitial);
  }

  engine::GameObject* panel = nullptr;
  PopUpPanel* popUp = nullptr;
  engine::GameObject* first = nullptr;
  engine::GameObject* second = nullptr;
};

TEST_F(PopUpPanelTest, RealTimeSequenceRunsWhileTheClockStands) {
  engine_->SetTimeScale(0);
  const double gameTime = engine_->time();
  const int loads = InterstitialLoads();
  panel->SetActive(true);
  EXPECT_EQ(Look(), "first/-");
  // The checks at 2.9 and 3.1 seconds bracket the hiding of the first set, those at 3.9 and 4.1
  // the showing of the second. Game time stands still throughout, so the waits must count real
  // time.
  Seconds(2.9);
  EXPECT_EQ(Look(), "first/-");
  EXPECT_EQ(InterstitialLoads(), loads);
  Seconds(0.2);
  EXPECT_EQ(Look(), "-/-");
  // No interstitial was loaded: the request starts a load for a later one.
  EXPECT_EQ(InterstitialLoads(), loads + 1);
  Seconds(0.8);
  EXPECT_EQ(Look(), "-/-");
  Seconds(0.2);
  EXPECT_EQ(Look(), "-/second");
  EXPECT_EQ(engine_->time(), gameTime);
}

TEST_F(PopUpPanelTest, ReopeningStartsOverFromTheFirstSet) {
  panel->SetActive(true);
  // Closed after the first set is hidden but before the second is due at about 4 seconds; the
  // pending step must not run while the panel is shut.
  Seconds(3.5);
  panel->SetActive(false);
  Seconds(2);
  EXPECT_EQ(Look(), "-/-");
  panel->SetActive(true);
  EXPECT_EQ(Look(), "first/-");
  Seconds(2);
  EXPECT_EQ(Look(), "first/-");
  Seconds(2.2);
  EXPECT_EQ(Look(), "-/second");
}

TEST_F(PopUpPanelTest, AWaitOutsideTheRangeIsTakenAtTheNearestEnd) {
  popUp->TimeToWait = 30;
  panel->SetActive(true);
  Seconds(10.1);
  // A wait of 30 would still show the first set here. It is gone by 10.1 seconds, and the second
  // is not due until about a second after the hiding.
  EXPECT_EQ(Look(), "-/-");
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "TimeToWait 30"));
}

}  // namespace
}  // namespace game
