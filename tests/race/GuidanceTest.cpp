// The guidance a new player steers by, in the real play scene: the arrow over the vehicle, the
// heading-up mini-map with its route line and destination pin. Whichever way the player faces,
// the map and the arrow say the same side.

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/LevelState.h"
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
#include "platform/engine/ui/RectTransform.h"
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

}  // namespace
}  // namespace race
