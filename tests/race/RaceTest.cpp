// Autopilot races through levels of the play scene: each case must be won within the level's
// time, with the order's coins paid and the next level opened, by walking and driving alone.

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/race/RaceFixture.h"

namespace race {
namespace {

struct RaceCase {
  const char* name;
  int level;    // index into content/levels.json
  int vehicle;  // 0, 1 motorbikes, 2, 3 vans
  // Stored as owned before the level starts: vehicles' purchase keys and kitchen machines.
  std::vector<std::string> owned;
  // Degrees the walking camera is dragged round before each walk; 0 leaves it behind the cook.
  float cameraSwing = 0;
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
};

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

  const RaceResult r = RunRace(kStep, c.cameraSwing);
  RecordProperty("frames", r.frames);
  RecordProperty("timeLeft", fmt::format("{:.2f}", r.timeLeft));
  fmt::print(
      "[ race     ] {}: {} after {} frames ({:.1f} s of {:.0f} s, {:.1f} s left); walked "
      "{:.1f} s, drove {:.1f} s, waited {:.1f} s, {} replans\n",
      c.name, r.won ? "won" : "not won", r.frames, r.seconds, r.levelTime, r.timeLeft, r.walked,
      r.drove, r.waited, r.replans);
  ASSERT_TRUE(r.won) << r.failure;
  EXPECT_GT(r.timeLeft, 0) << "the route ended after the level's time";
  EXPECT_LE(r.seconds, r.levelTime);
  // The order's amount, with the bonus when the route ended in the first 80 % of the time.
  const int32_t bonus = r.timeLeft > 0.2f * r.levelTime ? 10 : 0;
  EXPECT_EQ(r.coinsPaid, amount + bonus);
  EXPECT_EQ(engine::Prefs::GetInt(game::GameConstants::LEVEL_UNLOCK, 0), c.level + 1);
  EXPECT_EQ(manager->levelManager->CurrentLevel(), c.level + 1);
  EXPECT_TRUE(log.At(engine::LogLevel::Error).empty())
      << "errors during the race, first: " << log.At(engine::LogLevel::Error).front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Race, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace race
