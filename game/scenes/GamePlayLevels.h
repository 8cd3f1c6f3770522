#pragma once
// The levels of the play scene as content/levels.json gives them, read and checked whole, so that
// a bad file is refused with every problem named before anything is built.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/LevelManager.h"
#include "platform/engine/Math.h"

namespace engine {
class ContentDoc;
}

namespace game {

struct GamePlayPlace {
  engine::Vector3 position;
  engine::Vector3 rotation;  // Euler degrees
};

struct GamePlayCheckPoint {
  CheckPoint::State state = CheckPoint::State::PICK_ITEM;
  engine::Vector3 position;
  engine::Vector3 size;
};

struct GamePlayLevel {
  std::string name;
  LevelManager::ItemType itemType = LevelManager::ItemType::L1;
  float levelTime = 0;
  int32_t deliveryAmount = 0;
  std::string dishName;
  std::string dishTag;
  GamePlayPlace player, dish, foodBox, clock;
  std::vector<GamePlayPlace> vehicles;
  std::vector<GamePlayPlace> customers;
  std::vector<GamePlayCheckPoint> route;
};

// The dish names and tags that the hand props and the dish pictures know.
inline constexpr const char* kGamePlayDishes[] = {"Burger", "King Deal", "Pizza", "Lasagna",
                                                  "Fish"};

// Null, with `error` naming the file, the place and what is wrong, for a document that does not
// describe playable levels.
std::optional<std::vector<GamePlayLevel>> ReadGamePlayLevels(engine::ContentDoc& doc,
                                                             std::string* error);
// content/levels.json.
std::optional<std::vector<GamePlayLevel>> LoadGamePlayLevels(std::string* error);

}  // namespace game
