// The world's components in the built play scene, as the first level's load leaves them.

#include "game/play/Reach.h"
#include "game/scenes/GamePlayScene.h"
#include "game/screens/PanelEffects.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/TaskHandler.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/joystick/Joystick.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

// Runs the real play scene and checks its world, screens and controls together. Play builds a new
// engine with a stored vehicle choice and gets past the loading cover; PlayOnFoot also waits for
// the order's panel and dismisses it. From the GameManager they return, the tests reach the
// vehicles, panels and joystick, act by direct calls or injected fingers, and run frames before
// checking what moved or was drawn.
class PlaySceneTest : public WorldTest {
 protected:
  // The task list is static and outlives each engine, so it is emptied before and after each test.
  PlaySceneTest() { game::TaskHandler::tasks.clear(); }
  ~PlaySceneTest() override {
    // The engine goes first, so whatever its teardown does to the task list happens before the
    // list is emptied for the next test.
    engine_.reset();
    game::TaskHandler::tasks.clear();
  }

  // The play scene built from the game's content in a fresh engine, past the first level's
  // loading cover, with `vehicle` as the stored choice; null when it did not come up.
  game::GameManager* Play(int vehicle) {
    engine_ = std::make_unique<engine::Engine>();
    game::TaskHandler::tasks.clear();
    // The choice has to be stored before the scene loads, because the load decides which vehicle
    // is parked and shown.
    engine::Prefs::SetInt("food_selected_vehicle", vehicle);
    engine_->RegisterScene("GamePlay", 1, game::BuildGamePlayScene);
    if (!engine_->LoadScene("GamePlay")) return nullptr;
    // Five long steps of a quarter second make 1.25 seconds, enough to pass the loading cover in
    // few frames.
    Frames(5, 0.25);
    return game::GameManager::Instance();
  }
  // Past the order's panel, on foot.
  game::GameManager* PlayOnFoot(int vehicle) {
    game::GameManager* gm = Play(vehicle);
    if (!gm) return nullptr;
    // The panel comes up some time after the load. The wait ends after 600 frames, ten seconds at
    // sixty a second, even if the panel never appears.
    for (int i = 0; i < 600 && !gm->uiManager->alertPanel->activeSelf(); ++i) Frames(1);
    gm->DismissDescriptionPanel();
    Frames(2);
    return gm;
  }
  // Whether anything of the object reaches the screen this frame.
  bool Drawn(const GameObject* object) {
    // Looks through what the UI will really draw, because an object can be active and still be
    // kept off the screen. The object's own graphic counts as well as those below it.
    for (const auto& item : engine_->System<engine::UISystem>().DrawList())
      if (item.graphic->transform().IsChildOf(&object->transform()) ||
          &item.graphic->transform() == &object->transform())
        return true;
    return false;
  }
};

TEST_F(PlaySceneTest, TheFirstLoadParksTheChosenVehicleHidesTheOthersAndPaintsThemAll) {
  game::GameManager* gm = Play(2);
  ASSERT_NE(gm, nullptr);
  game::VehicleController& v = *gm->vehicleController;
  game::GameModels& m = *gm->gameModels;
  ASSERT_EQ(v.currentVehicle.get(), m.vehicles[2].get());
  ASSERT_EQ(gm->levelManager->CurrentLevel(), 0);
  GameObject* dish = gm->levelManager->CurrentRecord()->probeItems[0].get();
  // Fixes the first level's dish, on which the picture expected further down depends.
  ASSERT_EQ(dish->tag, "Trifle");
  // The hidden vehicles are checked as well: parking and painting must reach all four, while only
  // the chosen one is active.
  for (size_t i = 0; i < 4; ++i) {
    GameObject* vehicle = m.vehicles[i].get();
    SCOPED_TRACE(vehicle->name);
    EXPECT_EQ(vehicle->activeSelf(), i == 2);
    EXPECT_EQ(vehicle->GetComponent<engine::Rigidbody>()->constraints(), 126);
    EXPECT_FALSE(vehicle->GetComponent<game::PointerFollow>()->enabled());
    // The dish picture shows on the bike's food box and on the van's sign.
    engine::Transform* painted =
        vehicle->transform().Find(i < 2 ? "Lean/Carrier/FoodBox/Box" : "SignLeft");
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(TextureOf(painted->gameObject().GetComponent<engine::MeshRenderer>()),
              m.trifleTexture->name);
  }
  EXPECT_TRUE(gm->settingManager->playerCamera->activeSelf());
  EXPECT_TRUE(gm->uiManager->playerControlPanel->activeSelf());
  EXPECT_FALSE(m.clock->activeSelf());
  EXPECT_EQ(m.player->transform().parent(), nullptr);
  // The walking camera sits behind the cook, so the dish the cook walks to is in view.
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const Vector3 cook = m.player->transform().position();
  // Both directions have length one, so a dot product above 0.5 means the camera looks within 60
  // degrees of the way the cook faces.
  EXPECT_GT(Vector3::Dot(camera->transform().forward(), m.player->transform().forward()), 0.5f);
  // A negative product puts the camera on the far side of the cook from where the cook is facing.
  EXPECT_LT(Vector3::Dot(camera->transform().position() - cook, m.player->transform().forward()),
            0);
  const Vector3 seen = camera->WorldToScreenPoint(dish->transform().position());
  // A positive z means the dish is in front of the camera; without that, x and y could fall inside
  // the screen for a point behind it.
  EXPECT_GT(seen.z, 0);
  EXPECT_GT(seen.x, 0);
  EXPECT_LT(seen.x, 1920);
  EXPECT_GT(seen.y, 0);
  EXPECT_LT(seen.y, 1080);
}

// The x angle (forward swing) of a part's local rotation, in -180..180.
float Swing(const Transform* part) {
  const float x = part->localEulerAngles().x;
  // An angle of 350 becomes -10, so a small backward swing stays close to a small forward one and
  // can be compared with it.
  return x > 180 ? x - 360 : x;
}

TEST_F(PlaySceneTest, TheCookSwingsItsLegsWalkingCarriesWithBothArmsAndTheRiderLeansBackReversing) {
  game::GameManager* gm = Play(0);
  ASSERT_NE(gm, nullptr);
  GameObject* cook = gm->gameModels->player.get();
  Transform* leg = cook->transform().Find("LeftLeg");
  Transform* leftArm = cook->transform().Find("Body/LeftArm");
  Transform* rightArm = cook->transform().Find("Body/RightArm");
  ASSERT_TRUE(leg && leftArm && rightArm);
  // The angles while walking are judged against this resting angle, so it is read before the cook
  // moves.
  const float rest = Swing(leg);

  SCOPED_TRACE("walking swings the legs both ways; standing still brings them back");
  // Walking is allowed directly here, which saves waiting for the order's panel and dismissing it.
  gm->settingManager->allowPlayerControls = true;
  joystick::Joystick* stick = gm->playerController->joystick.get();
  ASSERT_NE(stick, nullptr);
  stick->SetScriptedHold(0, 1);
  // Both extremes are collected over a second of walking, because a single reading could catch the
  // leg in mid-swing.
  float lowest = rest, highest = rest;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    lowest = std::min(lowest, Swing(leg));
    highest = std::max(highest, Swing(leg));
  }
  EXPECT_LT(lowest, rest - 15);
  EXPECT_GT(highest, rest + 15);
  stick->ReleaseScriptedHold();
  Frames(60);
  EXPECT_NEAR(Swing(leg), rest, 1);

  SCOPED_TRACE("with the dish picked up both arms reach forward under it");
  // Reach reports success with an empty text.
  ASSERT_EQ(game::Reach(), "");
  // 840 frames are fourteen seconds, time for the pick-up to run its course. The checkpoint is
  // then asserted, so the arms are not judged halfway.
  Frames(60 * 14);
  ASSERT_EQ(gm->levelManager->CurrentRecord()->currentCheckPoint, 1) << "the pick-up ended";
  // The arms hang down from their joint, so reaching forward is a negative angle. The body stands
  // up from its own, so further down bending forward is positive.
  EXPECT_LT(Swing(leftArm), -40);
  EXPECT_LT(Swing(rightArm), -40);

  SCOPED_TRACE("on the bike the rider sits up, and leans back once it backs up");
  gm->vehicleController->SetVehicle(true);
  GameObject* bike = gm->vehicleController->currentVehicle.get();
  // The rider is a separate figure under the bike's first child, not the cook object used above.
  Transform* rider = bike->transform().GetChild(0)->Find("PlayerModel");
  ASSERT_TRUE(rider && rider->gameObject().activeInHierarchy());
  Transform* body = rider->Find("Body");
  Frames(10);
  EXPECT_GT(Swing(body), 10) << "bent over the handlebar";
  bike->GetComponent<bikekit::BikeController>()->HoldInput(-1, 0);
  // The lean depends on really moving backwards, so the bike gets three seconds of held reverse
  // input first.
  Frames(60 * 3);
  EXPECT_LT(Swing(body), 0) << "leaning back";
}

// The middle of an on-screen button, in screen pixels.
engine::Vector2 MiddleOf(Transform* button) {
  Vector3 corners[4];
  button->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
  // Corners 0 and 2 are opposite each other, so their average is the middle: (100, 50) and (300,
  // 150) give (200, 100).
  return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

TEST_F(PlaySceneTest, TheOnScreenPedalAndSteeringDriveTheMountedVehicle) {
  struct Case {
    int vehicle;
    const char* panel;
  };
  // Vehicles 0 and 1 are the bikes and 2 and 3 the vans, and each pair has its own panel of
  // buttons.
  for (const Case c : {Case{0, "BikeControls"}, Case{1, "BikeControls"}, Case{2, "CarControls"},
                       Case{3, "CarControls"}}) {
    SCOPED_TRACE(c.vehicle);
    game::GameManager* gm = Play(c.vehicle);
    ASSERT_NE(gm, nullptr);
    // The order's panel and its shade take every touch while it is up: read it first.
    for (int i = 0; i < 600 && !gm->uiManager->alertPanel->activeSelf(); ++i) Frames(1);
    gm->DismissDescriptionPanel();
    Frames(2);
    // Mounting and switching the controls are separate steps. GetVehicleControls names the mode
    // that fits the vehicle, and SetCamera then shows the matching panel.
    gm->vehicleController->SetVehicle(true);
    gm->settingManager->SetCamera(gm->vehicleController->GetVehicleControls());
    Frames(2);
    GameObject* vehicle = gm->vehicleController->currentVehicle.get();
    GameObject* panelObject = engine_->FindByPath(std::string("Canvas/Controls/") + c.panel);
    ASSERT_TRUE(panelObject && panelObject->activeInHierarchy());
    Transform* panel = &panelObject->transform();
    // Position, heading and yaw are taken before the first touch, so the later checks measure only
    // what the buttons did.
    const Vector3 start = vehicle->transform().position();
    const Vector3 ahead = vehicle->transform().forward();
    const float yaw = vehicle->transform().eulerAngles().y;

    const engine::Vector2 pedal = MiddleOf(panel->Find("Accelerate"));
    const engine::Vector2 right = MiddleOf(panel->Find("Right"));
    engine::Input::InjectFinger(1, engine::Input::Finger::Down, pedal.x, pedal.y);
    Frames(60);
    // Only the distance along the starting direction counts, so sliding sideways or rolling back
    // would not pass.
    EXPECT_GT(Vector3::Dot(vehicle->transform().position() - start, ahead), 2) << "went ahead";
    // A second finger steers while the first stays on the pedal, so both buttons must work at the
    // same time.
    engine::Input::InjectFinger(2, engine::Input::Finger::Down, right.x, right.y);
    Frames(30);
    // Yaw wraps at 360, so the difference is brought into -180 to 180: going from 350 to 10 gives
    // -340, which becomes a right turn of 20.
    const float turned = std::remainder(vehicle->transform().eulerAngles().y - yaw, 360.0f);
    EXPECT_GT(turned, 5) << "turned right";
    // Both fingers are lifted and the release is processed before the next vehicle is loaded, so
    // no press carries over.
    engine::Input::InjectFinger(1, engine::Input::Finger::Up, pedal.x, pedal.y);
    engine::Input::InjectFinger(2, engine::Input::Finger::Up, right.x, right.y);
    Frames(2);
  }
}

TEST_F(PlaySceneTest, OnWideScreensTheHudKeepsToItsCornerAndTheLoadingCoverFillsTheScreen) {
  // A 16:9 screen, a wider 20:9 one and a squarer 4:3 one.
  for (const Vector2 screen : {Vector2{1920, 1080}, Vector2{2400, 1080}, Vector2{2048, 1536}}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    // The size is set before the scene is built, so the layout is worked out for it from the
    // start.
    engine::Screen::SetResolution(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ASSERT_NE(Play(0), nullptr);
    for (const char* path : {"Canvas/HUD/PauseButton", "Canvas/HUD/EarnCoinsButton"}) {
      GameObject* button = engine_->FindByPath(path);
      ASSERT_NE(button, nullptr) << path;
      Vector3 corners[4];
      button->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
      const float left = std::min(corners[0].x, corners[1].x);
      const float top = std::max(corners[1].y, corners[2].y);
      EXPECT_GT(left, 0) << path;
      // The limits grow with the screen: at 2400 by 1080 the left edge must be within 120 pixels
      // and the top above 810.
      EXPECT_LT(left, 0.05f * screen.x) << path << " is near the left edge";
      EXPECT_LT(top, screen.y) << path;
      EXPECT_GT(top, 0.75f * screen.y) << path << " is near the top";
    }
    Vector3 cover[4];
    engine_->FindByPath("Canvas/LevelLoader")
        ->GetComponent<engine::RectTransform>()
        ->GetWorldCorners(cover);
    // Corner 0 is the lower left and corner 2 the upper right. The cover may stick out past the
    // screen but must not leave a gap.
    EXPECT_LE(cover[0].x, 0);
    EXPECT_LE(cover[0].y, 0);
    EXPECT_GE(cover[2].x, screen.x);
    EXPECT_GE(cover[2].y, screen.y);
  }
}

}  // namespace
}  // namespace world_test

namespace world_test {
namespace {

TEST_F(PlaySceneTest, PanelsHideTheHudButtonsKeepTheTimerOnTopAndAWinCelebrates) {
  game::GameManager* gm = Play(0);
  ASSERT_NE(gm, nullptr);
  for (int i = 0; i < 600 && !gm->uiManager->alertPanel->activeSelf(); ++i) Frames(1);
  gm->DismissDescriptionPanel();
  Frames(2);
  GameObject* pause = engine_->FindByPath("Canvas/HUD/PauseButton");
  GameObject* earn = engine_->FindByPath("Canvas/HUD/EarnCoinsButton");
  ASSERT_TRUE(pause && earn);
  ASSERT_TRUE(pause->activeSelf() && earn->activeSelf());

  GameObject* complete = gm->uiManager->levelCompletePanel.get();
  GameObject* paused = gm->uiManager->pausePanel.get();
  complete->SetActive(true);
  // The HUD reacts to a panel during the next frame and not inside SetActive, so a frame has to
  // run before each check.
  Frames(1);
  EXPECT_FALSE(pause->activeSelf()) << "no pause button over the result";
  EXPECT_FALSE(earn->activeSelf());
  // The shade dims the level; the timer is drawn after every panel, so none hides it.
  GameObject* shade = engine_->FindByPath("Canvas/LevelCompletePanel/Shade");
  ASSERT_NE(shade, nullptr);
  EXPECT_GT(shade->GetComponent<engine::Image>()->color().a, 0.3f);
  Transform* timer = &gm->uiManager->timerTxt->gameObject().transform();
  ASSERT_EQ(timer->parent()->gameObject().name, "TimerPlate") << "the figures stay on their plate";
  // Later siblings are drawn over earlier ones. The timer sits on a plate, so it is the plate's
  // parent that is compared with the panel.
  EXPECT_GT(timer->parent()->parent()->GetSiblingIndex(), complete->transform().GetSiblingIndex());
  // At the top middle of the screen, where the plate was laid out.
  Vector3 corners[4];
  timer->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
  // Even the lower edge of the timer must lie in the top fifth of the screen.
  EXPECT_GT(corners[0].y, 0.8f * static_cast<float>(engine::Screen::height()));
  EXPECT_TRUE(timer->gameObject().activeInHierarchy());

  auto* party = complete->GetComponent<game::Celebration>();
  ASSERT_NE(party, nullptr);
  // One frame after the panel opens all the pieces are in the air, so opening it is what starts
  // the burst.
  EXPECT_EQ(party->flying, game::Celebration::kPieces);
  int coins = 0;
  for (int i = 0; i < complete->transform().childCount(); ++i)
    coins += complete->transform().GetChild(i)->gameObject().name == "CoinBurst";
  EXPECT_GT(coins, 5) << "coins among the confetti";

  // Two panels at once: the buttons come back only when the last one closes.
  paused->SetActive(true);
  // The pause panel is opened before the result closes, so there is no moment without a panel in
  // which the buttons could return.
  complete->SetActive(false);
  Frames(1);
  EXPECT_FALSE(pause->activeSelf());
  paused->SetActive(false);
  Frames(1);
  EXPECT_TRUE(pause->activeSelf() && earn->activeSelf());

  // The burst is over in a few seconds and leaves nothing behind, and plays again next time.
  complete->SetActive(true);
  // Reopening the panel starts a second burst. The frames cover its length in seconds at sixty a
  // second, with ten to spare.
  Frames(static_cast<int>(game::Celebration::kSeconds * 60) + 10);
  EXPECT_EQ(party->flying, 0);
  int left = 0;
  for (int i = 0; i < complete->transform().childCount(); ++i)
    left += complete->transform().GetChild(i)->gameObject().name == "Confetti";
  EXPECT_EQ(left, 0);
}

TEST_F(PlaySceneTest, TheThumbControlsHideUnderEveryPanelAndComeBackInTheModeOfTheMoment) {
  game::GameManager* gm = PlayOnFoot(0);
  ASSERT_NE(gm, nullptr);
  game::UIManager& ui = *gm->uiManager;
  GameObject* stick = &gm->playerController->joystick->gameObject();
  GameObject* bike = ui.bikeControlPanel.get();
  GameObject* pauseButton = engine_->FindByPath("Canvas/HUD/PauseButton");
  ASSERT_TRUE(pauseButton);
  ASSERT_TRUE(Drawn(stick)) << "the joystick shows on foot";

  struct Case {
    const char* name;
    GameObject* panel;
  };
  // Seven panels, each opened alone, so one that fails to hide the controls is named in the trace.
  // The ad wait comes from loadAds and not from the UI manager.
  const Case panels[] = {{"order", ui.alertPanel.get()},
                         {"pause", ui.pausePanel.get()},
                         {"failure", ui.levelFailedPanel.get()},
                         {"level complete", ui.levelCompletePanel.get()},
                         {"game complete", ui.gameCompletePanel.get()},
                         {"offer", ui.earnCoinPanel.get()},
                         {"ad wait", &gm->loadAds->gameObject()}};
  for (const Case& c : panels) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.panel, nullptr);
    c.panel->SetActive(true);
    Frames(1);
    // What is drawn is checked and not the active flag, because the joystick may be hidden without
    // being switched off.
    EXPECT_FALSE(Drawn(stick));
    EXPECT_FALSE(pauseButton->activeInHierarchy());
    c.panel->SetActive(false);
    Frames(1);
    EXPECT_TRUE(Drawn(stick)) << "back when the panel closes";
    EXPECT_TRUE(pauseButton->activeInHierarchy());
  }

  // The mode changes under a panel: nothing shows until it closes, then the new mode's controls.
  ui.pausePanel->SetActive(true);
  // Riding begins while the pause panel is still open. The new mode has to be remembered and its
  // controls held back until the panel closes.
  gm->vehicleController->SetVehicle(true);
  gm->settingManager->SetCamera(gm->vehicleController->GetVehicleControls());
  Frames(1);
  EXPECT_FALSE(Drawn(bike));
  EXPECT_FALSE(Drawn(stick));
  ui.pausePanel->SetActive(false);
  Frames(1);
  EXPECT_TRUE(Drawn(bike));
  EXPECT_FALSE(Drawn(stick)) << "no joystick while riding";
  // And back on foot under two stacked panels, shown only when the last one closes.
  ui.levelCompletePanel->SetActive(true);
  ui.pausePanel->SetActive(true);
  gm->settingManager->SetCamera(Controls::PLAYER);
  // The panel opened first closes first, so hiding must depend on whether any panel is still open,
  // not on the latest one to close.
  ui.levelCompletePanel->SetActive(false);
  Frames(1);
  EXPECT_FALSE(Drawn(stick));
  ui.pausePanel->SetActive(false);
  Frames(1);
  EXPECT_TRUE(Drawn(stick));
  EXPECT_FALSE(Drawn(bike));

  // A panel opening and closing during the clock close-up leaves the joystick to the close-up.
  gm->settingManager->SetClockCamera(true);
  Frames(1);
  EXPECT_FALSE(Drawn(stick)) << "no joystick over the clock";
  ui.pausePanel->SetActive(true);
  Frames(1);
  // The joystick is hidden for two separate reasons here, the panel and the close-up. Closing the
  // panel removes only one, so it stays hidden until the close-up ends too.
  ui.pausePanel->SetActive(false);
  Frames(1);
  EXPECT_FALSE(Drawn(stick)) << "still the close-up";
  gm->settingManager->SetClockCamera(false);
  Frames(1);
  EXPECT_TRUE(Drawn(stick));

  // A scripted hold, as the driver and the autopilot give, outlasts a panel.
  joystick::Joystick* hold = gm->playerController->joystick.get();
  // The hold is set once. Under the panel it reads zero but is not lost, and it reads 1 again
  // after the panel closes without being given anew.
  hold->SetScriptedHold(0, 1);
  ui.pausePanel->SetActive(true);
  Frames(1);
  EXPECT_EQ(hold->Vertical(), 0) << "nothing steers under the panel";
  ui.pausePanel->SetActive(false);
  Frames(1);
  EXPECT_EQ(hold->Vertical(), 1);
  hold->ReleaseScriptedHold();
}

}  // namespace
}  // namespace world_test
