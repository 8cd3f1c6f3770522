#include "game/scenes/GamePlayLevels.h"

#include <fmt/format.h>

#include <memory>

#include "platform/engine/Content.h"

namespace game {

namespace {

using State = CheckPoint::State;

GamePlayPlace ReadPlace(const engine::ContentNode& node) {
  return {node.Vec3("position"), node.Vec3("rotation", {0, 0, 0})};
}

// The route must run pick-up, box, vehicle, address, customer, then vehicle, address, customer
// for each further customer: the sequences hand the player from one to the next.
void CheckRoute(const engine::ContentNode& level, const GamePlayLevel& l) {
  std::vector<State> want{State::PICK_ITEM, State::DROP_ITEM_IN_BOX};
  for (size_t i = 0; i < l.customers.size(); ++i)
    want.insert(want.end(), {State::DRIVE_VEHICLE, State::DELIVER_ITEM, State::ITEM_DELIVERED});
  bool same = want.size() == l.route.size();
  for (size_t i = 0; same && i < want.size(); ++i) same = want[i] == l.route[i].state;
  if (!same)
    level.Fail("route", fmt::format("needs PICK_ITEM, DROP_ITEM_IN_BOX, then DRIVE_VEHICLE, "
                                    "DELIVER_ITEM, ITEM_DELIVERED for each of its {} customers",
                                    l.customers.size()));
}

}  // namespace

std::optional<std::vector<GamePlayLevel>> ReadGamePlayLevels(engine::ContentDoc& doc,
                                                             std::string* error) {
  std::vector<GamePlayLevel> out;
  std::vector<engine::ContentNode> levels = doc.Root().Array("levels");
  if (levels.empty() && doc.ok()) doc.Root().Fail("levels", "there must be at least one level");
  for (const engine::ContentNode& node : levels) {
    GamePlayLevel l;
    l.name = node.String("name", "");
    l.itemType = static_cast<LevelManager::ItemType>(
        node.Choice("itemType", {"L1", "L2", "L3", "L4", "L5"}));
    l.levelTime = node.Float("levelTime");
    if (l.levelTime <= 0) node.Fail("levelTime", "must be above 0 seconds");
    l.deliveryAmount = node.Int("deliveryAmount");
    if (l.deliveryAmount <= 0) node.Fail("deliveryAmount", "must pay more than 0 coins");
    engine::ContentNode dish = node.Child("dish");
    l.dishName = dish.String("name");
    l.dishTag = dish.String("tag");
    bool known = false;
    for (const char* d : kGamePlayDishes) known = known || l.dishName == d;
    if (dish.exists() && !known)
      dish.Fail("name", "is not one of Burger, King Deal, Pizza, Lasagna, Fish");
    engine::ContentNode start = node.Child("start");
    l.player = ReadPlace(start.Child("player"));
    l.dish = ReadPlace(start.Child("dish"));
    l.foodBox = ReadPlace(start.Child("foodBox"));
    l.clock = ReadPlace(start.Child("clock"));
    for (const engine::ContentNode& v : start.Array("vehicles")) l.vehicles.push_back(ReadPlace(v));
    if (l.vehicles.size() > 4) start.Fail("vehicles", "places at most the 4 vehicles");
    for (const engine::ContentNode& c : node.Array("customers"))
      l.customers.push_back(ReadPlace(c));
    if (l.customers.empty()) node.Fail("customers", "there must be at least one customer");
    for (const engine::ContentNode& c : node.Array("route")) {
      GamePlayCheckPoint p;
      p.state =
          static_cast<State>(c.Choice("state", {"PICK_ITEM", "DROP_ITEM_IN_BOX", "DRIVE_VEHICLE",
                                                "DELIVER_ITEM", "ITEM_DELIVERED"}));
      p.position = c.Vec3("position");
      p.size = c.Vec3("size", {2, 2, 2});
      if (p.size.x <= 0 || p.size.z <= 0) c.Fail("size", "must be above 0 across the ground");
      l.route.push_back(p);
    }
    if (!l.customers.empty()) CheckRoute(node, l);
    out.push_back(std::move(l));
  }
  if (!doc.ok()) {
    if (error) *error = doc.Report();
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<GamePlayLevel>> LoadGamePlayLevels(std::string* error) {
  std::unique_ptr<engine::ContentDoc> doc =
      engine::ContentDoc::Load(engine::ContentDir() / "levels.json", error);
  if (!doc) return std::nullopt;
  return ReadGamePlayLevels(*doc, error);
}

}  // namespace game
