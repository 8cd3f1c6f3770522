#include "game/scenes/GamePlayLevels.h"

#include <fmt/format.h>

#include <cctype>
#include <memory>
#include <string_view>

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

// The checks of what the play code looks up in the models, by place or by name, so that a model
// without it is refused here rather than found wanting in the middle of a delivery.
class WorldReader {
 public:
  std::vector<std::string> errors;

  PrefabRef Load(std::string_view name) {
    std::string error;
    PrefabRef p = engine::Prefab::Load(name, &error);
    if (!p) errors.push_back(error);
    return p;
  }

  // There must be a part at `path` (child indices from the root), named `name` unless empty.
  void NeedAt(const PrefabRef& p, std::string_view file, std::string_view base,
              const std::vector<int>& path, std::string_view name, std::string_view why) {
    if (!p) return;
    const engine::PrefabPart* part = &p->root();
    std::string place(base);
    for (int i : path) {
      place += fmt::format("/children/{}", i);
      if (i >= static_cast<int>(part->children.size())) {
        part = nullptr;
        break;
      }
      part = &part->children[static_cast<size_t>(i)];
    }
    if (!part)
      errors.push_back(fmt::format("{}: {}: needs a part here: {}", file, place, why));
    else if (!name.empty() && part->name != name)
      errors.push_back(
          fmt::format("{}: {}: needs the part \"{}\" here: {}", file, place, name, why));
  }

  // A child of the root must be named `name`.
  void NeedChild(const PrefabRef& p, std::string_view file, std::string_view name,
                 std::string_view why) {
    if (!p) return;
    for (const engine::PrefabPart& c : p->root().children)
      if (c.name == name) return;
    errors.push_back(fmt::format("{}: /children: needs a part named \"{}\": {}", file, name, why));
  }

  void NeedRoot(const PrefabRef& p, std::string_view file, std::string_view name,
                std::string_view tag) {
    if (!p) return;
    if (!name.empty() && p->root().name != name)
      errors.push_back(
          fmt::format("{}: /name: must be \"{}\", the name the play code knows it by", file, name));
    if (!tag.empty() && p->root().tag != tag)
      errors.push_back(
          fmt::format("{}: /tag: must be \"{}\", the tag the play code looks for", file, tag));
  }

  void Take(const engine::ContentDoc& doc) {
    if (!doc.ok()) errors.push_back(doc.Report());
  }
};

std::string PrefabPath(const std::string& name) {
  return (engine::ContentDir() / "prefabs" / (name + ".json")).string();
}

std::string PrefabFileName(std::string_view dish) {
  std::string file;
  for (char c : dish)
    file += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return file;
}

void ReadTown(WorldReader& r, GamePlayTown& t) {
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc =
      engine::ContentDoc::Load(engine::ContentDir() / "town.json", &error);
  if (!doc) {
    r.errors.push_back(error);
    return;
  }
  engine::ContentNode root = doc->Root();
  engine::ContentNode fog = root.Child("fog");
  t.fogColor = fog.Colour("color");
  t.fogStart = fog.Float("start");
  t.fogEnd = fog.Float("end");
  if (fog.exists() && t.fogStart < 0) fog.Fail("start", "must not be below 0 metres");
  if (fog.exists() && t.fogEnd <= t.fogStart) fog.Fail("end", "must lie beyond start");
  engine::ContentNode light = root.Child("light");
  t.lightRotation = light.Vec3("rotation");
  t.lightIntensity = light.FloatIn("intensity", 0, 4);
  t.ambient = light.Colour("ambient");
  t.restaurant = ReadPlace(root.Child("restaurant"));
  engine::ContentNode roadNode = root.Child("roads");
  auto roads = std::make_shared<navigator::RoadGraph>();
  if (navigator::RoadGraph::Read(roadNode, roads.get()) && roads->nodeCount() == 0)
    roadNode.Fail("nodes", "the navigator needs at least one crossing");
  t.roads = roads;
  t.ground = engine::Prefab::FromNode(root.Child("ground"));
  for (const engine::ContentNode& n : root.Array("surfaces"))
    t.surfaces.push_back(engine::Prefab::FromNode(n));
  for (const engine::ContentNode& n : root.Array("buildings"))
    t.buildings.push_back(engine::Prefab::FromNode(n));
  for (const engine::ContentNode& n : root.Array("props", true))
    t.props.push_back(engine::Prefab::FromNode(n));
  r.Take(*doc);
}

void ReadKitchen(WorldReader& r, GamePlayKitchen& k) {
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc =
      engine::ContentDoc::Load(engine::ContentDir() / "kitchen.json", &error);
  if (!doc) {
    r.errors.push_back(error);
    return;
  }
  engine::ContentNode root = doc->Root();
  k.cookStart = ReadPlace(root.Child("cookStart"));
  for (const engine::ContentNode& n : root.Array("parts"))
    k.parts.push_back(engine::Prefab::FromNode(n));
  static constexpr const char* kItems[] = {"Cheese Machine", "Small Oven", "Big Oven",
                                           "Refrigerator"};
  std::vector<engine::ContentNode> machines = root.Array("machines");
  if (machines.size() != 4 && root.Has("machines"))
    root.Fail("machines", "needs the 4 machines of the item catalogue");
  for (size_t i = 0; i < machines.size() && i < 4; ++i) {
    if (machines[i].String("item") != kItems[i])
      machines[i].Fail("item", fmt::format("must be \"{}\": the machines follow the item "
                                           "catalogue's order",
                                           kItems[i]));
    k.machines[i] = engine::Prefab::FromNode(machines[i]);
  }
  k.foodBox = engine::Prefab::FromNode(root.Child("foodBox"));
  k.clock = engine::Prefab::FromNode(root.Child("clock"));
  k.clockCamera = root.Child("clockCamera").Vec3("position");
  r.Take(*doc);
  const std::string file = (engine::ContentDir() / "kitchen.json").string();
  r.NeedAt(k.clock, file, "/clock", {2}, "Needle", "the level timer turns child 2");
  r.NeedAt(k.clock, file, "/clock", {5}, "CameraSpot", "the clock camera stands at child 5");
}

void ReadModels(WorldReader& r, GamePlayModels& m) {
  m.cook = r.Load("cook");
  const std::string cook = PrefabPath("cook");
  r.NeedRoot(m.cook, cook, "", "Player");
  r.NeedChild(m.cook, cook, "PlayerProbes", "the dishes in the cook's hands");
  r.NeedChild(m.cook, cook, "PlayerFoodBox", "the food box the cook carries");
  r.NeedChild(m.cook, cook, "Pointer", "the arrow over the cook");
  const std::vector<engine::PrefabPart> none;
  const std::vector<engine::PrefabPart>& probes = m.cook ? m.cook->root().children : none;
  for (size_t i = 0; i < probes.size(); ++i) {
    if (probes[i].name != "PlayerProbes") continue;
    for (const char* dish : kGamePlayDishes) {
      bool found = false;
      for (const engine::PrefabPart& d : probes[i].children) found = found || d.name == dish;
      if (!found)
        r.errors.push_back(fmt::format(
            "{}: /children/{}: needs a part named \"{}\" in the cook's hands for its levels", cook,
            i, dish));
    }
  }
  static constexpr const char* kVehicles[] = {"motorbike1", "motorbike2", "van1", "van2"};
  static constexpr const char* kVehicleNames[] = {"Motorbike1", "Motorbike2", "Van1", "Van2"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string file = PrefabPath(kVehicles[i]);
    PrefabRef& v = m.vehicles[i];
    v = r.Load(kVehicles[i]);
    r.NeedRoot(v, file, kVehicleNames[i], "Vehicle");
    r.NeedChild(v, file, "EntryPoint", "where the cook gets off");
    r.NeedChild(v, file, "Pointer", "the arrow over the vehicle");
    if (v && !v->root().rigidbody)
      r.errors.push_back(fmt::format("{}: /rigidbody: a vehicle needs a body to drive", file));
    if (i >= 2) continue;
    r.NeedAt(v, file, "", {0, 0, 0}, "",
             "the bike's food box is its first child's first grandchild");
    if (v && !v->root().children.empty()) {
      bool rider = false;
      for (const engine::PrefabPart& c : v->root().children[0].children)
        rider = rider || c.name == "PlayerModel";
      if (!rider)
        r.errors.push_back(
            fmt::format("{}: /children/0: needs a part named \"PlayerModel\", the rider", file));
    }
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string name = fmt::format("customer_{}", i);
    PrefabRef c = r.Load(name);
    r.NeedAt(c, PrefabPath(name), "", {0}, "", "the food handed over shows as the first child");
    if (c && !c->root().children.empty() && c->root().children[0].active)
      r.errors.push_back(fmt::format(
          "{}: /children/0: the food in the customer's hands must start hidden", PrefabPath(name)));
    m.customers.push_back(c);
  }
  for (size_t i = 0; i < m.dishes.size(); ++i) {
    const std::string file = PrefabFileName(kGamePlayDishes[i]);
    m.dishes[i] = r.Load(file);
    r.NeedRoot(m.dishes[i], PrefabPath(file), kGamePlayDishes[i], kGamePlayDishes[i]);
  }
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

std::optional<GamePlayWorld> LoadGamePlayWorld(std::string* error) {
  WorldReader r;
  GamePlayWorld world;
  ReadTown(r, world.town);
  ReadKitchen(r, world.kitchen);
  ReadModels(r, world.models);
  if (!r.errors.empty()) {
    if (error) {
      error->clear();
      for (const std::string& e : r.errors) *error += (error->empty() ? "" : "\n") + e;
    }
    return std::nullopt;
  }
  return world;
}

}  // namespace game
