/*
 * Checks route finding on a small road graph, then the minimap and route guide built on top of it.
 * The graph tests need no engine and work with crossing numbers and lengths worked out by hand. In
 * the map tests a marker component decides whom the map follows, the guide plans from there to a
 * target point, and the way is drawn in the map's own space. Map, guide and graph tests share the
 * same town, so a change to its roads changes the expected numbers in many of them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/Registry.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/PlayerMarker.h"
#include "platform/navigator/RoadGraph.h"
#include "platform/navigator/RouteGuide.h"
#include "tests/kits/KitsFixture.h"

namespace kits_test {
namespace {

using navigator::MiniMap;
using navigator::PlayerMarker;
using navigator::RoadGraph;
using navigator::RouteGuide;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A 4 x 3 grid of crossings 10 m apart (node = row * 4 + column), with the street between
// 5 and 6 closed, a cul-de-sac pair (12, 13) off to the east joined to nothing else, and a
// bypass from 0 to 3 through 14 just south of the first street: two roads instead of three, but
// longer.
std::shared_ptr<RoadGraph> SmallTown() {
  auto g = std::make_shared<RoadGraph>();
  // Nodes are numbered in the order they are added, and the row-by-row loop gives row * 4 +
  // column. They all go in before the streets, since an edge to a node that does not exist is
  // refused.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) g->AddNode({c * 10.0f, 0, r * 10.0f});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      const int i = r * 4 + c;
      // Skipping i = 5 closes the street from 5 to 6. That leaves 8 streets across and 8 along, 16
      // in the grid.
      if (c + 1 < 4 && i != 5) g->AddEdge(i, i + 1);
      if (r + 1 < 3) g->AddEdge(i, i + 4);
    }
  const int a = g->AddNode({100, 0, 0});
  const int b = g->AddNode({110, 0, 0});
  g->AddEdge(a, b);
  // This is node 14. Each half of the bypass is about 15.81 m, 31.62 m in all against 30 m by the
  // street, so a search that counted roads and not metres would choose wrongly.
  const int bypass = g->AddNode({15, 0, -5});
  g->AddEdge(0, bypass);
  g->AddEdge(bypass, 3);
  return g;
}

// An empty path and a path of one node both measure 0, so callers must check for an empty path
// themselves.
float RoadLength(const RoadGraph& g, const std::vector<int>& path) {
  float sum = 0;
  for (size_t i = 1; i < path.size(); ++i)
    sum += Vector3::Distance(g.node(path[i - 1]), g.node(path[i]));
  return sum;
}

struct PathCase {
  const char* name;
  int from, to;
  float length;  // along the roads; < 0: no way
};

// Lengths are compared and not node lists, because some ways tie: from 5 to 6 it is 30 m by the
// first street and 30 m by the third.
TEST(RoadGraphTest, FindsTheShortestWayAlongTheRoads) {
  const auto g = SmallTown();
  const std::vector<PathCase> cases = {
      {"one crossing", 0, 0, 0},
      {"next crossing", 0, 1, 10},
      {"along the street, not the bypass", 0, 3, 30},
      {"across the grid", 0, 11, 50},
      {"round the closed street", 5, 6, 30},
      {"to the cul-de-sac: no way", 0, 12, -1},
      {"within the cul-de-sac", 12, 13, 10},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> path = g->FindPath(c.from, c.to);
    if (c.length < 0) {
      EXPECT_THAT(path, IsEmpty());
      continue;
    }
    // The checks below read front and back, which an empty path does not have, so the test must
    // stop here.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), c.from);
    EXPECT_EQ(path.back(), c.to);
    EXPECT_NEAR(RoadLength(*g, path), c.length, 1e-3f);
    // Every step is a road.
    for (size_t i = 1; i < path.size(); ++i) {
      const auto& next = g->neighbours(path[i - 1]);
      EXPECT_NE(std::find(next.begin(), next.end(), path[i]), next.end()) << "step " << i;
    }
  }
}

// The nodes are the crossings passed through. The list is empty when start and goal share a road,
// so it cannot be used to tell that no way was found.
struct PlanCase {
  const char* name;
  Vector3 from, to;
  std::vector<int> nodes;
  float way;  // the whole line drawn, start to goal; < 0: no way
};

float WayLength(const std::vector<Vector3>& points) {
  float sum = 0;
  for (size_t i = 1; i < points.size(); ++i) sum += Vector3::Distance(points[i - 1], points[i]);
  return sum;
}

// From (4, 0, 1) to (30, 0, 1) the way is 1 m to the street, 6 m to crossing 1, 20 m to crossing 3
// and 1 m up the next street: 28. Round the closed street, by 9 and 10 costs 1 + 9 + 10 + 9 + 1 =
// 30, while by the first street it would be 34. The start (1, 0, 1) is equally near two streets,
// and its expected nodes hold only with the one from 0 to 1.
TEST(RoadGraphTest, AWayJoinsTheNearestRoadAndLeavesItByTheShorterEnd) {
  const auto g = SmallTown();
  const std::vector<PlanCase> cases = {
      {"along one road, through neither end", {2, 0, 1}, {8, 0, -1}, {}, 8},
      {"onto the road beside, not back to the crossing behind",
       {4, 0, 1},
       {30, 0, 1},
       {1, 2, 3},
       28},
      {"off the road at both ends", {1, 0, 1}, {29, 0, 1}, {1, 2}, 30},
      {"round the closed street, by the shorter side", {11, 0, 11}, {19, 0, 11}, {9, 10}, 30},
      {"to the cul-de-sac: no way", {0, 0, 0}, {104, 0, 0}, {}, -1},
      {"within the cul-de-sac", {101, 0, 0}, {109, 0, 1}, {}, 9},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const navigator::Route r = g->Plan(c.from, c.to);
    if (c.way < 0) {
      EXPECT_FALSE(r.found());
      EXPECT_THAT(r.points, IsEmpty());
      continue;
    }
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.points.front(), c.from);
    EXPECT_EQ(r.points.back(), c.to);
    EXPECT_EQ(r.nodes, c.nodes);
    EXPECT_NEAR(WayLength(r.points), c.way, 1e-3f);
  }
  // A graph without roads and a crossing number that does not exist both give no way.
  EXPECT_FALSE(RoadGraph().Plan({}, {1, 0, 1}).found());
  EXPECT_THAT(g->FindPath(0, 99), IsEmpty());
}

TEST(RoadGraphTest, AGridJoinsEachCrossingToItsNeighbours) {
  // Three columns and two rows, 5 m apart, from the given corner. Node 4 is row 1, column 1, hence
  // (105, 0, 5).
  const RoadGraph g = RoadGraph::Grid(3, 2, 5, {100, 0, 0});
  ASSERT_EQ(g.nodeCount(), 6);
  EXPECT_EQ(g.edgeCount(), 7u);  // 2 x 2 across, 3 along
  EXPECT_EQ(g.node(4), (Vector3{105, 0, 5}));
  EXPECT_THAT(g.neighbours(4), ::testing::UnorderedElementsAre(1, 3, 5));
  // Two roads across and one along, 5 m each.
  EXPECT_NEAR(RoadLength(g, g.FindPath(0, 5)), 15, 1e-4f);
  // These tests have no fixture, so the listener is made here, just before the call that should
  // log.
  LogLines log;
  // A size of zero gives an empty graph and an error that names the size asked for.
  EXPECT_EQ(RoadGraph::Grid(0, 4, 5).nodeCount(), 0);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("0 x 4")));
}

TEST(RoadGraphTest, BadRoadsAreRefusedWithTheirReason) {
  LogLines log;
  RoadGraph g;
  g.AddNode({});
  g.AddNode({5, 0, 0});
  EXPECT_FALSE(g.AddEdge(0, 7));
  EXPECT_FALSE(g.AddEdge(1, 1));
  EXPECT_TRUE(g.AddEdge(0, 1));
  // Roads run both ways, so 1 to 0 is the road already there: the call succeeds, but nothing is
  // added and nothing logged.
  EXPECT_TRUE(g.AddEdge(1, 0));  // the same road again
  EXPECT_EQ(g.edgeCount(), 1u);
  EXPECT_EQ(g.AddNode({std::nanf(""), 0, 0}), -1);
  // The matcher also checks the order, so the messages must come as the calls were made.
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("does not exist"), HasSubstr("to itself"),
                                        HasSubstr("not a point")));
}

TEST(RoadGraphTest, ReadsRoadsFromSceneDataAndNamesWhatIsWrong) {
  std::string error;
  auto good = engine::ContentDoc::Parse("town.json", R"({"roads": {
      "nodes": [{"x": 0, "z": 0}, {"x": 10, "z": 0}, {"x": 10, "z": 10}],
      "edges": [{"from": 0, "to": 1}, {"from": 1, "to": 2}]}})",
                                        &error);
  ASSERT_NE(good, nullptr) << error;
  RoadGraph g;
  ASSERT_TRUE(RoadGraph::Read(good->Root().Child("roads"), &g));
  EXPECT_TRUE(good->ok());
  EXPECT_EQ(g.nodeCount(), 3);
  EXPECT_THAT(g.FindPath(0, 2), ElementsAre(0, 1, 2));

  // The text is well-formed JSON, so parsing succeeds and the faults come to light only in Read.
  // The second node has no z and the second edge names a crossing that does not exist.
  auto bad = engine::ContentDoc::Parse("town.json", R"({"roads": {
      "nodes": [{"x": 0, "z": 0}, {"x": 10}],
      "edges": [{"from": 0, "to": 1}, {"from": 1, "to": 5}]}})",
                                       &error);
  ASSERT_NE(bad, nullptr) << error;
  RoadGraph untouched;
  EXPECT_FALSE(RoadGraph::Read(bad->Root().Child("roads"), &untouched));
  // A failed read must leave the caller's graph as it was, not half filled.
  EXPECT_EQ(untouched.nodeCount(), 0);
  const std::string report = bad->Report();
  EXPECT_THAT(report, HasSubstr("town.json"));
  // Both faults appear in one report, so reading goes on past the first.
  EXPECT_THAT(report, HasSubstr("/roads/nodes/1"));
  EXPECT_THAT(report, HasSubstr("/roads/edges/1"));
}

class MapTest : public KitsTest {
 protected:
  // A map 360 units wide that spans 90 m gives 4 units a metre. Nobody carries a marker yet; each
  // test adds the one it needs. The van stands exactly on crossing 11.
  MapTest() {
    town = SmallTown();
    map = MiniMap::Create(Canvas(), 360);
    map->worldSpan = 90;  // 4 canvas units a metre
    map->roads = town;
    guide = Make("Navigator")->AddComponent<RouteGuide>();
    guide->map = map;
    cook = Make("Cook");
    van = Make("Van1");
    van->transform().SetPosition({30, 0, 20});
  }

  std::shared_ptr<RoadGraph> town;
  MiniMap* map;
  RouteGuide* guide;
  engine::GameObject* cook;
  engine::GameObject* van;
};

TEST_F(MapTest, TheMapFollowsTheMarkerAndSwitchesWithIt) {
  map->SetMarker(cook->AddComponent<PlayerMarker>());
  cook->transform().SetPosition({10, 0, 5});
  Frames();
  EXPECT_EQ(map->following(), cook);
  EXPECT_TRUE(Near(map->center(), {10, 0, 5}, 1e-4f));
  cook->transform().SetPosition({12, 0, 7});
  Frames();
  EXPECT_TRUE(Near(map->center(), {12, 0, 7}, 1e-4f));

  SCOPED_TRACE("the marker moves to the van, as when the player gets on");
  // The old marker is destroyed before the new one is handed over, so only one is left to follow.
  engine.Destroy(cook->GetComponent<PlayerMarker>());
  map->SetMarker(van->AddComponent<PlayerMarker>());
  Frames();
  EXPECT_EQ(map->following(), van);
  EXPECT_TRUE(Near(map->center(), {30, 0, 20}, 1e-4f));

  SCOPED_TRACE("without being told, the map picks up whoever carries a marker next");
  engine.Destroy(van->GetComponent<PlayerMarker>());
  // A frame passes with no marker in the scene at all, which the map must survive before it finds
  // the next one.
  Frames();
  cook->AddComponent<PlayerMarker>();
  Frames();
  EXPECT_EQ(map->following(), cook);
  EXPECT_TRUE(Near(map->center(), {12, 0, 7}, 1e-4f));

  SCOPED_TRACE("a marker removed and another added in one frame: the new one at once");
  engine.Destroy(cook->GetComponent<PlayerMarker>());
  van->AddComponent<PlayerMarker>();
  Frames();
  EXPECT_EQ(map->following(), van);
  EXPECT_TRUE(Near(map->center(), {30, 0, 20}, 1e-4f));
}

TEST_F(MapTest, WorldPointsLandOnTheMapAroundTheFollowedObject) {
  map->SetMarker(cook->AddComponent<PlayerMarker>());
  cook->transform().SetPosition({10, 0, 10});
  Frames();
  const engine::Rect r = map->GetComponent<engine::RectTransform>()->rect();
  // With the fixture's sizes this is 4, so a point 10 m east lies 40 units right of the centre.
  const float scale = r.width / map->worldSpan;
  EXPECT_EQ(map->WorldToMap({10, 0, 10}), r.center());
  const Vector2 east = map->WorldToMap({20, 0, 10});
  EXPECT_NEAR(east.x - r.center().x, 10 * scale, 1e-3f);
  EXPECT_NEAR(east.y, r.center().y, 1e-3f);
  EXPECT_TRUE(map->Contains(east));
  // The point is 190 m from the cook, 760 units on the map, while the map reaches only 180 from
  // its centre.
  EXPECT_FALSE(map->Contains(map->WorldToMap({200, 0, 10})));

  SCOPED_TRACE("heading-up: the cook's forward points up the map");
  // Turning the map moves world +x, which was to the right, to straight up: the same point is now
  // 40 units above the centre.
  map->rotateWithMarker = true;
  cook->transform().SetEulerAngles({0, 90, 0});  // facing +x
  Frames();
  const Vector2 ahead = map->WorldToMap({20, 0, 10}) - r.center();
  EXPECT_NEAR(ahead.x, 0, 1e-3f);
  EXPECT_NEAR(ahead.y, 10 * scale, 1e-3f);
}

TEST_F(MapTest, TheGuideDrawsTheWayToTheTargetOnTheMap) {
  map->SetMarker(cook->AddComponent<PlayerMarker>());
  cook->transform().SetPosition({1, 0, 1});
  guide->SetTargetPoint(30, 0, 20);
  Frames();
  ASSERT_FALSE(guide->path().empty());
  EXPECT_TRUE(Near(guide->path().front(), {1, 0, 1}, 1e-4f));
  EXPECT_TRUE(Near(guide->path().back(), {30, 0, 20}, 1e-4f));
  // Onto the street beside the cook and on towards the target, not back to the crossing behind.
  EXPECT_EQ(guide->route().nodes.front(), 1);
  EXPECT_EQ(guide->route().nodes.back(), 11);
  // The drawn line is the way in the map's own space, starting at the player's icon.
  ASSERT_EQ(guide->mapPoints().size(), guide->path().size());
  for (size_t i = 0; i < guide->path().size(); ++i)
    EXPECT_EQ(guide->mapPoints()[i], map->WorldToMap(guide->path()[i])) << i;
  EXPECT_EQ(guide->mapPoints().front(),
            map->GetComponent<engine::RectTransform>()->rect().center());
  // One child is drawn for each stretch between two points, so there is one fewer than there are
  // points.
  EXPECT_EQ(map->routeLayer->transform().childCount(), static_cast<int>(guide->path().size()) - 1);

  SCOPED_TRACE("walking on, the way starts from the next crossing");
  cook->transform().SetPosition({9, 0, 1});
  Frames();
  EXPECT_EQ(guide->route().nodes.front(), 1);
  EXPECT_TRUE(Near(guide->path().front(), {9, 0, 1}, 1e-4f));

  SCOPED_TRACE("a new target, by name as a button would set it");
  // The registry takes the coordinates as text. The point (0, 0, 20) is crossing 8.
  ASSERT_EQ(engine::Registry::Invoke(*guide, "SetTargetPoint", {"0", "0", "20"}), "");
  Frames();
  EXPECT_EQ(guide->route().nodes.back(), 8);
}

TEST_F(MapTest, AnUnreachableTargetGivesNoWayAndOneWarning) {
  map->SetMarker(cook->AddComponent<PlayerMarker>());
  // The target lies on the street from 12 to 13, which joins nothing else.
  guide->SetTargetPoint({105, 0, 0});
  // The guide runs for ten frames but may warn only once, or an unreachable target would flood the
  // log.
  Frames(10);
  EXPECT_THAT(guide->path(), IsEmpty());
  EXPECT_THAT(guide->mapPoints(), IsEmpty());
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("no road leads from crossing 0")));
  // Nothing drawn.
  for (int i = 0; i < map->routeLayer->transform().childCount(); ++i)
    EXPECT_FALSE(map->routeLayer->transform().GetChild(i)->gameObject().activeSelf());

  SCOPED_TRACE("a bad target point is refused and the old one stays");
  guide->SetTargetPoint({std::nanf(""), 0, 0});
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("not a point")));
  EXPECT_TRUE(Near(guide->targetPoint(), {105, 0, 0}, 1e-4f));
}

TEST_F(MapTest, TheMapDrawsTheRoadsNearThePlayer) {
  map->SetMarker(cook->AddComponent<PlayerMarker>());
  Frames();
  // Only active children count, so pieces that exist but are hidden do not disturb the number. The
  // map shows 45 m each way from the cook at the origin; the town has 19 roads, and only the one
  // from 12 to 13 is beyond that.
  int shown = 0;
  for (int i = 0; i < map->roadLayer->transform().childCount(); ++i)
    if (map->roadLayer->transform().GetChild(i)->gameObject().activeSelf()) ++shown;
  // The grid's 16 streets and the bypass's 2 are near; the cul-de-sac 100 m away is off the map.
  EXPECT_EQ(shown, 18);
}

}  // namespace
}  // namespace kits_test
