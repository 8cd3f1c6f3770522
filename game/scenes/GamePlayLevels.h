#pragma once
// The levels of the play scene as content/levels.json gives them, and the town, the kitchen and
// the models it is built from, read and checked whole, so that bad content is refused with every
// problem named before anything is built.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/LevelManager.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"
#include "platform/navigator/RoadGraph.h"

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
                                                  "Fish",   "Steak",     "Trifle"};

using PrefabRef = std::shared_ptr<const engine::Prefab>;

// content/town.json: where everything stands in the town, with the look of the day.
struct GamePlayTown {
  engine::Color fogColor;
  float fogStart = 0, fogEnd = 0;
  engine::Vector3 lightRotation;
  float lightIntensity = 1;
  engine::Color ambient;
  GamePlayPlace restaurant;
  std::shared_ptr<const navigator::RoadGraph> roads;
  float roadWidth = 8;  // metres, as the mini-map draws them
  PrefabRef ground;
  std::vector<PrefabRef> surfaces, buildings, props;
};

// content/kitchen.json, in the kitchen's own frame.
struct GamePlayKitchen {
  GamePlayPlace cookStart;
  std::vector<PrefabRef> parts;
  // In the order of the item catalogue: cheese machine, small oven, big oven, refrigerator.
  std::array<PrefabRef, 4> machines;
  PrefabRef foodBox, clock;
  engine::Vector3 clockCamera;
};

// The models the play code moves about, each checked for the children it looks up.
struct GamePlayModels {
  PrefabRef cook;
  std::vector<PrefabRef> customers;
  // One per entry of kGamePlayDishes, in that order.
  std::array<PrefabRef, std::size(kGamePlayDishes)> dishes;
  std::array<PrefabRef, 4> vehicles;  // Motorbike1, Motorbike2, Van1, Van2
  // From content/animations: the cook's walking, the customers' waving, the bike riders' lean.
  std::shared_ptr<const engine::AnimatorController> cookMoves, customerMoves, riderMoves;
};

struct GamePlayWorld {
  GamePlayTown town;
  GamePlayKitchen kitchen;
  GamePlayModels models;
};

// Null, with `error` naming the file, the place and what is wrong, for a document that does not
// describe playable levels.
std::optional<std::vector<GamePlayLevel>> ReadGamePlayLevels(engine::ContentDoc& doc,
                                                             std::string* error);
// content/levels.json.
std::optional<std::vector<GamePlayLevel>> LoadGamePlayLevels(std::string* error);

// The town, the kitchen and the models from content/ (prefabs from content/prefabs). The game's
// textures must be registered first, since parts name them. Null, with every problem named in
// `error`, when any of it is missing or wrong.
std::optional<GamePlayWorld> LoadGamePlayWorld(std::string* error);

}  // namespace game
