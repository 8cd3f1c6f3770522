// A delivery from the kitchen to the customer: the checkpoint flow, the timed sequences, the
// result with its coins, and what a failure, a revive and a restart do to the route.

#include "game/progress/GameConstants.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/navigator/PlayerMarker.h"
#include "tests/play/PlayFixture.h"

namespace game::testing {
namespace {

// Walks a delivery along its checkpoints on simulated time. With one customer the indexes are 0
// the pick-up, 1 the food box, 2 the vehicle, 3 the drive to the address and 4 the hand-over; a
// second customer adds a way back to the vehicle at 5. ReachCurrent takes the shown checkpoint,
// and the route moves on at once or after a timed sequence. After the last one the result is paid,
// the current level goes up and a panel follows half a second later. A failure holds this chain
// until ContinueGame and the reward signal revive it.
class FlowTest : public PlayTest {
 protected:
  // Reaches every checkpoint as soon as it is shown until the route is done.
  void CompleteRoute() {
    // Kept from the start, because a win raises CurrentLevel: after level 0 is won it reads 1, and
    // CurrentCheckPoint would no longer belong to this route.
    const int level = levels->CurrentLevel();
    const LevelManager::Level& record = levels->levels[static_cast<size_t>(level)];
    // The loop ends when the level changes or no checkpoint is left. The guard stops a route that
    // hangs after 400 steps, and the check below then fails.
    for (int guard = 0;
         guard < 400 && levels->CurrentLevel() == level && levels->CurrentCheckPoint(); ++guard) {
      // A hidden checkpoint means that a timed sequence is still running, so the loop just lets
      // time pass.
      if (levels->CurrentCheckPoint()->checkPoint->activeSelf()) ReachCurrent();
      Frames(1, kQuarter);
    }
    // A finished route has its index one past the last checkpoint, 5 for one customer. The ASSERT
    // leaves only this helper; the calling test goes on to its own checks.
    ASSERT_EQ(static_cast<size_t>(record.currentCheckPoint), record.checkPoints.size())
        << "the route did not end";
  }
  engine::GameObject* Prop(const char* name) {
    return &models->playerProbes->transform().Find(name)->gameObject();
  }
  engine::GameObject* Customer(int i, int level = 0) {
    return &models->customers->transform().GetChild(level)->GetChild(i)->gameObject();
  }
};

TEST_F(FlowTest, OneCustomerFromTheKitchenToTheResult) {
  BuildAndShowOrder({{.levelTime = 60, .amount = 140}, {}});
  AcceptOrder();
  LevelManager::Level& level = levels->levels[0];

  // Pick-up: frozen at once, clock 0.75 s later, dish in hand 11.75 s later.
  ReachCurrent();
  EXPECT_FALSE(level.checkPoints[0].checkPoint->activeSelf());
  EXPECT_FALSE(settings->allowPlayerControls);
  RunFor(0.5);
  EXPECT_FALSE(models->clock->activeSelf());
  // The two waits make the 0.75 s after which the clock appears; the check at 0.5 s shows that it
  // is not early.
  RunFor(0.25);
  EXPECT_TRUE(models->clock->activeSelf());
  EXPECT_TRUE(settings->clockCamera->activeSelf());
  engine::Vector3 facing = models->player->transform().eulerAngles();
  EXPECT_NEAR(facing.x, 0, 1e-3);
  EXPECT_NEAR(facing.z, 0, 1e-3);
  // Now 10.75 s into the pick-up: the sweep is over and the dish stands on the counter for one
  // more second. The route is still at 0 at 11.5 s and has moved to 1 at 11.75 s.
  RunFor(10);
  EXPECT_FALSE(models->clock->activeSelf());
  EXPECT_FALSE(settings->clockCamera->activeSelf());
  EXPECT_TRUE(level.probeItems[0]->activeSelf()) << "the dish shows on the counter";
  EXPECT_EQ(CurrentCheckPoint(), 0);
  RunFor(0.75);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  RunFor(0.25);
  EXPECT_EQ(CurrentCheckPoint(), 1);
  EXPECT_TRUE(level.checkPoints[1].checkPoint->activeSelf());
  EXPECT_TRUE(level.checkPoints[1].checkPoint->GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_FALSE(level.probeItems[0]->activeSelf());
  EXPECT_TRUE(Prop("Trifle")->activeSelf());
  EXPECT_FALSE(Prop("Other")->activeSelf());
  EXPECT_TRUE(player->allowWalk);
  EXPECT_TRUE(settings->allowPlayerControls);

  // Food box: the next checkpoint moves to the vehicle's entry point.
  ReachCurrent();
  EXPECT_FALSE(models->foodBox->activeSelf());
  EXPECT_TRUE(models->playerFoodBox->activeSelf());
  EXPECT_FALSE(Prop("Trifle")->activeSelf());
  EXPECT_TRUE(player->allowWalk);
  // The vehicle checkpoint takes over the position and scale of the vehicle's EntryPoint, so it
  // fits the vehicle in use and does not keep the place it had in the level.
  engine::Transform* entry = vehicles->currentVehicle->transform().Find("EntryPoint");
  engine::Transform& drive = level.checkPoints[2].checkPoint->transform();
  EXPECT_EQ(drive.position(), entry->position());
  EXPECT_EQ(drive.localScale(), entry->localScale());
  EXPECT_EQ(CurrentCheckPoint(), 2);

  // Mounting, 0.75 s after the vehicle checkpoint.
  ReachCurrent();
  RunFor(0.5);
  EXPECT_TRUE(models->player->activeSelf());
  RunFor(0.25);
  EXPECT_FALSE(models->player->activeSelf());
  EXPECT_EQ(models->player->transform().parent(), &vehicles->currentVehicle->transform());
  EXPECT_EQ(CurrentCheckPoint(), 3);
  EXPECT_TRUE(models->foodBox->activeSelf());
  EXPECT_FALSE(models->playerFoodBox->activeSelf());
  EXPECT_TRUE(vehicles->currentVehicle->transform().Find("Arrow")->gameObject().activeSelf());
  Frames(1);
  EXPECT_NE(vehicles->currentVehicle->GetComponent<navigator::PlayerMarker>(), nullptr);
  EXPECT_EQ(models->player->GetComponent<navigator::PlayerMarker>(), nullptr);
  EXPECT_TRUE(Customer(0)->GetComponent<engine::Animator>()->GetBool("wave"));
  EXPECT_TRUE(ui->bikeControlPanel->activeSelf());
  EXPECT_FALSE(settings->allowPlayerControls);

  // The address: off the vehicle with the dish; the route has moved on before.
  ReachCurrent();
  // Read without a frame in between, so getting off, the dish in hand and the next checkpoint are
  // all immediate, unlike getting on.
  EXPECT_EQ(CurrentCheckPoint(), 4);
  EXPECT_TRUE(models->player->activeSelf());
  EXPECT_EQ(models->player->transform().parent(), nullptr);
  EXPECT_TRUE(Prop("Trifle")->activeSelf());
  EXPECT_TRUE(settings->allowPlayerControls);
  EXPECT_TRUE(level.checkPoints[4].checkPoint->activeSelf());

  // The hand-over.
  ReachCurrent();
  RunFor(0.75);
  EXPECT_FALSE(Customer(0)->GetComponent<engine::Animator>()->GetBool("wave"));
  EXPECT_TRUE(Customer(0)->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(Prop("Trifle")->activeSelf());
  EXPECT_FALSE(player->allowWalk);
  EXPECT_FALSE(settings->allowPlayerControls);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 0);
  // The waits of this test now add up to 14.25 s of 60, far below the 48 s that 80 % allows for
  // the bonus of 10.
  RunFor(1);
  EXPECT_FALSE(settings->allowPlayerControls) << "no customer left to walk to";
  // Well within 80 % of the time: 140 and the bonus, paid before anything shows.
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 150);
  // The level index goes up before the panel is shown. The completion event further down still
  // names level 0, the one just won.
  EXPECT_EQ(levels->CurrentLevel(), 1);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK), 1);
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  RunFor(0.5);
  EXPECT_TRUE(ui->levelCompletePanel->activeSelf());
  EXPECT_EQ(Text(ui->completeCoinTxt), "150");
  EXPECT_TRUE(HasEvent("GPLevelCompleted_Level_0"));

  // The count-up, one step a frame.
  std::vector<std::string> earned, bonus;
  // Samples both labels after each frame and keeps a value only when it differs from the last one
  // kept, so a label that stands still adds nothing. Empty text in the earned label is passed
  // over.
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    if (ui->completeEarnedCoinTxt->gameObject().activeSelf() &&
        !Text(ui->completeEarnedCoinTxt).empty() &&
        (earned.empty() || earned.back() != Text(ui->completeEarnedCoinTxt)))
      earned.push_back(Text(ui->completeEarnedCoinTxt));
    if (ui->completeBonusCoinTxt->gameObject().activeSelf() &&
        (bonus.empty() || bonus.back() != Text(ui->completeBonusCoinTxt)))
      bonus.push_back(Text(ui->completeBonusCoinTxt));
  }
  std::vector<std::string> tens, ones;
  // The expected runs are 0 to 140 by tens, 15 values, and 0 to 10 by ones, 11 values. Comparing
  // whole lists also catches a skipped value.
  for (int i = 0; i <= 140; i += 10) tens.push_back(std::to_string(i));
  for (int i = 0; i <= 10; ++i) ones.push_back(std::to_string(i));
  EXPECT_EQ(earned, tens);
  EXPECT_EQ(bonus, ones);
  EXPECT_TRUE(ui->completeTotalCoin->activeSelf());
  EXPECT_EQ(Text(ui->completeTotalCoinTxt), "150");
}

TEST_F(FlowTest, TwoCustomersWithAVan) {
  engine::Prefs::SetInt(GameConstants::VAN1_PURCHASED, 1);
  engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, 2);
  BuildAndShowOrder({{.levelTime = 120, .amount = 380, .customers = 2}, {}});
  AcceptOrder();
  ASSERT_TRUE(timer->isRunning());
  LevelManager::Level& level = levels->levels[0];
  // Five checkpoints take the player through the first hand-over. After each, the inner loop waits
  // for the next one to show, for at most 60 steps.
  for (int step = 0; step < 5; ++step) {
    ReachCurrent();
    for (int guard = 0; guard < 60 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
         ++guard)
      Frames(1, kQuarter);
  }
  // After reaching the first customer only the hand-over ran: the player walks back to the van.
  EXPECT_EQ(CurrentCheckPoint(), 5);
  // Counts the finished hand-overs: 1 here, 2 at the end of the route.
  EXPECT_EQ(level.customerToDeliver, 1);
  EXPECT_TRUE(settings->allowPlayerControls);
  engine::Transform* entry = vehicles->currentVehicle->transform().Find("EntryPoint");
  EXPECT_EQ(level.checkPoints[5].checkPoint->transform().position(), entry->position());
  EXPECT_TRUE(ui->playerControlPanel->activeSelf());
  EXPECT_FALSE(ui->carControlPanel->activeSelf());
  CompleteRoute();
  RunFor(1);
  EXPECT_EQ(level.customerToDeliver, 2);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 390);
  EXPECT_TRUE(Customer(1)->transform().GetChild(0)->gameObject().activeSelf());
}

TEST_F(FlowTest, TriggerTakesThePlayerAndVehiclesOnly) {
  struct Case {
    const char* tag;
    bool completes;
  };
  for (Case c : {Case{"Player", true}, Case{"Vehicle", true}, Case{"Untagged", false},
                 Case{"Customer", false}}) {
    SCOPED_TRACE(c.tag);
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine_ = std::make_unique<engine::Engine>();
    BuildAndShowOrder({{}});
    AcceptOrder();
    auto* visitor = Obj("Visitor");
    visitor->tag = c.tag;
    engine::GameObject& point = *levels->CurrentCheckPoint()->checkPoint;
    Touch(point, *visitor);
    EXPECT_EQ(point.activeSelf(), !c.completes);
    EXPECT_EQ(settings->allowPlayerControls, !c.completes) << "the pick-up freezes the player";
  }
}

TEST_F(FlowTest, ResultTable) {
  struct Case {
    const char* what;
    int levelCount;
    int level;
    int unlockBefore;
    double late;  // seconds used before the route starts
    int coins;
    int unlockAfter;
    bool gameComplete;
  };
  // A win raises the unlock to the next level, but does not lower it or move it past the list:
  // winning index 1 with 7 stored keeps 7, and winning the last of two levels keeps 1 instead of
  // 2. The slow row spends 40 s before the route and so gets 140 without the 10.
  for (Case c : {Case{"first win opens the next level", 3, 0, 0, 0, 150, 1, false},
                 Case{"index 4 with 4 stored opens 5", 6, 4, 4, 0, 150, 5, false},
                 Case{"a replay keeps a higher unlock", 3, 1, 7, 0, 150, 7, false},
                 Case{"slow: no bonus", 3, 0, 0, 40, 140, 1, false},
                 Case{"last level: game complete", 2, 1, 1, 0, 150, 1, true}}) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, c.level);
    engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, c.unlockBefore);
    BuildAndShowOrder(std::vector<LevelSetup>(static_cast<size_t>(c.levelCount)));
    AcceptOrder();
    RunFor(c.late);
    CompleteRoute();
    RunFor(1);
    EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), c.coins);
    EXPECT_EQ(engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK), c.unlockAfter);
    EXPECT_EQ(engine::Prefs::GetInt(GameConstants::GAME_COMPLETED, 0), c.gameComplete ? 1 : 0);
    EXPECT_EQ(ui->gameCompletePanel->activeSelf(), c.gameComplete);
    EXPECT_EQ(ui->levelCompletePanel->activeSelf(), !c.gameComplete);
    EXPECT_EQ(HasEvent("GPGameCompleted"), c.gameComplete);
    EXPECT_EQ(HasEvent("GPLevelCompleted_Level_" + std::to_string(c.level)), !c.gameComplete);
    // This holds after the last level too, so with two levels the index becomes 2, one past the
    // list. Next and Replay have to cope with that.
    EXPECT_EQ(levels->CurrentLevel(), c.level + 1);
  }
}

TEST_F(FlowTest, WinAfterAReviveHasNoBonus) {
  BuildAndShowOrder({{.levelTime = 3}, {}});
  AcceptOrder();
  // Four seconds against a level time of three force the failure. The revive then gives enough
  // time to finish the route, which pays the 140 of the order without the 10.
  RunFor(4);
  ASSERT_TRUE(levels->levelFailed);
  manager->ContinueGame();
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  CompleteRoute();
  RunFor(1);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 140);
}

TEST_F(FlowTest, FailureWhileDrivingParksTheVehicleHalfASecondLater) {
  BuildAndShowOrder({{.levelTime = 30}});
  AcceptOrder();
  for (int i = 0; i < 3; ++i) {
    ReachCurrent();
    for (int guard = 0; guard < 60 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
         ++guard)
      Frames(1, kQuarter);
  }
  ASSERT_EQ(levels->CurrentCheckPoint()->checkPointState, State::DELIVER_ITEM);
  auto* body = vehicles->currentVehicle->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(body->constraints(), 0);
  levels->LevelFailed();
  // A failure does not stop the vehicle in the same moment: it is still free at 0.25 s and held at
  // 0.5 s. The revive has no such delay and frees it inside the call.
  RunFor(0.25);
  EXPECT_EQ(body->constraints(), 0);
  RunFor(0.25);
  EXPECT_EQ(body->constraints(), 126);
  // A revive during the drive frees it again.
  manager->ContinueGame();
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  EXPECT_EQ(body->constraints(), 0);
  EXPECT_FALSE(models->player->activeSelf()) << "still riding";
}

// A failure during the clock sweep used to leave the attempt with no way to win, even after a
// paid revive. The pick-up now waits for the revive and goes on.
TEST_F(FlowTest, FailureDuringTheClockSweepWaitsForTheReviveThenGoesOn) {
  BuildAndShowOrder({{.levelTime = 4}, {}});
  AcceptOrder();
  ReachCurrent();
  // The level time ran out after 4 s, in the middle of the sweep. At 11.75 s the dish would
  // normally be in hand, so its absence shows that the sequence is held.
  RunFor(11.75);
  ASSERT_TRUE(levels->levelFailed);
  EXPECT_FALSE(models->clock->activeSelf());
  EXPECT_FALSE(Prop("Trifle")->activeSelf());
  EXPECT_EQ(CurrentCheckPoint(), 0);
  RunFor(20);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  manager->ContinueGame();
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  // The ten-second sweep is not run again. The route moves between 1 and 1.25 s after the revive,
  // which fits the one second the dish stands on the counter plus a frame to notice the revive.
  RunFor(1);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  RunFor(0.25);
  EXPECT_EQ(CurrentCheckPoint(), 1);
  EXPECT_TRUE(Prop("Trifle")->activeSelf());
  EXPECT_FALSE(settings->clockCamera->activeSelf());
  CompleteRoute();
  RunFor(1);
  EXPECT_TRUE(ui->levelCompletePanel->activeSelf());
}

// A failed attempt cannot be won: the checkpoint ignores the player until a revive.
TEST_F(FlowTest, CheckpointIgnoresEntriesWhileTheLevelHasFailed) {
  BuildAndShowOrder({{.levelTime = 2}});
  AcceptOrder();
  RunFor(3);
  ASSERT_TRUE(levels->levelFailed);
  engine::GameObject& point = *levels->CurrentCheckPoint()->checkPoint;
  Touch(point, *models->player);
  EXPECT_TRUE(point.activeSelf());
  // Longer than the 11.75 s of a pick-up, so a sequence started by the refused touch would have
  // moved the route by now.
  RunFor(15);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  manager->ContinueGame();
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  Touch(point, *models->player);
  EXPECT_FALSE(point.activeSelf());
}

// A sequence that reaches the route's step after a failure waits for the revive.
TEST_F(FlowTest, HandOverAfterAFailureMovesOnOnlyAfterTheRevive) {
  BuildAndShowOrder({{.levelTime = 30}, {}});
  AcceptOrder();
  for (int i = 0; i < 4; ++i) {
    ReachCurrent();
    for (int guard = 0; guard < 60 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
         ++guard)
      Frames(1, kQuarter);
  }
  ASSERT_EQ(levels->CurrentCheckPoint()->checkPointState, State::ITEM_DELIVERED);
  ReachCurrent();
  levels->LevelFailed();
  // An undisturbed hand-over pays after 1.75 s; five seconds without coins show that it waits.
  RunFor(5);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 0);
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  manager->ContinueGame();
  GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
  // The hand-over goes on from where the failure held it (a frame to notice the revive), then the
  // customer's second, then the result.
  RunFor(1.25);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 140);
  RunFor(0.5);
  EXPECT_TRUE(ui->levelCompletePanel->activeSelf());
}

// A failure at any moment of a sequence used to let a later step of it hand the dish over or free
// the cook under the failure panel. Each case fails `failAfter` seconds after reaching the
// `reached`-th checkpoint; the cook stays still and the route stays put until a revive, and the
// level can then be won.
TEST_F(FlowTest, FailureAtEachStepOfASequenceHoldsItUntilARevive) {
  struct Case {
    const char* name;
    int customers;
    int reached;
    double failAfter;
  };
  // The delays fall between the steps timed in the tests above. In a pick-up the clock shows at
  // 0.75 s and goes at 10.75 s, and the dish is in hand at 11.75 s, so 0.5, 5 and 11.25 hit three
  // stages. Getting on takes 0.75 s. A hand-over gives the dish at 0.75 s and ends at 1.75 s, so
  // 0.5 and 1.25 hit both parts.
  const Case cases[] = {
      {"pick-up, before the clock", 1, 1, 0.5},
      {"pick-up, clock sweeping", 1, 1, 5},
      {"pick-up, dish on the counter", 1, 1, 11.25},
      {"getting on", 1, 3, 0.5},
      {"hand-over, reaching the customer", 1, 5, 0.5},
      {"hand-over, customer holding the dish", 1, 5, 1.25},
      {"first of two hand-overs, reaching the customer", 2, 5, 0.5},
      {"first of two hand-overs, customer holding the dish", 2, 5, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    // The task list is reached through its class and not through the engine, so it is emptied
    // separately; a task left by one case could otherwise act in the next.
    TaskHandler::tasks.clear();
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, 2);
    engine::Prefs::SetInt(GameConstants::VAN1_PURCHASED, 1);
    BuildAndShowOrder({{.levelTime = 90, .customers = c.customers}, {}});
    AcceptOrder();
    for (int i = 0; i < c.reached; ++i) {
      ReachCurrent();
      // Leaves before the wait, so that failAfter counts from the moment of reaching.
      if (i + 1 == c.reached) break;
      for (int guard = 0; guard < 60 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
           ++guard)
        Frames(1, kQuarter);
    }
    RunFor(c.failAfter);
    ASSERT_FALSE(levels->levelFailed);
    // Taken just before the failure, so the loop compares with this case's own state: index 0 in a
    // pick-up, 2 while getting on. A hidden player means riding.
    const int route = CurrentCheckPoint();
    const bool riding = !models->player->activeSelf();
    levels->LevelFailed();
    RunFor(0.5);
    // Checked at each step and not just at the end, since a cook freed for a moment and stopped
    // again would go unseen.
    for (int frame = 0; frame < 80; ++frame) {
      Frames(1, kQuarter);
      ASSERT_FALSE(settings->allowPlayerControls) << "freed at frame " << frame;
      ASSERT_EQ(CurrentCheckPoint(), route) << "moved on at frame " << frame;
    }
    // In a hand-over the dish may rightly be in hand, so this is asserted for the pick-up alone.
    EXPECT_FALSE(Prop("Trifle")->activeSelf() && route == 0) << "dish handed out";
    EXPECT_EQ(!models->player->activeSelf(), riding);
    manager->ContinueGame();
    GenericSingletonClass<TavrinSDK>::Instance()->OnRewardAdReward.Raise();
    CompleteRoute();
    RunFor(1);
    EXPECT_TRUE(ui->levelCompletePanel->activeSelf());
  }
}

// A restart ends the old attempt's sequences, the clock hand's turn and the countdown, so nothing
// left over acts on the new route or fails it during its order alert.
TEST_F(FlowTest, RestartEndsTheOldAttempt) {
  BuildAndShowOrder({{.levelTime = 5}});
  AcceptOrder();
  ReachCurrent();
  RunFor(4);
  ASSERT_TRUE(models->clock->activeSelf());
  manager->StartLevel(false);
  EXPECT_FALSE(timer->isRunning());
  // At the restart the old attempt had about one second on its clock and 7.75 s of pick-up to go.
  // These 12 s cover both, so a leftover countdown or sequence would show.
  RunFor(12);
  EXPECT_FALSE(levels->levelFailed);
  EXPECT_FALSE(HasEvent("GPLevelFailed_Level_0"));
  EXPECT_EQ(CurrentCheckPoint(), 0);
  EXPECT_TRUE(levels->levels[0].checkPoints[0].checkPoint->activeSelf());
  EXPECT_FALSE(models->clock->activeSelf());
  EXPECT_FALSE(Prop("Trifle")->activeSelf());
  EXPECT_EQ(models->clock->transform().GetChild(2)->localEulerAngles(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(Text(ui->alertTitleTxt), "Level Objective");
  // The new attempt runs its own pick-up in full.
  levels->levels[0].levelTime = 60;
  // The level time went up to 60 first, because a pick-up takes 11.75 s and the old 5 s would fail
  // it on the way.
  AcceptOrder();
  ReachCurrent();
  RunFor(11.75);
  EXPECT_EQ(CurrentCheckPoint(), 1);
}

TEST_F(FlowTest, CountUpEndsWhenThePanelIsHidden) {
  BuildAndShowOrder({{}, {}});
  AcceptOrder();
  CompleteRoute();
  // The panel appears half a second after the win, so at 0.75 s the count-up is under way when
  // NextLevel hides the panel.
  RunFor(0.75);
  ASSERT_TRUE(ui->levelCompletePanel->activeSelf());
  manager->NextLevel();
  // In the full delivery test 300 frames are enough for the whole count-up; a loop that kept going
  // would have shown its labels by now.
  Frames(300);
  EXPECT_FALSE(ui->completeEarnedCoinTxt->gameObject().activeSelf());
  EXPECT_FALSE(ui->completeBonusCoinTxt->gameObject().activeSelf());
  EXPECT_FALSE(ui->completeTotalCoinTxt->gameObject().activeSelf());
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  EXPECT_EQ(levels->CurrentLevel(), 1);
  EXPECT_TRUE(HasEvent("GPNextLevel_Level_1"));
}

// The count-up steps by the amount; a record paying nothing shows it at once.
TEST_F(FlowTest, RecordPayingNothingShowsItsAmountAtOnce) {
  BuildAndShowOrder({{.amount = 0}, {}});
  AcceptOrder();
  CompleteRoute();
  RunFor(3);
  EXPECT_EQ(Text(ui->completeEarnedCoinTxt), "0");
  Frames(30);
  EXPECT_EQ(Text(ui->completeTotalCoinTxt), "10");
}

TEST_F(FlowTest, AfterTheLastLevelNextDoesNothingAndReplayStepsBack) {
  BuildAndShowOrder({{}});
  AcceptOrder();
  CompleteRoute();
  RunFor(1);
  ASSERT_TRUE(ui->gameCompletePanel->activeSelf());
  size_t events = Events().size();
  manager->NextLevel();
  RunFor(2);
  EXPECT_EQ(Events().size(), events);
  EXPECT_EQ(levels->CurrentLevel(), 1);
  // With a single level the index stands at 1 after the win, and stepping back gives 0, the level
  // just played.
  manager->StartLevel(true);
  EXPECT_FALSE(ui->gameCompletePanel->activeSelf()) << "Replay plays under the game-complete panel";
  RunFor(1.25);
  EXPECT_EQ(levels->CurrentLevel(), 0);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  EXPECT_EQ(levels->levels[0].customerToDeliver, 0);
  EXPECT_TRUE(HasEvent("GPLevelReStarted_Level_0"));
}

// Between the loader destroying the controller and the next scene, nothing reaches through the
// empty instance.
TEST_F(FlowTest, NothingReachesThroughTheGoneController) {
  BuildAndShowOrder({{.levelTime = 3}});
  AcceptOrder();
  ReachCurrent();
  engine::GameObject& next = *levels->levels[0].checkPoints[1].checkPoint;
  // The loader is called directly, and the instance is gone before a frame has run. The pick-up
  // started above is still pending at that moment.
  loader->Load("MenuScene", false, 0, nullptr);
  ASSERT_EQ(GameManager::Instance(), nullptr);
  next.SetActive(true);
  Touch(next, *models->player);
  // These calls have no checks of their own: the test passes if none of them crashes on the null
  // instance and the next scene still comes up.
  timer->SetLevelTime(0, false);
  flow->SetCheckPoints();
  levels->AddLevelProgress();
  vehicles->IsVehicleAvailable();
  Frames(10);
  EXPECT_EQ(engine_->activeScene()->name(), "MenuScene");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Uses the plain fixture for what a level load shows and resets; the helpers of FlowTest are not
// available here.
class LevelLoadTest : public PlayTest {};

TEST_F(LevelLoadTest, OnlyBoughtMachinesShowAndOnlyTheCurrentCheckpoint) {
  // Owning the big oven does not bring the small one along, which has to stay hidden.
  engine::Prefs::SetInt(GameConstants::BIG_OVEN, 1);
  BuildAndShowOrder({{}});
  EXPECT_FALSE(models->cheeseMachine->activeSelf());
  EXPECT_FALSE(models->smallOven->activeSelf());
  EXPECT_TRUE(models->bigOven->activeSelf());
  EXPECT_FALSE(models->fridge->activeSelf());
  int shown = 0;
  for (const CheckPoint& c : levels->levels[0].checkPoints) shown += c.checkPoint->activeSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(levels->levels[0]
                  .checkPoints[0]
                  .checkPoint->GetComponent<engine::ParticleSystem>()
                  ->isPlaying());
}

TEST_F(LevelLoadTest, HoldPoseAndBikePropsFollowTheDelivery) {
  BuildAndShowOrder({{}, {}});
  AcceptOrder();
  auto* animator = models->player->GetComponent<engine::Animator>();
  // Looks the weight up anew on each call, so it gives the pose at that moment: 1 while the food
  // box is carried, 0 on the bike.
  auto hold = [&] { return animator->GetLayerWeight(animator->GetLayerIndex("LeftHold")); };
  engine::Transform& bike = vehicles->currentVehicle->transform();
  engine::GameObject& rider = bike.GetChild(0)->Find("PlayerModel")->gameObject();
  // Both props hang below the bike's first child, the rider found by name and the food by
  // position, so this path depends on the order of the children.
  engine::GameObject& food = bike.GetChild(0)->GetChild(0)->GetChild(0)->gameObject();
  EXPECT_FALSE(rider.activeSelf());
  EXPECT_FALSE(food.activeSelf());
  EXPECT_EQ(hold(), 0);
  for (int step = 0; step < 3; ++step) {
    ReachCurrent();
    for (int guard = 0; guard < 60 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
         ++guard)
      Frames(1, kQuarter);
    if (step == 1) {
      EXPECT_EQ(hold(), 1) << "the food box is carried";
      EXPECT_EQ(animator->GetLayerWeight(animator->GetLayerIndex("RightHold")), 1);
    }
  }
  EXPECT_TRUE(rider.activeSelf()) << "riding";
  EXPECT_TRUE(food.activeSelf());
  EXPECT_EQ(hold(), 0);
  ReachCurrent();  // the address: off the bike, the food stays on it until the hand-over
  EXPECT_FALSE(rider.activeSelf());
  EXPECT_TRUE(food.activeSelf());
  EXPECT_EQ(hold(), 1);
  // A failure, then the same level again: first checkpoint, first customer, props off.
  levels->LevelFailed();
  // The failure comes while the player is off the bike and the food still shows on it. The restart
  // has to put all of it back: index, customer count, props, hold pose, and the player with no
  // parent.
  RunFor(1);
  manager->StartLevel(false);
  RunFor(1.25);
  EXPECT_EQ(CurrentCheckPoint(), 0);
  EXPECT_EQ(levels->levels[0].customerToDeliver, 0);
  EXPECT_FALSE(rider.activeSelf());
  EXPECT_FALSE(food.activeSelf());
  EXPECT_EQ(hold(), 0);
  EXPECT_FALSE(player->allowWalk);
  EXPECT_EQ(models->player->transform().parent(), nullptr);
  EXPECT_TRUE(models->player->activeSelf());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(LevelLoadTest, DishPicturePaintsBoxesAndVehiclesButNotSmoke) {
  struct Case {
    const char* tag;
    const char* picture;
  };
  // Soup has no picture of its own and falls back to the burger one.
  for (Case c : {Case{"Pizza", "pizza"}, Case{"Fish", "fish"}, Case{"Steak", "steak"},
                 Case{"Trifle", "trifle"}, Case{"Soup", "burger"}}) {
    SCOPED_TRACE(c.tag);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    // The pictures and materials below are set after the scene is built but before its first
    // frame, because the level load that paints them starts with that frame.
    Build({{.dishTag = c.tag}});
    for (const char* name : {"burger", "king", "pizza", "lasagna", "fish", "steak", "trifle"}) {
      auto texture = engine::Texture::Solid(name, engine::Color::white());
      if (std::string(name) == "burger") models->burgerTexture = texture;
      if (std::string(name) == "king") models->kingDealTexture = texture;
      if (std::string(name) == "pizza") models->pizzaTexture = texture;
      if (std::string(name) == "lasagna") models->lasagnaTexture = texture;
      if (std::string(name) == "fish") models->fishTexture = texture;
      if (std::string(name) == "steak") models->steakTexture = texture;
      if (std::string(name) == "trifle") models->trifleTexture = texture;
    }
    auto paint = [](engine::GameObject* target, const char* texture) {
      auto* r = target->AddComponent<engine::MeshRenderer>();
      auto m = std::make_shared<engine::Material>("m");
      m->mainTexture = engine::Texture::Solid(texture, engine::Color::white());
      r->SetSharedMaterial(m);
      return r;
    };
    auto* box = paint(models->foodBox.get(), "Crate");
    auto* van = paint(&models->vehicles[3]->transform().GetChild(0)->gameObject(), "Paint");
    // Smoke is part of a vehicle as well but must keep its own picture, or the exhaust would show
    // the dish.
    auto* smoke =
        paint(&models->vehicles[0]->transform().GetChild(0)->gameObject(), "Exhaust_SMOKE");
    Frames(1);
    RunFor(0.5);
    EXPECT_EQ(box->material()->mainTexture->name, c.picture);
    EXPECT_FALSE(models->vehicles[3]->activeSelf());
    EXPECT_EQ(van->material()->mainTexture->name, c.picture) << "hidden vehicles are painted too";
    EXPECT_EQ(smoke->material()->mainTexture->name, "Exhaust_SMOKE");
  }
}

}  // namespace
}  // namespace game::testing
