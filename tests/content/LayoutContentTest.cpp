// content/town.json and content/kitchen.json: they read with the content readers, their parts
// build, the roads join up, deliveries take a ride of sensible length, nothing solid stands on a
// road, and the kitchen's fittings and clock camera are where the play scene needs them.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/navigator/RoadGraph.h"
#include "tests/content/ContentFixture.h"

namespace {

using content_test::ContentFolder;
using content_test::ContentTest;
using content_test::Footprint;
using content_test::FootprintOf;
using content_test::PrefabFolder;
using engine::ContentDoc;
using engine::ContentNode;
using engine::Vector2;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reads the shipped town, kitchen and level documents and checks their layout as flat geometry:
// parts become footprints on the ground, roads become stretches of a given width, and the two are
// tested for overlap. Readers record mistakes in the document as values are fetched, so a
// document's state is judged after the reads and not before. The town's rules live in one function
// that returns a list of problems, which lets the same rules run on the real town, where the list
// must be empty, and on small broken towns, where it must hold the expected entry. Other tests
// place the kitchen in the town or work in the kitchen's own coordinates.
constexpr float kRideSpeed = 10;  // metres per second, a bike through town with its corners

// Gives the bare file name and the node's place, so a node of content/town.json reads as
// "town.json: /roads". The folder is dropped to keep messages the same wherever the content lies.
std::string Where(const ContentDoc& doc, const ContentNode& n) {
  return fmt::format("{}: {}", std::filesystem::path(doc.name()).filename().string(), n.place());
}

// Each element of a list read as a part; its problems are recorded in the document.
std::vector<engine::PrefabPart> ReadParts(ContentNode list) {
  std::vector<engine::PrefabPart> out;
  for (const ContentNode& n : list.Elements())
    out.push_back(engine::Prefab::FromNode(n, PrefabFolder())->root());
  return out;
}

// What is wrong with a town document, each "file: /place: problem".
std::vector<std::string> TownProblems(ContentDoc& doc) {
  std::vector<std::string> problems;
  ContentNode root = doc.Root();
  navigator::RoadGraph roads;
  ContentNode roadNode = root.Child("roads");
  // Fetched from the document here because the overlap test below needs the width as well as the
  // graph.
  const float width = roadNode.Float("width");
  const bool read = navigator::RoadGraph::Read(roadNode, &roads);
  auto buildings = ReadParts(root.Child("buildings"));
  auto props = ReadParts(root.Child("props"));
  // The parts of these two lists are thrown away. Reading them still matters, since it records
  // their mistakes in the document before the check below.
  ReadParts(root.Child("surfaces"));
  ReadParts(root.Child("ground"));
  const Vector3 restaurant = root.Child("restaurant").Vec3("position");
  const auto spots = root.Array("customerSpots");
  // Geometry worked out from misread values would bury the real mistake under false ones, so
  // reading errors are returned alone.
  if (!doc.ok() || !read) return doc.errors();

  // Node 0 is the starting point, so the search begins at 1. An empty path means that no chain of
  // roads leads there.
  for (int i = 1; i < roads.nodeCount(); ++i)
    if (roads.FindPath(0, i).empty())
      problems.push_back(
          fmt::format("{}: node {} cannot be reached from node 0", Where(doc, roadNode), i));

  std::vector<Footprint> solid;
  std::vector<std::string> solidPlace;
  // Fills both vectors in step, so an index into one is valid for the other. Parts without a
  // footprint are skipped, which is why the place is built from the index in the document's list
  // and not from the position in the vector.
  auto collect = [&](const std::vector<engine::PrefabPart>& parts, const char* list) {
    for (size_t i = 0; i < parts.size(); ++i)
      if (auto f = FootprintOf(parts[i])) {
        solid.push_back(*f);
        solidPlace.push_back(fmt::format("/{}/{}", list, i));
      }
  };
  collect(buildings, "buildings");
  collect(props, "props");
  const std::string file = std::filesystem::path(doc.name()).filename().string();
  for (int a = 0; a < roads.nodeCount(); ++a)
    for (int b : roads.neighbours(a)) {
      // A road is met from both of its ends, and this keeps the visit from the lower number: 0 - 1
      // is checked and 1 - 0 skipped. Without it an obstacle would be reported twice.
      if (b < a) continue;
      const Footprint road = content_test::RoadStretch(roads.node(a), roads.node(b), width);
      for (size_t s = 0; s < solid.size(); ++s)
        if (content_test::Overlap(road, solid[s]))
          problems.push_back(
              fmt::format("{}: {}: stands on the road {} - {}", file, solidPlace[s], a, b));
    }

  // Starting b after a compares a pair once and never a part with itself. The later part gets the
  // blame, and as buildings were collected first, a tree inside a house is reported under props.
  for (size_t a = 0; a < solid.size(); ++a)
    for (size_t b = a + 1; b < solid.size(); ++b)
      if (content_test::Overlap(solid[a], solid[b]))
        problems.push_back(fmt::format("{}: {}: stands in {}", file, solidPlace[b], solidPlace[a]));

  for (const ContentNode& spot : spots) {
    const Vector3 p = spot.Vec3("position");
    const int near = roads.Nearest(p);
    // Both heights are set to 0, so a raised node or customer is not counted as further away. The
    // distance is to a node, not to the nearest point of a road: a customer halfway along a 300 m
    // road is too far off.
    const float off = Vector3::Distance({p.x, 0, p.z}, {roads.node(near).x, 0, roads.node(near).z});
    if (off > 12)
      problems.push_back(
          fmt::format("{}: {:.0f} m from the nearest road node", Where(doc, spot), off));
    const navigator::Route route = roads.Plan(restaurant, p);
    float length = 0;
    // Adds up the legs between consecutive points. A route with fewer than two points skips the
    // loop and leaves the length at 0, which fails the time limit below.
    for (size_t k = 1; k < route.points.size(); ++k)
      length += Vector3::Distance(route.points[k - 1], route.points[k]);
    // At 10 metres per second the allowed 20 to 60 seconds mean a route of 200 to 600 metres.
    const float seconds = length / kRideSpeed;
    if (!route.found() || seconds < 20 || seconds > 60)
      problems.push_back(fmt::format("{}: a delivery there takes {:.0f} s, not 20 to 60 s",
                                     Where(doc, spot), seconds));
    for (size_t s = 0; s < solid.size(); ++s)
      if (content_test::Contains(solid[s], {p.x, p.z}))
        problems.push_back(
            fmt::format("{}: the customer stands inside {}", Where(doc, spot), solidPlace[s]));
  }
  return problems;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. The
// result is null after a failed load, so callers have to assert on it before using it.
std::unique_ptr<ContentDoc> Read(const std::string& file) {
  std::string err;
  auto doc = ContentDoc::Load(ContentFolder() / file, &err);
  EXPECT_TRUE(doc) << err;
  return doc;
}

TEST_F(ContentTest, TheTownReadsWholeAndKeepsItsRoadsClear) {
  auto doc = Read("town.json");
  ASSERT_TRUE(doc);
  EXPECT_THAT(TownProblems(*doc), IsEmpty());
  ContentNode root = doc->Root();
  EXPECT_EQ(root.Array("parking").size(), 4u);
  EXPECT_GE(root.Array("customerSpots").size(), 8u);
  // Taken from the same file as the ground, so a change to the fog alone can make the size check
  // below fail.
  const float fogEnd = root.Child("fog").Float("end");
  navigator::RoadGraph roads;
  ASSERT_TRUE(navigator::RoadGraph::Read(root.Child("roads"), &roads));
  float reach = 0;
  // The largest distance from the origin along either axis: nodes at (300, 0) and (-120, 340) give
  // 340.
  for (int i = 0; i < roads.nodeCount(); ++i)
    reach = std::max({reach, std::fabs(roads.node(i).x), std::fabs(roads.node(i).z)});
  // The ground (a plane 10 units across) reaches past where the fog has closed in, seen from
  // the town's edge.
  const auto ground = engine::Prefab::FromNode(root.Child("ground"), PrefabFolder())->root();
  // Half the plane's width is the scale times 5. With a reach of 300 and fog ending at 100, the
  // scale must be more than 80. This assumes a ground centred on the origin.
  EXPECT_GT(ground.scale.x * 10 / 2, reach + fogEnd);
  EXPECT_GT(ground.scale.z * 10 / 2, reach + fogEnd);
  // Checked last because the reads made since the town check can record errors of their own.
  EXPECT_TRUE(doc->ok()) << doc->Report();
}

// The json is either one more road node, starting with a comma, or one or more whole lists. The
// problem is a part of the expected message, not all of it.
struct BrokenTown {
  const char* what;
  const char* json;
  const char* problem;
};

TEST_F(ContentTest, TownChecksNameThePlaceOfEachMistake) {
  // A small town: a street of 300 m from the restaurant, then 100 m round the corner.
  const std::string head = R"({"restaurant": {"position": [0, 0, 20]},
    "roads": {"width": 8, "nodes": [{"x": 0, "z": 0}, {"x": 300, "z": 0}, {"x": 300, "z": 100})";
  // The text before this leaves the node list open and this one closes it, so a case can slip a
  // fourth node in between.
  const std::string middle = R"(],
              "edges": [{"from": 0, "to": 1}, {"from": 1, "to": 2}]},
    "ground": {"mesh": {"primitive": "plane"}, "scale": [100, 1, 100]},
    "surfaces": [])";
  // A case must break one rule and keep the others. The customer at (300, -140) is 140 m from node
  // 1, yet the ride of roughly 460 m takes about 46 s and stays within the limit. The customer in
  // the wall is 9.9 m from the node at (300, 100), under the 12 m allowed. The lamp at x = 299 is
  // on the road because a width of 8 reaches 4 m to either side of x = 300. Moving a number can
  // bring in a second problem.
  const BrokenTown cases[] = {
      {"a crossing no road reaches", R"(, {"x": 600, "z": 0})",
       "town.json: /roads: node 3 cannot be reached from node 0"},
      {"a house on the road",
       R"("buildings": [{"prefab": "house_a", "position": [150, 0, 3], "scale": [10, 5, 9]}])",
       "town.json: /buildings/0: stands on the road 0 - 1"},
      {"a lamp in the street", R"("props": [{"prefab": "lamp", "position": [299, 0, 50]}])",
       "town.json: /props/0: stands on the road 1 - 2"},
      {"a customer next door", R"("customerSpots": [{"position": [7, 0, 7]}])",
       "town.json: /customerSpots/0: a delivery there takes 3 s, not 20 to 60 s"},
      {"a customer off the map", R"("customerSpots": [{"position": [300, 0, -140]}])",
       "town.json: /customerSpots/0: 140 m from the nearest road node"},
      {"a customer in a wall",
       R"("buildings": [{"prefab": "house_a", "position": [292, 0, 92], "scale": [6, 5, 6]}],
          "customerSpots": [{"position": [293, 0, 93]}])",
       "town.json: /customerSpots/0: the customer stands inside /buildings/0"},
      {"a tree in a house",
       R"("buildings": [{"prefab": "house_a", "position": [150, 0, 20], "scale": [10, 5, 9]}],
          "props": [{"prefab": "tree", "position": [154, 0, 23]}])",
       "town.json: /props/0: stands in /buildings/0"},
      {"an unknown prefab", R"("props": [{"prefab": "teapot"}])", "town.json: /props/0/prefab: "},
  };
  for (const BrokenTown& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text(c.json);
    // Only a case that adds a node begins this way. Its text goes inside the node list, and its
    // other lists start out empty.
    const bool extraNode = text.rfind(", {", 0) == 0;
    std::string lists = extraNode ? "" : text;
    // Adds as empty the lists the case does not mention, since the town check reads all three. The
    // search is for the bare word anywhere in the text, so a case must not use a list's name for
    // anything else. The comma is left out before the first list.
    for (const char* list : {"buildings", "props", "customerSpots"})
      if (lists.find(list) == std::string::npos)
        lists += fmt::format(R"({}"{}": [])", lists.empty() ? "" : ", ", list);
    std::string err;
    auto doc = ContentDoc::Parse(
        "content/town.json", head + (extraNode ? text : "") + middle + ", " + lists + "}", &err);
    ASSERT_TRUE(doc) << err;
    // One matcher in ElementsAre demands exactly one problem, so a rule that fires where it should
    // not also fails the case.
    EXPECT_THAT(TownProblems(*doc), ElementsAre(HasSubstr(c.problem)));
  }
}

// A footprint moved from a frame of its own into the town: turned by yaw degrees, then placed.
Footprint Placed(Footprint f, Vector3 at, float yaw) {
  // The second component of a Vector2 holds z here. At a yaw of 90 degrees the cosine is 0 and the
  // sine 1, so (1, 0) turns to (0, -1) and (0, 1) to (1, 0).
  const float c = std::cos(yaw * engine::kDeg2Rad), sn = std::sin(yaw * engine::kDeg2Rad);
  auto turn = [&](Vector2 v) { return Vector2{v.x * c + v.y * sn, -v.x * sn + v.y * c}; };
  const Vector2 centre = turn(f.centre);
  // The turned centre is shifted by the position, with z going into y. The axes u and v are
  // directions, so they are turned but not shifted, and the half sizes stay as they were.
  f.centre = {centre.x + at.x, centre.y + at.z};
  f.u = turn(f.u);
  f.v = turn(f.v);
  return f;
}

TEST_F(ContentTest, TheRestaurantAndItsParkedVehiclesStandClearOfTheTown) {
  auto town = Read("town.json");
  auto kitchen = Read("kitchen.json");
  ASSERT_TRUE(town && kitchen);
  ContentNode root = town->Root();
  const Vector3 at = root.Child("restaurant").Vec3("position");
  // The empty default lets the restaurant leave out its rotation, which then counts as no turn.
  const float yaw = root.Child("restaurant").Vec3("rotation", {}).y;
  navigator::RoadGraph roads;
  ASSERT_TRUE(navigator::RoadGraph::Read(root.Child("roads"), &roads));
  const float width = root.Child("roads").Float("width");
  std::vector<Footprint> town_solids;
  for (const char* list : {"buildings", "props"})
    for (const auto& p : ReadParts(root.Child(list)))
      if (auto f = FootprintOf(p)) town_solids.push_back(*f);
  std::vector<Footprint> walls;
  // Kitchen parts are written in the kitchen's own frame and have to be moved into the town before
  // they can be compared with its roads and buildings.
  for (const auto& p : ReadParts(kitchen->Root().Child("parts")))
    if (auto f = FootprintOf(p)) walls.push_back(Placed(*f, at, yaw));
  ASSERT_FALSE(walls.empty());

  // The biggest van, at every bay.
  std::string err;
  auto van = engine::Prefab::Load("van2", &err, PrefabFolder());
  ASSERT_TRUE(van) << err;
  std::vector<Footprint> parked;
  for (const ContentNode& bay : root.Array("parking")) {
    // A fresh copy for each bay, so the loaded prefab keeps its own placement. The bay replaces
    // the position and rotation, while the scale stays the van's.
    engine::PrefabPart p = van->root();
    p.position = bay.Vec3("position");
    p.rotation = bay.Vec3("rotation");
    parked.push_back(*FootprintOf(p));
  }
  ASSERT_TRUE(town->ok() && kitchen->ok()) << town->Report() << kitchen->Report();

  // Holds one footprint against the roads and the town's solids. Kitchen parts are not compared
  // with each other, as walls and counters may well touch.
  auto clear = [&](const Footprint& f, const std::string& what) {
    for (int a = 0; a < roads.nodeCount(); ++a)
      for (int b : roads.neighbours(a)) {
        if (b < a) continue;
        EXPECT_FALSE(content_test::Overlap(
            f, content_test::RoadStretch(roads.node(a), roads.node(b), width)))
            << what << " stands on the road " << a << " - " << b;
      }
    for (const Footprint& s : town_solids) EXPECT_FALSE(content_test::Overlap(f, s)) << what;
  };
  for (size_t i = 0; i < walls.size(); ++i) clear(walls[i], fmt::format("kitchen part {}", i));
  for (size_t i = 0; i < parked.size(); ++i) {
    clear(parked[i], fmt::format("parking bay {}", i));
    for (const Footprint& w : walls) EXPECT_FALSE(content_test::Overlap(parked[i], w)) << i;
    // Counting from i + 1 compares two bays once and never a van with itself.
    for (size_t j = i + 1; j < parked.size(); ++j)
      EXPECT_FALSE(content_test::Overlap(parked[i], parked[j])) << i << " / " << j;
  }
}

// The kitchen's machines, in the item catalogue's order.
constexpr const char* kItems[] = {"Cheese Machine", "Small Oven", "Big Oven", "Refrigerator"};

TEST_F(ContentTest, TheKitchenHasItsMachinesInsideItsWallsAndClearOfEachOther) {
  auto doc = Read("kitchen.json");
  ASSERT_TRUE(doc);
  ContentNode root = doc->Root();
  const Vector3 size = root.Vec3("size");
  auto machines = root.Array("machines");
  auto parts = ReadParts(root.Child("parts"));
  // Read for its mistakes alone, which the last line of the test reports.
  ReadParts(root.Child("foodBox"));
  const Vector3 cook = root.Child("cookStart").Vec3("position");
  const Vector3 pickup = root.Child("pickupSpot").Vec3("position");
  // Has to stop the test when it fails: the index into the item names below runs as far as the
  // machine count.
  ASSERT_EQ(machines.size(), 4u);
  std::vector<Footprint> placed;
  for (size_t i = 0; i < machines.size(); ++i) {
    SCOPED_TRACE(Where(*doc, machines[i]));
    EXPECT_EQ(machines[i].String("item"), kItems[i]);
    const auto part = engine::Prefab::FromNode(machines[i], PrefabFolder())->root();
    // The built part must carry the item's name too, not just the entry in the document.
    EXPECT_EQ(part.name, kItems[i]);
    auto f = FootprintOf(part);
    ASSERT_TRUE(f);
    // Inside the walls, a wall's thickness from the edge.
    for (Vector2 corner : {Vector2{-1, -1}, Vector2{-1, 1}, Vector2{1, -1}, Vector2{1, 1}}) {
      // A corner is the centre plus or minus the half sizes along the footprint's own axes, so a
      // turned machine is measured by its true corners. In a room 10 wide, x must stay below 4.71
      // on either side.
      const float x = f->centre.x + corner.x * f->hu * f->u.x + corner.y * f->hv * f->v.x;
      const float z = f->centre.y + corner.x * f->hu * f->u.y + corner.y * f->hv * f->v.y;
      EXPECT_LT(std::fabs(x), size.x / 2 - 0.29f);
      EXPECT_LT(std::fabs(z), size.z / 2 - 0.29f);
    }
    placed.push_back(*f);
  }
  std::vector<Footprint> fittings;
  for (const auto& p : parts)
    if (auto f = FootprintOf(p)) fittings.push_back(*f);
  // With no fittings the overlap checks below would pass without testing anything, so a minimum is
  // required first.
  EXPECT_GE(fittings.size(), 5u) << "walls and counters";
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(content_test::Overlap(placed[i], placed[j])) << kItems[i] << " / " << kItems[j];
    for (const Footprint& f : fittings)
      EXPECT_FALSE(content_test::Overlap(placed[i], f)) << kItems[i];
  }
  // The cook starts and picks up on open floor.
  for (Vector3 p : {cook, pickup}) {
    for (const Footprint& f : placed) EXPECT_FALSE(content_test::Contains(f, {p.x, p.z}));
    for (const Footprint& f : fittings) EXPECT_FALSE(content_test::Contains(f, {p.x, p.z}));
  }
  EXPECT_TRUE(doc->ok()) << doc->Report();
}

TEST_F(ContentTest, TheKitchenCheckpointsOfEveryLevelLieOnOpenFloor) {
  // A checkpoint whose middle stands in a counter or machine can only be set off from a sliver
  // of floor beside it, if at all.
  auto kitchen = Read("kitchen.json");
  auto town = Read("town.json");
  auto levels = Read("levels.json");
  ASSERT_TRUE(kitchen && town && levels);
  std::vector<Footprint> solid;
  for (const auto& p : ReadParts(kitchen->Root().Child("parts")))
    if (auto f = FootprintOf(p)) solid.push_back(*f);
  for (const ContentNode& m : kitchen->Root().Array("machines"))
    if (auto f = FootprintOf(engine::Prefab::FromNode(m, PrefabFolder())->root()))
      solid.push_back(*f);
  ContentNode restaurant = town->Root().Child("restaurant");
  // Checkpoints are written in town coordinates and the fittings in the kitchen's. This object
  // stands where the restaurant does and serves to convert between them.
  engine::GameObject* frame = engine_.CreateGameObject("Kitchen");
  frame->transform().SetPosition(restaurant.Vec3("position"));
  frame->transform().SetEulerAngles(restaurant.Vec3("rotation", {0, 0, 0}));
  for (const ContentNode& level : levels->Root().Array("levels"))
    for (const ContentNode& point : level.Array("route")) {
      const std::string state = point.String("state");
      // Only these two states are tested against the fittings; other points of the route are
      // passed over.
      if (state != "PICK_ITEM" && state != "DROP_ITEM_IN_BOX") continue;
      // Undoes the restaurant's placement. With the restaurant at (0, 0, 20) and no turn, a point
      // at (1, 0, 22) becomes (1, 0, 2), which can be compared with the footprints directly.
      const Vector3 at = frame->transform().InverseTransformPoint(point.Vec3("position"));
      for (const Footprint& f : solid)
        EXPECT_FALSE(content_test::Contains(f, {at.x, at.z}))
            << Where(*levels, point) << " (" << state << ") stands in a fitting";
    }
  EXPECT_TRUE(kitchen->ok() && town->ok() && levels->ok());
}

TEST_F(ContentTest, TheClockCameraFramesTheClockAfterTurningFirstAndMovingSecond) {
  auto doc = Read("kitchen.json");
  ASSERT_TRUE(doc);
  ContentNode root = doc->Root();
  const auto clockPart = engine::Prefab::FromNode(root.Child("clock"), PrefabFolder());
  const Vector3 rest = root.Child("clockCamera").Vec3("position");
  // Must come before the clock is built, so that a part that failed to read is not instantiated.
  ASSERT_TRUE(doc->ok()) << doc->Report();

  engine::GameObject* clock = clockPart->Instantiate();
  engine::Transform& t = clock->transform();
  const Vector3 centre = t.position();
  // Children are taken by index, so their order in the clock prefab matters: 5 is the camera's
  // spot and 2, used below, the needle.
  const Vector3 spot = t.GetChild(5)->position();
  // The camera keeps the direction it took from its resting place; from the spot that
  // direction must still point at the clock.
  const Vector3 kept = (centre - rest).Normalized();
  const Vector3 wanted = (centre - spot).Normalized();
  // For unit vectors the dot product is the cosine of the angle between them, so this allows the
  // two directions to differ by less than 2 degrees.
  EXPECT_GT(Vector3::Dot(kept, wanted), std::cos(2 * engine::kDeg2Rad));
  // And the spot looks at the face from inside the room.
  EXPECT_LT(std::fabs(spot.x), root.Vec3("size").x / 2);
  // The clock has no parent here, so its world positions are kitchen coordinates, with the room
  // centred on the origin.
  EXPECT_LT(std::fabs(spot.z), root.Vec3("size").z / 2);
  // The needle sits in front of the face, so it must be nearer to the spot than the clock's centre
  // is. A spot behind the clock would fail.
  EXPECT_LT(Vector3::Distance(t.GetChild(2)->position(), spot), Vector3::Distance(centre, spot));
}

}  // namespace
