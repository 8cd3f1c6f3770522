/*
 * Checks that the item list and the preference store agree on what has been bought. The fixture
 * gives each GameDataTest case an empty store, and the tests go both ways: some write a key
 * directly and read it through GameData, others purchase through GameData and inspect the store.
 * The last test needs no store, since it exercises a bare item.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "game/progress/GameData.h"
#include "tests/progress/ProgressTestFixture.h"

namespace game {
namespace {

using C = GameConstants;

// Turns items into name and value pairs in list order, so one comparison covers names, values and
// order.
std::vector<std::pair<std::string, int32_t>> Snapshot(const std::vector<GameData::Item>& items) {
  std::vector<std::pair<std::string, int32_t>> out;
  out.reserve(items.size());
  for (const auto& item : items) out.emplace_back(item.Name(), item.IsPurchased());
  return out;
}

using GameDataTest = ProgressTest;

TEST_F(GameDataTest, FreshInstallListsTheFourItemsInCatalogueOrder) {
  GameData data;
  EXPECT_EQ(Snapshot(data.GetItems()),
            (std::vector<std::pair<std::string, int32_t>>{
                {"Cheese Machine", 0}, {"Small Oven", 0}, {"Big Oven", 0}, {"Refrigerator", 0}}));
}

TEST_F(GameDataTest, ItemsCarryTheStoredValues) {
  GameData data;
  engine::Prefs::SetInt(C::SMALL_OVEN, 1);  // as the shop writes it
  engine::Prefs::SetInt(C::REFRIGERATOR, 7);
  EXPECT_EQ(Snapshot(data.GetItems()),
            (std::vector<std::pair<std::string, int32_t>>{
                {"Cheese Machine", 0}, {"Small Oven", 1}, {"Big Oven", 0}, {"Refrigerator", 7}}));
}

TEST_F(GameDataTest, GetItemsGivesANewListEachTime) {
  GameData data;
  auto items = data.GetItems();
  // Changes only the item in the local list; the fresh list and the store must still say 0.
  items[0].SetIsPurchased(1);
  EXPECT_EQ(items[0].IsPurchased(), 1);
  EXPECT_EQ(data.GetItems()[0].IsPurchased(), 0);
  EXPECT_FALSE(data.IsItemAvailable(C::CHEESE_MACHINE));
}

TEST_F(GameDataTest, PurchaseItemStoresOneUnderTheExactName) {
  GameData data;
  data.PurchaseItem(C::BIG_OVEN);
  // Compares the whole store, so a stray extra key would fail here as well.
  EXPECT_EQ(engine::Prefs::ToJson().dump(), R"({"Big Oven":{"int":1}})");
  EXPECT_TRUE(data.IsItemAvailable("Big Oven"));
  EXPECT_FALSE(data.IsItemAvailable("big oven"));
  EXPECT_EQ(data.GetItems()[2].IsPurchased(), 1);
}

TEST_F(GameDataTest, AnyNonZeroValueIsAvailable) {
  GameData data;
  EXPECT_FALSE(data.IsItemAvailable(C::CHEESE_MACHINE)) << "missing key";
  const std::pair<int32_t, bool> cases[] = {
      {0, false}, {1, true}, {2, true}, {-1, true}, {std::numeric_limits<int32_t>::max(), true}};
  for (const auto& [stored, available] : cases) {
    // Each pass overwrites the same key, so no case depends on the one before.
    engine::Prefs::SetInt(C::CHEESE_MACHINE, stored);
    EXPECT_EQ(data.IsItemAvailable(C::CHEESE_MACHINE), available) << stored;
  }
}

TEST(GameDataItemTest, ConstructorAndAccessors) {
  GameData::Item item("Small Oven", 0);
  EXPECT_EQ(item.Name(), "Small Oven");
  EXPECT_EQ(item.IsPurchased(), 0);
  item.SetIsPurchased(1);
  EXPECT_EQ(item.IsPurchased(), 1);
}

}  // namespace
}  // namespace game
