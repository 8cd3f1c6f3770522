/*
 * Pins the literal values of the shared constants: scene names, item names, preference keys and
 * prices. It then checks what an empty store gives when read through those keys. The expected
 * values are typed out again here, so a changed constant fails until its row is changed too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <type_traits>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "tests/progress/ProgressTestFixture.h"

namespace game {
namespace {

using C = GameConstants;

TEST(GameConstantsTest, NamesAndKeysAreExact) {
  // The food_ strings are the keys progress is stored under. Changing one makes values saved under
  // the old key read as absent, so a bought vehicle would look unbought.
  const std::pair<const std::string&, const char*> cases[] = {
      {C::MENU_SCENE, "MenuScene"},
      {C::LEVEL_SELECTION_SCENE, "LevelSelectionScene"},
      {C::VEHICLE_SELECTION_SCENE, "VehicleSelectionScene"},
      {C::ITEM_PURCHASE_SCENE, "ItemPurchaseScene"},
      {C::GAME_SCENE, "GamePlay"},
      {C::CHEESE_MACHINE, "Cheese Machine"},
      {C::SMALL_OVEN, "Small Oven"},
      {C::BIG_OVEN, "Big Oven"},
      {C::REFRIGERATOR, "Refrigerator"},
      {C::BIKE2_PURCHASED, "food_bike2_purchased"},
      {C::VAN1_PURCHASED, "food_van1_purchased"},
      {C::VAN2_PURCHASED, "food_van2_purchased"},
      {C::SELECTED_LEVEL, "food_selected_level"},
      {C::SELECTED_VEHICLE, "food_selected_vehicle"},
      {C::COINS_EARNED, "food_coins_earned"},
      {C::LEVEL_UNLOCK, "food_level_unlock"},
      {C::CURRENT_LEVEL, "food_current_level"},
      {C::LAST_DATE_TIME, "food_last_date_time"},
  };
  for (const auto& [field, expected] : cases) EXPECT_EQ(field, expected);
}

TEST(GameConstantsTest, Prices) {
  // Checked at compile time, because the table below converts each price to int32_t and would hide
  // a different declared type.
  static_assert(std::is_same_v<decltype(C::CHEESE_MACHINE_PRICE), const int32_t>);
  const std::pair<int32_t, int32_t> cases[] = {
      {C::CHEESE_MACHINE_PRICE, 250}, {C::SMALL_OVEN_PRICE, 400}, {C::BIG_OVEN_PRICE, 700},
      {C::REFRIGERATOR_PRICE, 1000},  {C::BIKE2_PRICE, 500},      {C::VAN1_PRICE, 1000},
      {C::VAN2_PRICE, 1500},
  };
  for (const auto& [field, expected] : cases) EXPECT_EQ(field, expected);
}

TEST_F(ProgressTest, FreshInstallReadsTheDefaults) {
  EXPECT_EQ(CoinBalance::Read(), 0);
  EXPECT_EQ(engine::Prefs::GetInt(C::LEVEL_UNLOCK), 0);
  EXPECT_EQ(engine::Prefs::GetInt(C::SELECTED_LEVEL), 0);
  EXPECT_EQ(engine::Prefs::GetInt(C::SELECTED_VEHICLE), 0);
  EXPECT_EQ(engine::Prefs::GetInt(C::CURRENT_LEVEL), 0);
  // Loops over pointers, so the strings are not copied into the list.
  for (const std::string* key : {&C::BIKE2_PURCHASED, &C::VAN1_PURCHASED, &C::VAN2_PURCHASED})
    EXPECT_EQ(engine::Prefs::GetInt(*key), 0) << *key;
  // The "null" is the fallback passed in this call, returned because the key has no value.
  EXPECT_EQ(engine::Prefs::GetString(C::LAST_DATE_TIME, "null"), "null");
  // Comes after the reads on purpose: a read that stored its default would leave an entry here.
  EXPECT_EQ(engine::Prefs::ToJson(), nlohmann::json::object());
}

}  // namespace
}  // namespace game
