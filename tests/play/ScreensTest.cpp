// The loader and the rewarded-ad wait dialog as the play scene uses them.

#include "game/services/AdMediation.h"
#include "tests/play/PlayFixture.h"

namespace game::testing {
namespace {

// Adds two shortcuts to the play fixture: one sets ad availability, the other reads a label's
// visibility through the object that owns it.
class ScreensTest : public PlayTest {
 protected:
  // Writes the mediation's ready flag directly, so a test picks the outcome without loading an ad.
  // The singleton is used unchecked, so the scene has to be built first.
  void AdReady(bool ready) {
    GenericSingletonClass<TavrinSDK>::Instance()->adMediation->IsRewardAdLoadedAdmob = ready;
  }
  bool Shows(const engine::Ref<engine::Text>& t) { return t->gameObject().activeSelf(); }
};

TEST_F(ScreensTest, WaitDialogCountsFiveToOneThenShowsTheFailureLook) {
  BuildAndShowOrder({{}});
  dialog->ShowAdDialog();
  ASSERT_TRUE(dialog->gameObject().activeSelf());
  // Starts with the label as it stands on opening, "5", so the four passes of the loop add "4" to
  // "1".
  std::vector<std::string> shown{Text(dialog->counterText)};
  for (int second = 1; second < 5; ++second) {
    RunFor(0.75);
    EXPECT_EQ(Text(dialog->counterText), shown.back()) << "changes only on the second";
    RunFor(0.25);
    shown.push_back(Text(dialog->counterText));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_FALSE(dialog->crossButton->activeSelf());
  // This completes the fifth second. No ad was marked ready, so the dialog stays open and swaps
  // the countdown for the cross button and the failure text.
  RunFor(1);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  EXPECT_TRUE(dialog->crossButton->activeSelf());
  EXPECT_TRUE(dialog->loadFailedText->activeSelf());
  EXPECT_FALSE(Shows(dialog->counterText));
  EXPECT_FALSE(Shows(dialog->textHeading));
  EXPECT_EQ(Text(dialog->counterText), "1") << "0 is never shown";
  // Closed and opened again: the countdown look, from 5.
  dialog->CancelDialog();
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  dialog->ShowAdDialog();
  EXPECT_FALSE(dialog->crossButton->activeSelf());
  EXPECT_FALSE(dialog->loadFailedText->activeSelf());
  EXPECT_TRUE(Shows(dialog->counterText));
  EXPECT_TRUE(Shows(dialog->textHeading));
  EXPECT_EQ(Text(dialog->counterText), "5");
}

TEST_F(ScreensTest, ReadyAdIsAskedForOnlyAfterTheFifthSecond) {
  BuildAndShowOrder({{}});
  AdReady(true);
  dialog->ShowAdDialog();
  // The flag is true from the start, yet the dialog has to stay up at 4.75 s. Closing by itself at
  // 5 s marks the ready path, since the failure path leaves it open.
  RunFor(4.75);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  RunFor(0.25);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
}

// Opened again while it counts, the dialog starts over from 5 with one countdown.
TEST_F(ScreensTest, WaitDialogOpenedTwiceCountsOnce) {
  BuildAndShowOrder({{}});
  dialog->ShowAdDialog();
  RunFor(2);
  dialog->ShowAdDialog();
  EXPECT_EQ(Text(dialog->counterText), "5");
  // 3.5 s after reopening, three whole seconds are gone, so 5 - 3 = 2. The first countdown would
  // be at 2 + 3.5 = 5.5 s, past its end, and a leftover one would already show the cross button.
  RunFor(3.5);
  EXPECT_EQ(Text(dialog->counterText), "2");
  EXPECT_FALSE(dialog->crossButton->activeSelf()) << "the first countdown would have ended";
  RunFor(1.5);
  EXPECT_TRUE(dialog->crossButton->activeSelf());
}

// The dialog counts real time: one opened while the game speed is 0 still ends.
TEST_F(ScreensTest, WaitDialogEndsWhileTheGameIsFrozen) {
  BuildAndShowOrder({{}});
  engine_->SetTimeScale(0);
  dialog->ShowAdDialog();
  RunFor(5);
  EXPECT_TRUE(dialog->crossButton->activeSelf());
}

TEST_F(ScreensTest, LoaderHoldsTheOrderPanelThenDestroysTheControllerAndLoads) {
  BuildAndShowOrder({{}});
  // Index 2 goes with the level number 3 passed to Load. The sentence and the 280 expected below
  // come from this entry, so editing the order table means editing them too.
  const LevelManager::Order& order = LevelManager::Orders()[2];
  LevelManager::LevelObjective objective(std::string(order.line), order.amount);
  // Held separately because the scene change destroys the slider; the reference then tests false,
  // which ends the sampling loop below.
  engine::Ref<engine::Slider> slider = loader->loadingSlider.get();
  loader->Load("GamePlay", true, 3, &objective);
  EXPECT_TRUE(loader->levelObjectivePanel->activeSelf());
  EXPECT_TRUE(loader->gameLoadingBottom->activeSelf());
  EXPECT_FALSE(loader->heading->activeSelf());
  EXPECT_FALSE(loader->gameLoading->activeSelf());
  EXPECT_EQ(Text(loader->levelTxt), "3");
  EXPECT_EQ(Text(loader->levelObjectiveTxt), "Deliver 2 Vevedod Edivu Durore");
  EXPECT_EQ(Text(loader->levelAmountTxt), "280");
  std::vector<float> held{slider->value()};
  // The bar gains 1 per second from 2, giving 2, 3, 4, and the manager must outlive both steps.
  // The third second, run after the loop, destroys it.
  for (int i = 0; i < 2; ++i) {
    RunFor(1);
    held.push_back(slider->value());
    EXPECT_EQ(GameManager::Instance(), manager) << "kept while the order is shown";
  }
  EXPECT_EQ(held, (std::vector<float>{2, 3, 4}));
  RunFor(1);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  std::vector<float> loading;
  // Reads the value before each frame, so the slider is never touched after the scene is replaced.
  // The limit of 10 keeps a load that never finishes from hanging the test.
  for (int i = 0; i < 10 && slider; ++i) {
    loading.push_back(slider->value());
    Frames(1);
  }
  EXPECT_FALSE(slider) << "the new scene replaced the loader's";
  ASSERT_FALSE(loading.empty());
  // The bar used to empty after the hold (the load wrote 0 to 1 over the 4): it only grows now,
  // from the hold's 4 to the end of its range.
  float last = held.back();
  for (float v : loading) {
    EXPECT_GE(v, last);
    EXPECT_LE(v, 5.0f);
    last = v;
  }
  EXPECT_EQ(engine_->activeScene()->name(), "GamePlay");
}

TEST_F(ScreensTest, PlainLoaderStartsAtOnce) {
  BuildAndShowOrder({{}});
  loader->Load("LevelSelectionScene", false, 0, nullptr);
  EXPECT_TRUE(loader->heading->activeSelf());
  EXPECT_TRUE(loader->gameLoading->activeSelf());
  EXPECT_FALSE(loader->levelObjectivePanel->activeSelf());
  EXPECT_FALSE(loader->gameLoadingBottom->activeSelf());
  EXPECT_EQ(loader->loadingSlider->value(), 0);
  // Checked before any frame runs, so Load itself must have destroyed the controller, with no hold
  // as in the order case.
  EXPECT_EQ(GameManager::Instance(), nullptr);
  Frames(8);
  EXPECT_EQ(engine_->activeScene()->name(), "LevelSelectionScene");
}

}  // namespace
}  // namespace game::testing
