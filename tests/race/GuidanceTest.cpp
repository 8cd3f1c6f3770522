// The guidance a new player steers by, in the real play scene: the arrow over the vehicle, the
// heading-up mini-map with its route line and destination pin. Whichever way the player faces,
// the map and the arrow say the same side.

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/HintLine.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/TimerPlate.h"
#include "game/world/CheckPointMarker.h"
#include "game/world/GameModels.h"
#include "game/world/MapZoom.h"
#include "game/world/PointerFollow.h"
#include "game/world/PointerLook.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/carkit/ArcadeHandling.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/RouteGuide.h"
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
  ::testing::AssertionResult ToTheRide(int level) {
    engine::Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, level);
    engine::Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, level);
    engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, 2);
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

// After the first three levels the line waits until the player is lost, unless the stored
// choice turns it on; a stored value that means neither is named and read as off.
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
