/*
 * Reads the play scene's content files into plain structs and checks them before play.
 * LoadGamePlayLevels loads levels.json and hands it to ReadGamePlayLevels, while LoadGamePlayWorld
 * runs ReadTown, ReadKitchen and ReadModels over one shared WorldReader. Both paths carry on after
 * a bad field, so that one report can list many problems, and return nullopt at the end if there
 * were any. Problems in a document are recorded on its nodes with Fail and, for the world, reach
 * the reader through Take; checks on finished prefabs add to the reader's list directly.
 */
#include "game/scenes/GamePlayLevels.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/engine/content/Content.h"

namespace game {

namespace {

using State = CheckPoint::State;

// The rotation may be left out and is then zero; the position has no default here.
GamePlayPlace ReadPlace(const engine::ContentNode& node) {
  return {node.Vec3("position"), node.Vec3("rotation", {0, 0, 0})};
}

// The route must run pick-up, box, vehicle, address, customer, then vehicle, address, customer
// for each further customer: the sequences hand the player from one to the next.
void CheckRoute(const engine::ContentNode& level, const GamePlayLevel& l) {
  // For two customers this is the two kitchen states followed by two rounds of three, 8 entries in
  // total.
  std::vector<State> want{State::PICK_ITEM, State::DROP_ITEM_IN_BOX};
  for (size_t i = 0; i < l.customers.size(); ++i)
    want.insert(want.end(), {State::DRIVE_VEHICLE, State::DELIVER_ITEM, State::ITEM_DELIVERED});
  bool same = want.size() == l.route.size();
  // `same` is part of the loop condition, so a route of the wrong length is never indexed and the
  // first mismatch ends the comparison.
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

  // Records the error and returns an empty ref on failure. The Need checks below return at once on
  // an empty ref, so a model that did not load is not also reported for the parts it lacks.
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
      // Extended before the bounds check, so the message names the child that is missing: path {2}
      // under "/clock" reads "/clock/children/2".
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

  // An empty `name` or `tag` skips that half of the check; the cook, for one, is checked by tag
  // alone.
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

  // Must come after the last Fail on the document, because the report is copied at this moment.
  void Take(const engine::ContentDoc& doc) {
    if (!doc.ok()) errors.push_back(doc.Report());
  }
};

std::string PrefabPath(const std::string& name) {
  return (engine::ContentDir() / "prefabs" / (name + ".json")).string();
}

// "King Deal" gives "king_deal". The cast to unsigned char is needed because std::tolower is
// undefined for negative char values other than EOF.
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
  // With no document there is no report to take, so the load error goes in by itself; the kitchen
  // and the models are still read after this.
  if (!doc) {
    r.errors.push_back(error);
    return;
  }
  engine::ContentNode root = doc->Root();
  engine::ContentNode fog = root.Child("fog");
  t.fogColor = fog.Colour("color");
  t.fogStart = fog.Float("start");
  t.fogEnd = fog.Float("end");
  // Without a fog node the two numbers mean nothing, so the range checks are skipped and add no
  // follow-on messages.
  if (fog.exists() && t.fogStart < 0) fog.Fail("start", "must not be below 0 metres");
  if (fog.exists() && t.fogEnd <= t.fogStart) fog.Fail("end", "must lie beyond start");
  engine::ContentNode light = root.Child("light");
  t.lightRotation = light.Vec3("rotation");
  t.lightIntensity = light.FloatIn("intensity", 0, 4);
  t.ambient = light.Colour("ambient");
  t.restaurant = ReadPlace(root.Child("restaurant"));
  engine::ContentNode roadNode = root.Child("roads");
  auto roads = std::make_shared<navigator::RoadGraph>();
  // The count is tested only after a successful Read, so a road node that cannot be read does not
  // also draw the message about crossings.
  if (navigator::RoadGraph::Read(roadNode, roads.get()) && roads->nodeCount() == 0)
    roadNode.Fail("nodes", "the navigator needs at least one crossing");
  t.roads = roads;
  t.roadWidth = roadNode.FloatIn("width", 1, 40);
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
  // Position ties an item to its machine: the third entry must be "Big Oven", because k.machines
  // is filled by index.
  static constexpr const char* kItems[] = {"Cheese Machine", "Small Oven", "Big Oven",
                                           "Refrigerator"};
  std::vector<engine::ContentNode> machines = root.Array("machines");
  // Has limits the count message to a list that is present but of the wrong length.
  if (machines.size() != 4 && root.Has("machines"))
    root.Fail("machines", "needs the 4 machines of the item catalogue");
  // The bound of 4 keeps `i` inside the table of names when the file lists more machines than
  // that.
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
  // The play code finds these parts by child index, so inserting a part before them in the clock
  // would break it; both index and name are checked. The checks need the built prefab and so write
  // to the reader directly, after the document's own report.
  r.NeedAt(k.clock, file, "/clock", {2}, "Needle", "the level timer turns child 2");
  r.NeedAt(k.clock, file, "/clock", {5}, "CameraSpot", "the clock camera stands at child 5");
}

// The part at a path of child names ("Body/LeftArm") below `part`; empty is `part` itself.
const engine::PrefabPart* PartAt(const engine::PrefabPart& part, std::string_view path) {
  // For "Body/LeftArm" the first pass finds Body and leaves "LeftArm", and the second finds
  // LeftArm and leaves an empty path, which ends the loop. A name that is not found makes `at`
  // null, which ends it too, and null is returned.
  const engine::PrefabPart* at = &part;
  while (at && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const engine::PrefabPart* next = nullptr;
    // The loop does not stop at a match, so of two children with the same name the last one is
    // taken.
    for (const engine::PrefabPart& c : at->children)
      if (c.name == name) next = &c;
    at = next;
  }
  return at;
}

// One model that plays a set of clips. `part` is borrowed from a loaded prefab, which must stay
// alive during ReadMoves; it may be null, and the track check then passes the model over.
struct MovesModel {
  const engine::PrefabPart* part;  // the object the animator sits on
  std::string what;                // for the message
};

// An animator controller from content/animations/NAME.json, with the layers and parameters the
// play code weighs and sets, and every clip's parts found on each model that plays it: a part
// that is not there would leave that limb still without a word.
std::shared_ptr<const engine::AnimatorController> ReadMoves(
    WorldReader& r, const std::string& name, const std::vector<MovesModel>& models,
    std::initializer_list<const char*> layers, std::initializer_list<const char*> parameters) {
  const std::filesystem::path path = engine::ContentDir() / "animations" / (name + ".json");
  const std::string file = path.string();
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc = engine::ContentDoc::Load(path, &error);
  if (!doc) {
    r.errors.push_back(error);
    return nullptr;
  }
  // A controller that does not parse gives one message and stops here, since the checks below need
  // its layers, parameters and clips.
  std::optional<engine::AnimatorController> c =
      engine::AnimatorController::FromJson(*doc->Root().raw(), &error);
  if (!c) {
    r.errors.push_back(fmt::format("{}: {}", file, error));
    return nullptr;
  }
  // The reader may already hold errors from other files; comparing with this count makes only the
  // ones added here withhold the controller.
  const size_t before = r.errors.size();
  for (const char* layer : layers) {
    bool found = false;
    for (const engine::AnimatorController::Layer& l : c->layers) found = found || l.name == layer;
    if (!found)
      r.errors.push_back(fmt::format("{}: /layers: needs a layer named \"{}\"", file, layer));
  }
  for (const char* parameter : parameters)
    if (!c->FindParameter(parameter))
      r.errors.push_back(
          fmt::format("{}: /parameters: needs a parameter named \"{}\"", file, parameter));
  // Tries each track on each model, so when one customer out of four lacks a part, the message
  // names that customer's file. An empty track path means the animated object itself and is always
  // found.
  for (size_t i = 0; i < c->clips.size(); ++i)
    for (const engine::AnimationClip::Track& t : c->clips[i].tracks)
      for (const MovesModel& model : models)
        if (model.part && !PartAt(*model.part, t.path))
          r.errors.push_back(fmt::format("{}: /clips/{} (\"{}\"): {} has no part \"{}\"", file, i,
                                         c->clips[i].name, model.what, t.path));
  if (r.errors.size() != before) return nullptr;
  return std::make_shared<const engine::AnimatorController>(std::move(*c));
}

// Prefabs are loaded first and animations last, because ReadMoves checks the clips against the
// parts of the loaded models.
void ReadModels(WorldReader& r, GamePlayModels& m) {
  m.cook = r.Load("cook");
  const std::string cook = PrefabPath("cook");
  r.NeedRoot(m.cook, cook, "", "Player");
  r.NeedChild(m.cook, cook, "PlayerProbes", "the dishes in the cook's hands");
  r.NeedChild(m.cook, cook, "PlayerFoodBox", "the food box the cook carries");
  r.NeedChild(m.cook, cook, "Pointer", "the arrow over the cook");
  // Takes the place of the children when the cook did not load, so the loop below runs zero times.
  // It must outlive `probes`, which may refer to it.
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
  // File names and root names differ only in case and share one index: "van1" must hold a root
  // named "Van1". The bikes have to stay at 0 and 1, as the checks further down go by index.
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
    // What follows concerns only the bikes, at indices 0 and 1.
    if (i >= 2) continue;
    // Walks from the root to child 0, its child 0 and that one's child 0; the empty name accepts a
    // part of any name.
    r.NeedAt(v, file, "", {0, 0, 0}, "",
             "the bike's food box is its first child's first grandchild");
    // Guards children[0] below. A bike without a first child has already been reported by NeedAt.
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
    // Added even when the load failed, so that index i still stands for customer_(i + 1); the file
    // names built for the animation check below rely on it.
    m.customers.push_back(c);
  }
  for (size_t i = 0; i < m.dishes.size(); ++i) {
    const std::string file = PrefabFileName(kGamePlayDishes[i]);
    m.dishes[i] = r.Load(file);
    // The dish's name must be both the root's name and its tag, spelt as in kGamePlayDishes and
    // not as in the file name.
    r.NeedRoot(m.dishes[i], PrefabPath(file), kGamePlayDishes[i], kGamePlayDishes[i]);
  }

  if (m.cook)
    m.cookMoves = ReadMoves(r, "cook", {{&m.cook->root(), PrefabPath("cook")}},
                            {"LeftHold", "RightHold"}, {"Forward"});
  std::vector<MovesModel> people;
  for (size_t i = 0; i < m.customers.size(); ++i)
    if (m.customers[i])
      people.push_back({&m.customers[i]->root(), PrefabPath(fmt::format("customer_{}", i + 1))});
  // Runs even if no customer loaded: the list of models is then empty, but the layers and
  // parameters are still checked.
  m.customerMoves = ReadMoves(r, "customer", people, {"LeftHold", "RightHold"}, {"wave"});
  std::vector<MovesModel> riders;
  // A bike without a first child has nowhere to look for the rider. If only PlayerModel is
  // missing, PartAt gives null and ReadMoves skips that bike, whose missing rider was reported
  // above.
  for (size_t i = 0; i < 2; ++i)
    if (m.vehicles[i] && !m.vehicles[i]->root().children.empty())
      riders.push_back(
          {PartAt(m.vehicles[i]->root().children[0], "PlayerModel"),
           PrefabPath(i == 0 ? "motorbike1" : "motorbike2") + " /children/0/PlayerModel"});
  m.riderMoves = ReadMoves(r, "rider", riders, {"Back"}, {});
}

}  // namespace

// Reads on through faulty levels to collect their problems and returns the list only if the
// document has none at the end. `error` may be null.
std::optional<std::vector<GamePlayLevel>> ReadGamePlayLevels(engine::ContentDoc& doc,
                                                             std::string* error) {
  std::vector<GamePlayLevel> out;
  std::vector<engine::ContentNode> levels = doc.Root().Array("levels");
  // Asking ok() first keeps this message for a list that is empty without any problem recorded so
  // far.
  if (levels.empty() && doc.ok()) doc.Root().Fail("levels", "there must be at least one level");
  // The level list shows a button and an order for each of the game's levels, no more, no fewer.
  const size_t count = LevelManager::Orders().size();
  if (!levels.empty() && levels.size() != count)
    doc.Root().Fail("levels", fmt::format("has {} levels; the game has {}, one for each button and "
                                          "order of the level list",
                                          levels.size(), count));
  for (const engine::ContentNode& node : levels) {
    GamePlayLevel l;
    l.name = node.String("name", "");
    // The cast takes the result of Choice as the enumerator's value, so the strings must stay in
    // step with the order of ItemType. The same holds for the route states and CheckPoint::State
    // below.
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
    // The message spells out the names in kGamePlayDishes, so a change to that table needs a
    // change here too.
    if (dish.exists() && !known)
      dish.Fail("name", "is not one of Burger, King Deal, Pizza, Lasagna, Fish, Steak, Trifle");
    engine::ContentNode start = node.Child("start");
    l.player = ReadPlace(start.Child("player"));
    l.dish = ReadPlace(start.Child("dish"));
    l.foodBox = ReadPlace(start.Child("foodBox"));
    l.clock = ReadPlace(start.Child("clock"));
    for (const engine::ContentNode& v : start.Array("vehicles")) l.vehicles.push_back(ReadPlace(v));
    // Only the upper limit is checked; a level may place fewer than 4.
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
      // The ground plane is x and z, and y is the height, which may be 0: {2, 0, 2} passes while
      // {0, 2, 2} does not.
      if (p.size.x <= 0 || p.size.z <= 0) c.Fail("size", "must be above 0 across the ground");
      if (p.size.y < 0) c.Fail("size", "its height must not be below 0");
      l.route.push_back(p);
    }
    // A level without customers has been reported just above; checking its route as well would
    // only add a second message about the same gap.
    if (!l.customers.empty()) CheckRoute(node, l);
    out.push_back(std::move(l));
  }
  // One bad level refuses the whole file, so a caller never receives a partial list.
  if (!doc.ok()) {
    if (error) *error = doc.Report();
    return std::nullopt;
  }
  return out;
}

// A file that cannot be loaded and one that fails its checks both come back as nullopt.
std::optional<std::vector<GamePlayLevel>> LoadGamePlayLevels(std::string* error) {
  std::unique_ptr<engine::ContentDoc> doc =
      engine::ContentDoc::Load(engine::ContentDir() / "levels.json", error);
  if (!doc) return std::nullopt;
  return ReadGamePlayLevels(*doc, error);
}

// Runs the three readers whatever the earlier ones found, so the problems of town, kitchen and
// models come out together, one after another on separate lines.
std::optional<GamePlayWorld> LoadGamePlayWorld(std::string* error) {
  WorldReader r;
  GamePlayWorld world;
  ReadTown(r, world.town);
  ReadKitchen(r, world.kitchen);
  ReadModels(r, world.models);
  if (!r.errors.empty()) {
    if (error) {
      // Old text has to go first: the empty test in the loop is what leaves out the newline before
      // the first entry.
      error->clear();
      for (const std::string& e : r.errors) *error += (error->empty() ? "" : "\n") + e;
    }
    return std::nullopt;
  }
  return world;
}

}  // namespace game
