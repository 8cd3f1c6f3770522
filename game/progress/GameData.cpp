/*
 * Looks ownership up in the preference store with the item's name as the key, so a purchase shows
 * in the next GetItems or IsItemAvailable.
 */
#include "game/progress/GameData.h"

#include "platform/engine/storage/Prefs.h"

namespace game {

std::vector<GameData::Item> GameData::GetItems() const {
  std::vector<Item> items;
  items.reserve(keys.size());
  for (const std::string& key : keys) items.emplace_back(key, engine::Prefs::GetInt(key, 0));
  return items;
}

void GameData::PurchaseItem(std::string_view name) const {
  engine::Prefs::SetInt(name, 1);
}

bool GameData::IsItemAvailable(std::string_view name) const {
  return engine::Prefs::GetInt(name, 0) != 0;
}

}  // namespace game
