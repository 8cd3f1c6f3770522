// The guidance a new player steers by, in the real play scene: the arrow over the vehicle, the
// heading-up mini-map with its route line and destination pin. Whichever way the player faces,
// the map and the arrow say the same side.

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/HintLine.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/TimerPlate.h"
#include "game/world/CameraController.h"
#include "game/world/CheckPointMarker.h"
#include "game/world/GameModels.h"
#include "game/world/MapZoom.h"
#include "game/world/PointerFollow.h"
#include "game/world/PointerLook.h"
#include "game/world/SettingManager.h"
#include "game/world/SoundEffects.h"
#include "game/world/VehicleController.h"
#include "platform/carkit/ArcadeHandling.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/input/GamepadAxis.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/joystick/Joystick.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/RouteGuide.h"
#include "platform/rig/FreeLookRig.h"
#include "tests/race/RaceFixture.h"

namespace race {
namespace {

using engine::Vector2;
using engine::Vector3;
using State = game::CheckPoint::State;

constexpr double kStep = 1.0 / 60.0;

class GuidanceTest : public RaceTest {
 protected:
  // The level loaded, the order taken, and the route moved on to the ride, the player on the
  // vehicle as the flow puts him there.
  ::testing::AssertionResult ToTheRide(int level, int vehicle = 2) {
    engine::Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, level);
    engine::Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, level);
    engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, vehicle);
    engine::Prefs::SetInt(game::GameConstants::VAN1_PURCHASED, 1);
    for (const std::string& item :
         {game::GameConstants::CHEESE_MACHINE, game::GameConstants::SMALL_OVEN,
          game::GameConstants::BIG_OVEN, game::GameConstants::REFRIGERATOR})
      engine::Prefs::SetInt(item, 1);
    if (auto r = LoadToOrder(kStep); !r) return r;
    if (auto r = AcceptOrder(kStep); !r) return r;
    game::LevelManager& levels = *manager->levelManager;
    while (levels.CurrentCheckPoint() &&
           levels.CurrentCheckPoint()->checkPointState != State::DELIVER_ITEM)
      levels.AddLevelProgress();
    if (!levels.CurrentCheckPoint()) return ::testing::AssertionFailure() << "no ride";
    manager->vehicleController->SetVehicle(true);
    manager->settingManager->SetCamera(manager->vehicleController->GetVehicleControls());
    Frames(2, kStep);
    return ::testing::AssertionSuccess();
  }

  engine::GameObject& Vehicle() { return *manager->vehicleController->currentVehicle; }
  void Face(float yaw, Vector3 at) {
    Vehicle().transform().SetPosition(at);
    Vehicle().transform().SetEulerAngles({0, yaw, 0});
    if (auto* rb = Vehicle().GetComponent<engine::Rigidbody>()) rb->SetVelocity({});
    Frames(1, kStep);
  }
  // Right of the vehicle's nose is positive: where the arrow over it points.
  float ArrowSide() {
    engine::Transform* arrow = Vehicle().GetComponent<game::PointerFollow>()->pointer.get();
    const Vector3 heading = game::PointerLook::HeadingOf(*arrow);
    return Vector3::Dot(heading, carkit::RightOf(carkit::FlatForward(Vehicle().transform())));
  }
};

// Degrees a side must lie off straight ahead or straight behind to count as a side at all.
constexpr float kSideless = 0.1f;

TEST_F(GuidanceTest, TheMapTurnsWithThePlayerAndItsRouteAndPinAgreeWithTheArrowEveryWay) {
  ASSERT_TRUE(ToTheRide(0));
  auto* map = manager->uiManager->map.get();
  auto* guide = manager->uiManager->navigator.get();
  ASSERT_TRUE(map->rotateWithMarker);
  const Vector3 bay = Vehicle().transform().position();
  int compared = 0;
  // From the bay, and from spots along the way where the first ride goes.
  for (Vector3 at :
       {bay, Vector3{-38, 0, 0}, Vector3{0, 0, 0}, Vector3{70, 0, 0}, Vector3{140, 0, 35}}) {
    for (float yaw : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
      SCOPED_TRACE(fmt::format("at ({}, {}) facing {}", at.x, at.z, yaw));
      Face(yaw, at);
      EXPECT_NEAR(std::remainder(map->heading() - yaw, 360.0f), 0, 0.5f) << "the map turns";
      const std::vector<Vector2>& line = guide->mapPoints();
      ASSERT_GE(line.size(), 2u) << "a route is drawn";
      // Where the line leaves the marker on screen: a few metres along it.
      Vector2 leg{};
      for (size_t i = 1; i < line.size() && leg.Length() < 25 * map->Scale(); ++i)
        leg = line[i] - line[0];
      const float arrow = ArrowSide();
      const Vector2 pin = guide->targetPin->anchoredPosition() - line[0];
      // The pin and the arrow both show where the customer is.
      if (std::fabs(arrow) > kSideless) {
        EXPECT_GT(pin.x * arrow, 0) << "pin at " << pin.x << ", arrow " << arrow;
        ++compared;
      }
      // The route's first leg turns the way the arrow does, unless it runs straight ahead or
      // back, or the arrow does.
      const float legSide = leg.x / std::max(1e-3f, leg.Length());
      if (std::fabs(arrow) > kSideless && std::fabs(legSide) > 0.5f) {
        EXPECT_GT(legSide * arrow, 0) << "leg (" << leg.x << ", " << leg.y << "), arrow " << arrow;
      }
    }
  }
  EXPECT_GT(compared, 20);
}

TEST_F(GuidanceTest, ThePinStandsOnTheMapsEdgeTowardsAFarCustomerAndTheMapZoomsOutToRide) {
  ASSERT_TRUE(ToTheRide(0));
  auto* map = manager->uiManager->map.get();
  auto* guide = manager->uiManager->navigator.get();
  auto* zoom = map->GetComponent<game::MapZoom>();
  ASSERT_NE(zoom, nullptr);
  Frames(120, kStep);
  EXPECT_TRUE(zoom->Riding());
  EXPECT_NEAR(map->worldSpan, zoom->ridingSpan, 1) << "zoomed out while riding";
  Face(90, Vehicle().transform().position());
  ASSERT_TRUE(guide->pinOnEdge()) << "the first customer is beyond the map from the bay";
  const auto* rt = map->GetComponent<engine::RectTransform>();
  const Vector2 pin = guide->targetPin->anchoredPosition() - rt->rect().center();
  EXPECT_NEAR(std::max(std::fabs(pin.x), std::fabs(pin.y)), rt->rect().width / 2 - guide->pinInset,
              1);
  // Close by, the pin stands where the customer is.
  const Vector3 customer =
      manager->levelManager->CurrentCheckPoint()->checkPoint->transform().position();
  Face(0, customer - Vector3{0, 0, 12});
  EXPECT_FALSE(guide->pinOnEdge());
  const Vector2 onMap = map->WorldToMap(customer);
  EXPECT_NEAR((guide->targetPin->anchoredPosition() - onMap).Length(), 0, 0.5f);

  SCOPED_TRACE("on foot the map comes back in");
  game::LevelManager& levels = *manager->levelManager;
  manager->levelState->SetLevelState();  // the address is reached: the player gets off
  Frames(120, kStep);
  ASSERT_EQ(levels.CurrentCheckPoint()->checkPointState, State::ITEM_DELIVERED);
  EXPECT_FALSE(zoom->Riding());
  EXPECT_NEAR(map->worldSpan, zoom->walkingSpan, 1);
}

// Every current checkpoint shows a ring the size of its trigger and a beam; the customer to
// serve is marked from setting off to the hand-over.
TEST_F(GuidanceTest, TheCurrentCheckpointIsRingedAndBeamedAndTheCustomerMarked) {
  engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, 0);
  ASSERT_TRUE(LoadToOrder(kStep));
  ASSERT_TRUE(AcceptOrder(kStep));
  game::LevelManager& levels = *manager->levelManager;
  auto* serve = engine_->FindByPath("ServeMarker")->GetComponent<game::ServeMarker>();
  ASSERT_NE(serve, nullptr);
  for (int step = 0; levels.CurrentLevel() == 0 && step < 5; ++step) {
    const game::CheckPoint& current = *levels.CurrentCheckPoint();
    SCOPED_TRACE(fmt::format("checkpoint {}", step));
    Frames(1, kStep);
    for (const game::CheckPoint& p : levels.CurrentRecord()->checkPoints) {
      auto* marker = p.checkPoint->GetComponent<game::CheckPointMarker>();
      ASSERT_NE(marker, nullptr);
      const bool shown = &p == &current;
      EXPECT_EQ(marker->ring->gameObject().activeInHierarchy(), shown);
      EXPECT_EQ(marker->beam->gameObject().activeInHierarchy(), shown);
    }
    auto* box = current.checkPoint->GetComponent<engine::BoxCollider>();
    const float half = std::max(box->size().x, box->size().z) / 2;
    EXPECT_NEAR(current.checkPoint->GetComponent<game::CheckPointMarker>()->radius,
                std::max(0.6f, half), 1e-3f);
    const bool serving = current.checkPointState == State::DELIVER_ITEM ||
                         current.checkPointState == State::ITEM_DELIVERED;
    EXPECT_EQ(serve->chevron->gameObject().activeSelf(), serving);
    if (serving) {
      const Vector3 customer = manager->gameModels->Customer()->transform().position();
      EXPECT_NEAR(Vector3::Distance(serve->transform().position(), customer), 0, 0.05f);
    }
    levels.AddLevelProgress();
  }
}

// The hint line through level 1, step by step, as the flow itself runs it: the walk, the
// cooking with its seconds and bar, the box, the bike, the ride, the hand-over.
TEST_F(GuidanceTest, TheHintLineNamesEachStepOfTheFirstLevel) {
  engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, 0);
  ASSERT_TRUE(LoadToOrder(kStep));
  ASSERT_TRUE(AcceptOrder(kStep));
  auto* hint = engine_->FindByPath("Canvas/HUD")->GetComponent<game::HintLine>();
  ASSERT_NE(hint, nullptr);
  auto shown = [&] {
    Frames(1, kStep);
    return hint->plate->activeSelf() ? hint->line->text() : std::string("<none>");
  };
  game::LevelManager& levels = *manager->levelManager;
  EXPECT_EQ(shown(), "Walk to the glowing ring");
  // The machine reached: the clock sweeps and the line counts down over a filling bar.
  levels.CurrentCheckPoint()->checkPoint->SetActive(false);
  manager->OnCheckPointComplete();
  Frames(60 * 3, kStep);
  EXPECT_EQ(shown(), "Cooking\u2026 9 s");
  EXPECT_TRUE(hint->cookingBar->gameObject().activeInHierarchy());
  const float early = hint->cookingBar->fillAmount();
  Frames(60 * 5, kStep);
  EXPECT_EQ(shown(), "Cooking\u2026 4 s");
  EXPECT_GT(hint->cookingBar->fillAmount(), early + 0.35f);
  Frames(60 * 5, kStep);
  ASSERT_EQ(levels.CurrentCheckPoint()->checkPointState, State::DROP_ITEM_IN_BOX);
  EXPECT_EQ(shown(), "Put the dish in the food box");
  EXPECT_FALSE(hint->cookingBar->gameObject().activeSelf());
  const std::vector<std::string> rest = {"Get on the bike", "Follow the arrow to the customer",
                                         "Hand over the food"};
  for (const std::string& expected : rest) {
    levels.CurrentCheckPoint()->checkPoint->SetActive(false);
    manager->OnCheckPointComplete();
    Frames(60, kStep);
    EXPECT_EQ(shown(), expected);
  }
}

// A rectangle on the screen, in pixels.
struct ScreenBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Overlaps(const ScreenBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  bool Inside(float w, float h) const {
    return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h && x1 > x0;
  }
  std::string Text() const {
    return fmt::format("({:.0f}, {:.0f})-({:.0f}, {:.0f})", x0, y0, x1, y1);
  }
};

ScreenBox OnScreen(const engine::RectTransform& rt) {
  ScreenBox box;
  for (const Vector3& c : rt.worldCorners()) box.Add(c.x, c.y);
  return box;
}

// Where the drawn chevron of an arrow lands in the main camera's picture.
ScreenBox ChevronOnScreen(engine::Transform& arrow) {
  ScreenBox box;
  auto* look = arrow.gameObject().GetComponent<game::PointerLook>();
  if (!look || !look->chevron) return box;
  auto* mesh = look->chevron->gameObject().GetComponent<engine::MeshRenderer>();
  const engine::Camera* camera = engine::Camera::main();
  if (!mesh || !camera) return box;
  const engine::Bounds b = mesh->bounds();
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner = b.center + Vector3{(i & 1 ? 1.0f : -1.0f) * b.extents.x,
                                              (i & 2 ? 1.0f : -1.0f) * b.extents.y,
                                              (i & 4 ? 1.0f : -1.0f) * b.extents.z};
    const Vector3 p = camera->WorldToScreenPoint(corner);
    if (p.z <= 0) return ScreenBox{};  // behind the camera: nothing to compare
    box.Add(p.x, p.y);
  }
  return box;
}

// The hint line stays clear of the arrow over the cook (or the vehicle) from the walking camera
// at every height of its orbit and from both chase cameras, and of the timer and every control,
// on a 16:9 and a wide phone screen.
TEST_F(GuidanceTest, TheHintLineLeavesTheArrowTheTimerAndTheControlsClearAtBothSizes) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{2400, 1080}}) {
    const std::string at = fmt::format("{}x{}", size.w, size.h);
    const float w = float(size.w), h = float(size.h);
    // The walking camera round the cook at the first step, then each vehicle's chase camera
    // on the ride.
    for (int vehicle : {-1, 0, 2}) {
      SCOPED_TRACE(fmt::format("{}, {}", at,
                               vehicle < 0    ? "walking"
                               : vehicle == 0 ? "motorbike"
                                              : "van"));
      engine_.reset();
      engine::Prefs::Install(nullptr);
      engine_ = std::make_unique<engine::Engine>();
      engine::Screen::SetResolution(size.w, size.h);
      if (vehicle < 0) {
        engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, 0);
        ASSERT_TRUE(LoadToOrder(kStep));
        ASSERT_TRUE(AcceptOrder(kStep));
      } else {
        ASSERT_TRUE(ToTheRide(0, vehicle));
      }
      auto* hint = engine_->FindByPath("Canvas/HUD")->GetComponent<game::HintLine>();
      ASSERT_NE(hint, nullptr);
      engine::RectTransform* plateRect = hint->plate->GetComponent<engine::RectTransform>();
      game::UIManager& ui = *manager->uiManager;

      std::vector<std::pair<std::string, engine::RectTransform*>> controls = {
          {"timer", engine_->FindByPath("Canvas/TimerLayer/TimerPlate")
                        ->GetComponent<engine::RectTransform>()},
          {"pause",
           engine_->FindByPath("Canvas/HUD/PauseButton")->GetComponent<engine::RectTransform>()},
          {"+50", engine_->FindByPath("Canvas/HUD/EarnCoinsButton")
                      ->GetComponent<engine::RectTransform>()},
          {"mini-map", ui.map->GetComponent<engine::RectTransform>()},
          {"joystick", manager->playerController->joystick->GetComponent<engine::RectTransform>()},
      };
      for (engine::GameObject* panel : {ui.bikeControlPanel.get(), ui.carControlPanel.get()})
        for (int i = 0; i < panel->transform().childCount(); ++i)
          controls.push_back(
              {panel->name + "/" + panel->transform().GetChild(i)->gameObject().name,
               panel->transform().GetChild(i)->gameObject().GetComponent<engine::RectTransform>()});

      std::vector<std::function<void()>> views;
      rig::FreeLookRig* freeLook =
          manager->settingManager->playerCamera->GetComponent<rig::FreeLookRig>();
      if (vehicle < 0) {
        ASSERT_NE(freeLook, nullptr);
        for (float height : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
          for (float bearing : {135.0f, 180.0f, 225.0f})
            views.push_back([=] {
              freeLook->SetVerticalValue(height);
              freeLook->SetHorizontalValue(bearing);
            });
      } else {
        views.push_back([] {});
      }
      engine::Transform* arrow = vehicle < 0
                                     ? manager->playerController->pointer.get()
                                     : Vehicle().GetComponent<game::PointerFollow>()->pointer.get();
      ASSERT_NE(arrow, nullptr);
      for (size_t v = 0; v < views.size(); ++v) {
        views[v]();
        Frames(vehicle < 0 ? 10 : 90, kStep);
        ASSERT_TRUE(hint->plate->activeInHierarchy()) << "view " << v;
        const ScreenBox plate = OnScreen(*plateRect);
        ASSERT_TRUE(plate.Inside(w, h)) << plate.Text();
        // Large: the line's letters are at least as tall, on the screen, as on a 1080p layout.
        EXPECT_GE(plate.y1 - plate.y0, 0.09f * h) << plate.Text();
        const ScreenBox chevron = ChevronOnScreen(*arrow);
        // Seen, if only in part: from the lowest orbit its top leaves the picture.
        ASSERT_TRUE(chevron.Overlaps(ScreenBox{0, 0, w, h}))
            << "view " << v << ": the arrow is in the picture, " << chevron.Text();
        EXPECT_FALSE(plate.Overlaps(chevron))
            << "view " << v << ": hint " << plate.Text() << ", arrow " << chevron.Text();
      }
      const ScreenBox plate = OnScreen(*plateRect);
      for (const auto& [name, rect] : controls) {
        ASSERT_NE(rect, nullptr) << name;
        const ScreenBox box = OnScreen(*rect);
        ASSERT_TRUE(box.Overlaps(ScreenBox{0, 0, w, h})) << name << " " << box.Text();
        EXPECT_FALSE(plate.Overlaps(box)) << name << " " << box.Text() << ", hint " << plate.Text();
      }
    }
  }
}

// After the first three levels the line waits until the player is lost, unless the stored
// choice turns it on; a stored value that means neither is named and read as off.
// The walking camera swings round behind the walking cook by itself, unless the player looks: a
// finger on the view (dragging or resting) or the game controller's right stick holds it, and
// for a while after the finger lifts the view stays where the player put it.
TEST_F(GuidanceTest, TheWalkingCameraComesRoundBehindTheCookUnlessThePlayerLooks) {
  enum class Look { None, FingerResting, RightStick, AfterADrag };
  struct Case {
    const char* name;
    Look look;
  };
  const Case cases[] = {
      {"nobody looking", Look::None},
      {"a finger resting on the view", Look::FingerResting},
      {"the right stick held", Look::RightStick},
      {"just after a drag", Look::AfterADrag},
  };
  constexpr int kThumb = 3, kFinger = 7;
  const Vector2 spot{960, 540};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine_ = std::make_unique<engine::Engine>();
    ASSERT_TRUE(LoadToOrder(kStep));
    ASSERT_TRUE(AcceptOrder(kStep));
    rig::FreeLookRig* freeLook =
        manager->settingManager->playerCamera->GetComponent<rig::FreeLookRig>();
    ASSERT_NE(freeLook, nullptr);
    joystick::Joystick* stick = manager->playerController->joystick.get();
    engine::Transform& cook = manager->gameModels->player->transform();
    auto behind = [&] {
      const Vector3 f = cook.forward();
      return std::fabs(std::remainder(
          freeLook->horizontalValue() - std::atan2(f.x, f.z) * engine::kRad2Deg - 180, 360.0f));
    };
    if (c.look == Look::FingerResting)
      engine::Input::InjectFinger(kFinger, engine::Input::Finger::Down, spot.x, spot.y);
    if (c.look == Look::RightStick)
      engine::Input::InjectGamepadAxis(engine::GamepadAxis::RightX, 0.5f);
    if (c.look == Look::AfterADrag) {
      engine::Input::InjectFinger(kFinger, engine::Input::Finger::Down, spot.x, spot.y);
      Frames(1, kStep);
      for (int i = 1; i <= 10; ++i) {
        engine::Input::InjectFinger(kFinger, engine::Input::Finger::Move, spot.x + 15 * i, spot.y);
        Frames(1, kStep);
      }
      engine::Input::InjectFinger(kFinger, engine::Input::Finger::Up, spot.x + 150, spot.y);
      Frames(1, kStep);
    }
    // A thumb on the joystick pushed full right: the cook turns a quarter away from the camera.
    const double swungBefore = freeLook->recentredDegrees();
    const float bearingBefore = freeLook->horizontalValue();
    const auto base = stick->GetComponent<engine::RectTransform>()->worldCorners();
    const Vector2 middle{(base[0].x + base[2].x) / 2, (base[0].y + base[2].y) / 2};
    engine::Input::InjectFinger(kThumb, engine::Input::Finger::Down, middle.x, middle.y);
    Frames(1, kStep);
    engine::Input::InjectFinger(kThumb, engine::Input::Finger::Move,
                                middle.x + (base[2].x - base[0].x) / 2, middle.y);
    Frames(1, kStep);
    ASSERT_TRUE(stick->isHeld());
    ASSERT_GT(stick->Horizontal(), 0.9f);
    if (c.look == Look::AfterADrag) {
      Frames(static_cast<int>((game::CameraController::kRecentreWait - 0.3) / kStep), kStep);
      EXPECT_DOUBLE_EQ(freeLook->recentredDegrees(), swungBefore) << "not yet";
      EXPECT_NEAR(std::remainder(freeLook->horizontalValue() - bearingBefore, 360.0f), 0, 0.01f);
    }
    Frames(static_cast<int>(3 / kStep), kStep);
    if (c.look == Look::None || c.look == Look::AfterADrag) {
      EXPECT_LT(behind(), 5.0f);
    } else {
      EXPECT_DOUBLE_EQ(freeLook->recentredDegrees(), swungBefore);
      // The stick turns the view itself; a resting finger leaves it a quarter off.
      if (c.look == Look::FingerResting) {
        EXPECT_GT(behind(), 45.0f);
      }
    }
    engine::Input::InjectFinger(kThumb, engine::Input::Finger::Up, 0, 0);
    if (c.look == Look::FingerResting)
      engine::Input::InjectFinger(kFinger, engine::Input::Finger::Up, spot.x, spot.y);
    if (c.look == Look::RightStick)
      engine::Input::InjectGamepadAxis(engine::GamepadAxis::RightX, 0);
    Frames(1, kStep);
  }
}

TEST_F(GuidanceTest, LaterLevelsHintOnlyWhenLostOrWhenTheStoredChoiceSaysSo) {
  engine::Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, 3);
  engine::Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, 3);
  engine::Prefs::SetInt(game::HintLine::kHintsKey, 7);
  ASSERT_TRUE(LoadToOrder(kStep));
  ASSERT_TRUE(AcceptOrder(kStep));
  auto* hint = engine_->FindByPath("Canvas/HUD")->GetComponent<game::HintLine>();
  Frames(60, kStep);
  EXPECT_FALSE(hint->plate->activeSelf()) << "level 4 and a stored 7: off";
  const std::vector<std::string> warnings = log.At(engine::LogLevel::Warning);
  ASSERT_FALSE(warnings.empty());
  EXPECT_THAT(warnings.back(), ::testing::HasSubstr("\"food_hints\" is 7"));
  // Standing still: after a while the line comes to help.
  Frames(60 * 9, kStep);
  EXPECT_TRUE(hint->lost());
  EXPECT_TRUE(hint->plate->activeSelf());
  EXPECT_EQ(hint->line->text(), "Walk to the glowing ring");
  // Walking towards the machine puts it away again.
  engine::Transform& cook = manager->gameModels->player->transform();
  const Vector3 target =
      manager->levelManager->CurrentCheckPoint()->checkPoint->transform().position();
  cook.SetPosition(cook.position() + (target - cook.position()) * 0.5f);
  Frames(2, kStep);
  EXPECT_FALSE(hint->plate->activeSelf());
  engine::Prefs::SetInt(game::HintLine::kHintsKey, 1);
  Frames(2, kStep);
  EXPECT_TRUE(hint->plate->activeSelf()) << "the stored choice turns it on";
}

// Every sound that starts while frames run: the effects by name, and any other source of the
// scene (a tick of its own, an engine) by its object's name.
class SoundStarts {
 public:
  explicit SoundStarts(const engine::Engine& e) : engine_(e) {
    if (const game::SoundEffects* fx = game::SoundEffects::Instance()) played_ = fx->played;
    Sample();
    started.clear();
  }
  void Sample() {
    if (const game::SoundEffects* fx = game::SoundEffects::Instance()) {
      for (int i = played_; i < fx->played; ++i)
        started.push_back(i + 1 == fx->played ? fx->lastEffect : "<effect>");
      played_ = fx->played;
    }
    std::set<const engine::AudioSource*> voices;
    if (const game::SoundEffects* fx = game::SoundEffects::Instance())
      for (const auto& v : fx->voices) voices.insert(v.get());
    for (engine::GameObject* root : engine_.AllRoots())
      for (engine::AudioSource* s : root->GetComponentsInChildren<engine::AudioSource>(true)) {
        if (voices.count(s)) continue;
        const bool playing = s->isPlaying();
        const float at = s->time();
        auto [seen, fresh] = last_.try_emplace(s, Seen{playing, at, s->clip().get()});
        if (!fresh && playing &&
            (!seen->second.playing || at < seen->second.at || s->clip().get() != seen->second.clip))
          started.push_back(s->gameObject().name);
        seen->second = {playing, at, s->clip().get()};
      }
  }
  std::vector<std::string> started;

 private:
  struct Seen {
    bool playing;
    float at;
    const engine::AudioClip* clip;
  };
  const engine::Engine& engine_;
  int played_ = 0;
  std::map<const engine::AudioSource*, Seen> last_;
};

// In a level's last ten seconds one cue sounds, the low-time beep once a second, and nothing
// else: neither a second alarm of the timer's nor, when the cook waits at the machine then, the
// kitchen clock's tick.
TEST_F(GuidanceTest, TheLastTenSecondsHaveOneCueABeepEachSecond) {
  struct Case {
    const char* where;
    bool atTheClock;
  };
  for (const Case& c :
       {Case{"standing in the kitchen", false}, Case{"waiting at the clock", true}}) {
    SCOPED_TRACE(c.where);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    ASSERT_TRUE(LoadToOrder(kStep));
    ASSERT_TRUE(AcceptOrder(kStep));
    if (c.atTheClock) {
      manager->levelManager->CurrentCheckPoint()->checkPoint->SetActive(false);
      manager->OnCheckPointComplete();
      Frames(50, kStep);
      ASSERT_TRUE(manager->gameModels->clock->activeSelf()) << "the hand sweeps";
      SoundStarts early(*engine_);
      for (int i = 0; i < 30; ++i) {
        Frames(1, kStep);
        early.Sample();
      }
      EXPECT_THAT(early.started, ::testing::Contains("ClockTick")) << "it ticks while time lasts";
    }
    // Short enough that time runs out before the dish is handed out; the hand sweeps through
    // nearly all of it.
    manager->levelTimer->SetLevelTime(game::TimerPlate::kUrgentSeconds + 0.1f, false);
    SoundStarts sounds(*engine_);
    while (manager->levelTimer->TimeLeft() > game::TimerPlate::kUrgentSeconds) {
      Frames(1, kStep);
      sounds.Sample();
    }
    sounds.started.clear();
    // Up to the frame the time is up, which has sounds of its own.
    while (manager->levelTimer->TimeLeft() > static_cast<float>(kStep)) {
      Frames(1, kStep);
      sounds.Sample();
    }
    EXPECT_GE(sounds.started.size(), 9u) << ::testing::PrintToString(sounds.started);
    EXPECT_LE(sounds.started.size(), 10u) << ::testing::PrintToString(sounds.started);
    for (const std::string& s : sounds.started) EXPECT_EQ(s, "LowTime");
  }
}

// The timer reads over every background the town has: its figures keep a contrast of 4.5:1 or
// more with the plate laid over white, black and the town's own colours; in the last ten seconds
// the plate turns urgent, beats and ticks once a second.
TEST_F(GuidanceTest, TheTimerReadsOnAnyBackgroundAndTurnsUrgentInItsLastTenSeconds) {
  using game::TimerPlate;
  for (engine::Color plate : {TimerPlate::kCalm, TimerPlate::kUrgent})
    for (engine::Color back :
         {engine::Color::Hex(0xffffff), engine::Color::Hex(0x000000), engine::Color::Hex(0xf6e3c8),
          engine::Color::Hex(0x9ccc65), engine::Color::Hex(0x87ceeb), engine::Color::Hex(0x5a3a22)})
      EXPECT_GE(TimerPlate::Contrast(TimerPlate::kFigures, TimerPlate::Over(plate, back)), 4.5f)
          << plate.r << " over " << back.r << "," << back.g << "," << back.b;
  EXPECT_LT(TimerPlate::Contrast(TimerPlate::kFigures, engine::Color::Hex(0xf6e3c8)), 4.5f)
      << "without the plate the figures would not read on the fog";

  ASSERT_TRUE(LoadToOrder(kStep));
  ASSERT_TRUE(AcceptOrder(kStep));
  auto* look = engine_->FindByPath("Canvas/TimerLayer/TimerPlate")->GetComponent<TimerPlate>();
  ASSERT_NE(look, nullptr);
  Frames(5, kStep);
  EXPECT_FALSE(look->urgent());
  manager->levelTimer->SetLevelTime(12, false);
  Frames(60, kStep);
  EXPECT_FALSE(look->urgent());
  Frames(62, kStep);
  EXPECT_TRUE(look->urgent());
  EXPECT_EQ(look->plate->color(), TimerPlate::kUrgent);
  float smallest = 9, largest = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1, kStep);
    smallest = std::min(smallest, look->transform().localScale().x);
    largest = std::max(largest, look->transform().localScale().x);
  }
  EXPECT_GT(largest - smallest, 0.08f) << "it beats";
  Frames(60 * 10, kStep);
  EXPECT_GE(look->ticks(), 9);
  EXPECT_LE(look->ticks(), 10);
  EXPECT_FALSE(look->urgent()) << "the countdown is over";
}

}  // namespace
}  // namespace race
