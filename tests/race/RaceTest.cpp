// Autopilot races through levels of the play scene: each case must be won within the level's
// time, with the order's coins paid and the next level opened, by walking and driving alone.

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/scenes/GamePlayLevels.h"
#include "tests/race/RaceFixture.h"

namespace race {
namespace {

struct RaceCase {
  std::string name;
  int level;    // index into content/levels.json
  int vehicle;  // 0, 1 motorbikes, 2, 3 vans
  // Stored as owned before the level starts: vehicles' purchase keys and kitchen machines.
  std::vector<std::string> owned;
  // Degrees the walking camera is dragged round before each walk; 0 leaves it behind the cook.
  float cameraSwing = 0;
  // Driven by thumbs on the on-screen arrows and pedals rather than a held pedal and wheel; the
  // ride must then touch no wall.
  bool buttons = false;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.name;
}

// Level 6 is the first with two customers, which only a van can serve; from there on a van must
// be owned even to ride a motorbike. Levels 7 and 9 are the first to need a kitchen machine, which
// then stands in the kitchen.
const RaceCase kCases[] = {
    {"Level1Motorbike1", 0, 0, {}},
    {"Level1Van1", 0, 2, {}, 135},
    {"Level6TwoCustomersVan1", 5, 2, {game::GameConstants::VAN1_PURCHASED}, -100},
    {"Level7TwoCustomersVan2CheeseMachine",
     6,
     3,
     {game::GameConstants::VAN2_PURCHASED, game::GameConstants::CHEESE_MACHINE},
     60},
    {"Level9Motorbike2SmallOven",
     8,
     1,
     {game::GameConstants::BIKE2_PURCHASED, game::GameConstants::VAN1_PURCHASED,
      game::GameConstants::SMALL_OVEN}},
    {"Level1Motorbike1OnTheButtons", 0, 0, {}, 0, true},
    {"Level1Van1OnTheButtons", 0, 2, {game::GameConstants::VAN1_PURCHASED}, 0, true},
};

// Every level of content/levels.json with what its order needs: the machine of its item type,
// a van where there is more than one customer (a motorbike otherwise), and from level 6 on a van
// owned; each with the first van, and again with the second, whose turns are wider.
std::vector<RaceCase> EveryLevel() {
  std::vector<RaceCase> cases;
  std::string error;
  const auto levels = game::LoadGamePlayLevels(&error);
  if (!levels) {
    ADD_FAILURE() << "the levels do not load: " << error;
    return cases;
  }
  using Item = game::LevelManager::ItemType;
  for (int n = 0; n < static_cast<int>(levels->size()); ++n) {
    const game::GamePlayLevel& level = (*levels)[static_cast<size_t>(n)];
    std::vector<std::string> owned;
    switch (level.itemType) {
      case Item::L2:
        owned.push_back(game::GameConstants::CHEESE_MACHINE);
        break;
      case Item::L3:
        owned.push_back(game::GameConstants::SMALL_OVEN);
        break;
      case Item::L4:
        owned.push_back(game::GameConstants::BIG_OVEN);
        break;
      case Item::L5:
        owned.push_back(game::GameConstants::REFRIGERATOR);
        break;
      default:
        break;
    }
    const bool van = level.customers.size() > 1;
    std::vector<std::string> withVan1 = owned, withVan2 = owned;
    if (van || n >= 5) withVan1.push_back(game::GameConstants::VAN1_PURCHASED);
    withVan2.push_back(game::GameConstants::VAN2_PURCHASED);
    const std::string name = "Level" + std::to_string(n + 1);
    cases.push_back({name + (van ? "Van1" : "Motorbike1"), n, van ? 2 : 0, withVan1});
    cases.push_back({name + "Van2", n, 3, withVan2});
  }
  return cases;
}

constexpr double kStep = 1.0 / 60.0;

class Race : public RaceTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(Race, TheAutopilotWinsTheLevelInTime) {
  const RaceCase& c = GetParam();
  engine::Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, c.level);
  engine::Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, c.level);
  engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, c.vehicle);
  for (const std::string& key : c.owned) engine::Prefs::SetInt(key, 1);

  ASSERT_TRUE(LoadToOrder(kStep));
  ASSERT_EQ(manager->levelManager->CurrentLevel(), c.level);
  ASSERT_EQ(manager->vehicleController->selectedVehicle, c.vehicle);
  ASSERT_TRUE(AcceptOrder(kStep));
  const int32_t amount = manager->levelManager->CurrentRecord()->deliveryAmount;

  const RaceResult r = RunRace(kStep, c.cameraSwing, c.buttons);
  RecordProperty("frames", r.frames);
  RecordProperty("timeLeft", fmt::format("{:.2f}", r.timeLeft));
  fmt::print(
      "[ race     ] {}: {} after {} frames ({:.1f} s of {:.0f} s, {:.1f} s left); walked "
      "{:.1f} s, drove {:.1f} s, waited {:.1f} s, {} replans, {} knocks\n",
      c.name, r.won ? "won" : "not won", r.frames, r.seconds, r.levelTime, r.timeLeft, r.walked,
      r.drove, r.waited, r.replans, r.knocks);
  ASSERT_TRUE(r.won) << r.failure;
  if (c.buttons) {
    EXPECT_EQ(r.knocks, 0) << "on the buttons alone the ride touches no wall";
  }
  EXPECT_GT(r.timeLeft, 0) << "the route ended after the level's time";
  EXPECT_LE(r.seconds, r.levelTime);
  // The order's amount, with the bonus when the route ended in the first 80 % of the time.
  const int32_t bonus = r.timeLeft > 0.2f * r.levelTime ? 10 : 0;
  EXPECT_EQ(r.coinsPaid, amount + bonus);
  // The last level opens nothing more: the game-complete panel shows instead.
  const bool last = c.level + 1 == static_cast<int>(manager->levelManager->levels.size());
  EXPECT_EQ(engine::Prefs::GetInt(game::GameConstants::LEVEL_UNLOCK, 0),
            last ? c.level : c.level + 1);
  EXPECT_EQ(manager->uiManager->gameCompletePanel->activeSelf(), last);
  EXPECT_EQ(manager->levelManager->CurrentLevel(), c.level + 1);
  EXPECT_TRUE(log.At(engine::LogLevel::Error).empty())
      << "errors during the race, first: " << log.At(engine::LogLevel::Error).front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Race, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                           return info.param.name;
                         });
INSTANTIATE_TEST_SUITE_P(EveryLevel, Race, ::testing::ValuesIn(EveryLevel()),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace race
