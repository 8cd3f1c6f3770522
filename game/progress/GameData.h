#pragma once
// The kitchen item catalogue: which of the four kitchen machines the player owns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/GameConstants.h"

namespace game {

class GameData {
 public:
  // A snapshot made for the caller; changing it changes nothing stored.
  class Item {
   public:
    Item(std::string name, int32_t isPurchased) : name(std::move(name)), isPurchased(isPurchased) {}

    const std::string& Name() const { return name; }
    // The raw stored value: 0 when not owned, 1 once bought; any non-zero value counts as owned.
    int32_t IsPurchased() const { return isPurchased; }
    void SetIsPurchased(int32_t value) { isPurchased = value; }

   private:
    std::string name;
    int32_t isPurchased;
  };

  // One item per key, in catalogue order, each with the integer stored under its key (default 0).
  std::vector<Item> GetItems() const;
  // Stores 1 under `name`.
  void PurchaseItem(std::string_view name) const;
  // True when the integer stored under `name` is not 0.
  bool IsItemAvailable(std::string_view name) const;

 private:
  std::vector<std::string> keys{GameConstants::CHEESE_MACHINE, GameConstants::SMALL_OVEN,
                                GameConstants::BIG_OVEN, GameConstants::REFRIGERATOR};
};

}  // namespace game
