// The play-scene controller: the level-load routine, the order check and its alerts, pause,
// restart and next level, the rewarded-ad protocol, leaving the scene, and what it does when the
// game goes to the background.

#include "game/play/Reach.h"
#include "game/progress/GameConstants.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/KeyCode.h"
#include "tests/play/PlayFixture.h"

namespace game::testing {
namespace {

// Plays a scene made by the fixture on simulated time and reads the outcome from panels, stored
// prefs, reported events and the engine's time scale. A test that needs stored values writes them
// first, because the scene takes them up while loading; BuildAndShowOrder then brings the scene to
// the order alert, and AcceptOrder closes it and sets off the order check. Frames and RunFor move
// time on, so a check placed before them tests what a call does at once.
class ControllerTest : public PlayTest {};

// The waits add up to 0.5, 0.75, 1 and 1.25 s, and each stop pins one stage: level shown under the
// cover, cover gone, still no alert, alert up.
TEST_F(ControllerTest, OrderAlertComesOneAndAQuarterSecondsAfterTheRoutineStarts) {
  Build({{}, {}});
  Frames(1);  // Start: the routine begins, behind the cover
  EXPECT_TRUE(loader->gameObject().activeSelf());
  RunFor(0.5);
  EXPECT_TRUE(levels->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(levels->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_TRUE(levels->levels[0].checkPoints[0].checkPoint->activeSelf());
  EXPECT_FALSE(settings->allowPlayerControls);
  RunFor(0.25);
  EXPECT_FALSE(loader->gameObject().activeSelf());
  RunFor(0.25);
  EXPECT_FALSE(ui->alertPanel->activeSelf());
  RunFor(0.25);
  ASSERT_TRUE(ui->alertPanel->activeSelf());
  EXPECT_EQ(Text(ui->alertTitleTxt), "Level Objective");
  EXPECT_EQ(Text(ui->alertDescriptionTxt), "Deliver 1 Trifle\n\nOrder Amount : $140");
  EXPECT_TRUE(HasEvent("GPLevelStarted_Level_0"));
  EXPECT_FALSE(settings->allowPlayerControls);
  // The countdown has to wait until the order is accepted; reading the alert costs no level time.
  EXPECT_FALSE(timer->isRunning());
}

TEST_F(ControllerTest, TwentyOrderTexts) {
  BuildAndShowOrder({{}});
  // A fatal check, because the last index read below is 19 and a shorter list would be read out of
  // bounds.
  ASSERT_EQ(levels->levelOrderDescription.size(), 20u);
  EXPECT_EQ(levels->levelOrderDescription[4], levels->levelOrderDescription[3]);
  EXPECT_EQ(levels->levelOrderDescription[13], levels->levelOrderDescription[15]);
  EXPECT_EQ(levels->levelOrderDescription[19],
            "Deliver 1 Fish and Chips and 1 Beef Steak\n\nOrder Amount : $1000");
}

TEST_F(ControllerTest, OrderCheckAlertsAndWhereTheirButtonLeads) {
  using T = LevelManager::ItemType;
  // A row gives the item ordered, the number of customers and the prefs stored, then the alert
  // expected and the scene its button opens. The van rows tell owning from using: at index 5 a
  // purchased van 2 is enough, while two customers with van 1 purchased still get the alert until
  // vehicle 2 is selected as well.
  struct Case {
    const char* what;
    int level;
    T item;
    int customers;
    std::vector<std::pair<std::string, int>> prefs;
    const char* message;  // null: the level runs
    const char* scene;
  };
  const char* kVan = "You need to upgrade your vehicle to Van for delivery of items";
  const std::vector<Case> cases{
      {"no machine needed", 0, T::L1, 1, {}, nullptr, nullptr},
      {"cheese machine missing",
       0,
       T::L2,
       1,
       {},
       "You need to buy Cheese Machine",
       "ItemPurchaseScene"},
      {"small oven missing", 0, T::L3, 1, {}, "You need to buy Oven", "ItemPurchaseScene"},
      {"big oven missing",
       0,
       T::L4,
       1,
       {{"Small Oven", 1}},
       "You need to buy upgraded oven",
       "ItemPurchaseScene"},
      {"refrigerator missing",
       0,
       T::L5,
       1,
       {},
       "You need to buy Refrigerator",
       "ItemPurchaseScene"},
      {"big oven bought", 0, T::L4, 1, {{"Big Oven", 1}}, nullptr, nullptr},
      {"index 5 without a van", 5, T::L1, 1, {}, kVan, "VehicleSelectionScene"},
      {"index 5 with van 2 bought", 5, T::L1, 1, {{"food_van2_purchased", 1}}, nullptr, nullptr},
      {"two customers on a motorbike",
       0,
       T::L1,
       2,
       {{"food_van1_purchased", 1}},
       kVan,
       "VehicleSelectionScene"},
      {"two customers in a van",
       0,
       T::L1,
       2,
       {{"food_van1_purchased", 1}, {"food_selected_vehicle", 2}},
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old engine goes before the prefs are replaced and the new one is built, so a row starts
    // without the scene and the purchases of the row before. A van left in the store could decide
    // a later row's order check.
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine_ = std::make_unique<engine::Engine>();
    // Both targets need a registered scene, even an empty one: an unknown name is only reported
    // and leaves the play scene active.
    engine_->RegisterScene("ItemPurchaseScene", 1, [](engine::Scene&) {});
    engine_->RegisterScene("VehicleSelectionScene", 2, [](engine::Scene&) {});
    for (auto& [key, value] : c.prefs) engine::Prefs::SetInt(key, value);
    engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, c.level);
    // Six setups make index 5 a valid selection; with fewer, the stored 5 would fall back to level
    // 0.
    std::vector<LevelSetup> setups(6);
    setups[static_cast<size_t>(c.level)] = {.itemType = c.item, .customers = c.customers};
    BuildAndShowOrder(setups);
    AcceptOrder();
    if (!c.message) {
      EXPECT_FALSE(ui->alertPanel->activeSelf());
      EXPECT_TRUE(timer->isRunning());
      EXPECT_TRUE(settings->allowPlayerControls);
      continue;
    }
    EXPECT_TRUE(ui->alertPanel->activeSelf());
    EXPECT_EQ(Text(ui->alertTitleTxt), "Alert");
    EXPECT_EQ(Text(ui->alertDescriptionTxt), c.message);
    EXPECT_FALSE(timer->isRunning());
    // Dismissing the alert both hides it and starts the move. The event and the loader's target
    // are there at once, while the active scene is given a second of frames to change.
    manager->DismissDescriptionPanel();
    EXPECT_FALSE(ui->alertPanel->activeSelf());
    EXPECT_TRUE(HasEvent(std::string("GPMoveToOtherScene_") + c.scene));
    EXPECT_EQ(loader->SceneToLoad(), c.scene);
    RunFor(1, kFrame);
    EXPECT_EQ(engine_->activeScene()->name(), c.scene);
  }
}

TEST_F(ControllerTest, ASecondControllerRemovesItself) {
  BuildAndShowOrder({{}});
  auto* second = Obj("Second")->AddComponent<GameManager>();
  // The Ref turns false once its object is destroyed. It is taken before the frame runs, since the
  // raw pointer may not be used after that.
  engine::Ref<engine::GameObject> object = &second->gameObject();
  Frames(1);
  EXPECT_FALSE(object);
  EXPECT_EQ(GameManager::Instance(), manager);
}

TEST_F(ControllerTest, PauseFreezesAndSilencesAndRestartBringsThemBack) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 320);
  BuildAndShowOrder({{}});
  AcceptOrder();
  manager->PauseGame();
  EXPECT_TRUE(ui->pausePanel->activeSelf());
  EXPECT_EQ(Text(ui->pauseCoinTxt), "320");
  EXPECT_EQ(engine_->timeScale(), 0);
  EXPECT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_TRUE(HasEvent("GPGamePaused"));
  // StartLevel is called straight from the pause, with no resume in between, so the restart itself
  // must hide the panel and bring back the time scale and the volume.
  manager->StartLevel(false);
  EXPECT_FALSE(ui->pausePanel->activeSelf());
  EXPECT_EQ(engine_->timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_TRUE(HasEvent("GPLevelReStarted_Level_0"));
}

TEST_F(ControllerTest, RewardProtocol) {
  struct Case {
    const char* what;
    const char* request;  // the button pressed before the reward, if any
    int coins;
    bool revived;
    const char* event;
  };
  // The reward signal carries no argument, so what it pays depends on the request made before it:
  // 100 coins become 150 after AddRewardedCoin, ContinueGame revives and leaves them at 100, and
  // with no request both the coins and the failure stay as they were.
  for (Case c : {Case{"coins", "AddRewardedCoin", 150, false, "GPAdCoinsWithRewardedAd_Success"},
                 Case{"revive", "ContinueGame", 100, true, "GPReviveWithRewardedAd_Success"},
                 Case{"no request: unknown purpose", nullptr, 100, false, nullptr}}) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::SetInt(GameConstants::COINS_EARNED, 100);
    BuildAndShowOrder({{.levelTime = 2}});
    AcceptOrder();
    // Three seconds against a level time of two make the level fail, which the revive needs.
    RunFor(3);
    ASSERT_TRUE(levels->levelFailed);
    if (c.request) {
      ui->earnCoinPanel->SetActive(true);
      ASSERT_EQ(engine::Registry::Invoke(*manager, c.request, {}), "");
      EXPECT_TRUE(dialog->gameObject().activeSelf());
      if (std::string(c.request) == "AddRewardedCoin") {
        EXPECT_FALSE(ui->earnCoinPanel->activeSelf());
      }
    }
    GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
    EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), c.coins);
    EXPECT_EQ(!levels->levelFailed, c.revived);
    EXPECT_EQ(ui->levelFailedPanel->activeSelf(), !c.revived);
    if (c.event) {
      EXPECT_TRUE(HasEvent(c.event));
    }
    if (c.revived) {
      EXPECT_TRUE(timer->isRunning());
      // A revive puts 60 s on the clock although the level itself had 2. It is read before a frame
      // runs, so nothing has been taken off yet.
      EXPECT_FLOAT_EQ(timer->TimeLeft(), 60);
      EXPECT_TRUE(settings->allowPlayerControls);
    }
    if (c.coins == 150) {
      EXPECT_EQ(Text(ui->failCoinTxt), "150");
    }
  }
}

TEST_F(ControllerTest, RewardAfterLeavingTheSceneGrantsNothing) {
  BuildAndShowOrder({{}});
  // The request is still open when the scene changes; a reward arriving after that must leave the
  // coins at 0.
  manager->AddRewardedCoin();
  manager->OpenScene("MenuScene");
  RunFor(1, kFrame);
  ASSERT_EQ(GameManager::Instance(), nullptr);
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 0);
}

TEST_F(ControllerTest, OpenSceneReportsBeforeTheLoaderAndDestroysTheController) {
  BuildAndShowOrder({{}});
  manager->OpenScene("MenuScene");
  // Reading the last event also shows that nothing is reported after the move. No frame has run
  // since OpenScene, so the cover and the loss of the instance are immediate.
  EXPECT_EQ(Events().back(), "GPMoveToOtherScene_MenuScene");
  EXPECT_TRUE(loader->gameObject().activeSelf());
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

// Leaving from the pause panel must not carry a frozen clock into the next scene.
TEST_F(ControllerTest, OpenSceneFromThePausePanelRestoresTheGameSpeed) {
  BuildAndShowOrder({{}});
  AcceptOrder();
  manager->PauseGame();
  manager->OpenScene("MenuScene");
  EXPECT_EQ(engine_->timeScale(), 1);
  RunFor(1, kFrame);
  EXPECT_EQ(engine_->activeScene()->name(), "MenuScene");
}

TEST_F(ControllerTest, UnknownSceneIsReportedAndNothingChanges) {
  LogLines log;
  BuildAndShowOrder({{}});
  manager->OpenScene("Nowhere");
  EXPECT_TRUE(log.Contains("no scene named \"Nowhere\""));
  // An unknown name tears nothing down: the cover stays hidden and the controller lives on, unlike
  // after a valid name.
  EXPECT_FALSE(loader->gameObject().activeSelf());
  EXPECT_EQ(GameManager::Instance(), manager);
}

TEST_F(ControllerTest, StoredSelectionOutsideTheListPlaysLevelZeroAndKeepsTheStore) {
  LogLines log;
  engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, 25);
  BuildAndShowOrder({{}, {}});
  EXPECT_EQ(levels->CurrentLevel(), 0);
  EXPECT_TRUE(levels->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::SELECTED_LEVEL), 25);
  EXPECT_TRUE(log.Contains("food_selected_level is 25"));
}

TEST_F(ControllerTest, ReplayStepsBackOnlyFromALevelAboveZero) {
  BuildAndShowOrder({{}, {}});
  manager->StartLevel(true);
  EXPECT_EQ(levels->CurrentLevel(), 0);
  levels->CurrentLevel(1);
  manager->StartLevel(true);
  EXPECT_EQ(levels->CurrentLevel(), 0);
  // A current level beyond the list is brought back into it by the level load.
  levels->CurrentLevel(7);
  // With two levels, 7 becomes 1, the last index, while an invalid stored selection becomes 0. The
  // correction comes with the load, so it is read after 1.25 s.
  manager->StartLevel(false);
  RunFor(1.25);
  EXPECT_EQ(levels->CurrentLevel(), 1);
  EXPECT_TRUE(levels->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_EQ(Text(ui->alertTitleTxt), "Level Objective");
}

TEST_F(ControllerTest, BackgroundPausesARunningLevelOnly) {
  BuildAndShowOrder({{}});
  engine_->SendApplicationPause(true);
  EXPECT_FALSE(ui->pausePanel->activeSelf()) << "the order alert is up, nothing runs";
  engine_->SendApplicationPause(false);
  AcceptOrder();
  engine_->SendApplicationPause(true);
  EXPECT_TRUE(ui->pausePanel->activeSelf());
  EXPECT_EQ(engine_->timeScale(), 0);
  engine_->SendApplicationPause(false);
  EXPECT_TRUE(ui->pausePanel->activeSelf()) << "play resumes only with the resume button";
  EXPECT_EQ(engine_->timeScale(), 0);
}

TEST_F(ControllerTest, BackInputPausesAndResumes) {
  BuildAndShowOrder({{}});
  AcceptOrder();
  engine::Input::InjectKey(engine::KeyCode::Escape, true);
  Frames(1);
  // The release in between makes the second Escape a new press. That press has to be read at time
  // scale 0, or the key could not resume the game.
  engine::Input::InjectKey(engine::KeyCode::Escape, false);
  Frames(1);
  EXPECT_TRUE(ui->pausePanel->activeSelf());
  EXPECT_EQ(engine_->timeScale(), 0);
  engine::Input::InjectKey(engine::KeyCode::Escape, true);
  Frames(1);
  EXPECT_FALSE(ui->pausePanel->activeSelf());
  EXPECT_EQ(engine_->timeScale(), 1);
  EXPECT_TRUE(HasEvent("GPGameResume"));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// A restart pressed while the level is still being set up does not run two level loads.
TEST_F(ControllerTest, RestartDuringTheLevelLoadShowsTheOrderOnce) {
  Build({{}});
  Frames(1);
  RunFor(0.75);
  // By now 0.75 s of the routine have passed and the alert is still to come. The three seconds
  // that follow leave room for two loads to finish, so a second start event would be counted.
  manager->StartLevel(false);
  RunFor(3);
  EXPECT_EQ(CountEvent("GPLevelStarted_Level_0"), 1);
  EXPECT_TRUE(ui->alertPanel->activeSelf());
}

TEST_F(ControllerTest, StoredVehicleOutsideTheHolderUsesTheFirst) {
  LogLines log;
  engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, 7);
  BuildAndShowOrder({{}});
  EXPECT_EQ(vehicles->selectedVehicle, 0);
  EXPECT_EQ(vehicles->currentVehicle->name, "Motorbike1");
  EXPECT_TRUE(vehicles->currentVehicle->activeSelf());
  EXPECT_TRUE(log.Contains("food_selected_vehicle is 7"));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(ControllerTest, ReachMovesWhoeverCompletesTheCheckpointOrSaysWhyNot) {
  EXPECT_NE(Reach().find("not running"), std::string::npos);
  BuildAndShowOrder({{}});
  AcceptOrder();
  engine::GameObject& pick = *levels->CurrentCheckPoint()->checkPoint;
  EXPECT_EQ(Reach(), "");
  // Reach places the player exactly on the checkpoint. ReachCurrent then takes it, which hides it
  // for the length of the pick-up, so the next call has no target and returns a reason instead of
  // an empty string.
  EXPECT_EQ(models->player->transform().position(), pick.transform().position());
  ReachCurrent();
  EXPECT_NE(Reach().find("no checkpoint is shown"), std::string::npos)
      << "the pick-up is under way";
}

}  // namespace
}  // namespace game::testing
