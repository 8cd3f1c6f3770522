/*
 * Stores road nodes, each with a list of neighbours, and answers nearest-point, shortest-path and
 * whole-route queries on the x/z plane. nodes_ and links_ run in parallel, so one index serves
 * both, and nodes have to be added before the edges that name them. Plan ties the queries
 * together: NearestRoad puts both endpoints on roads, FindPath joins the ends of those roads, and
 * the shortest combination becomes the route's points.
 */
#include "platform/navigator/RoadGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/Log.h"

namespace navigator {

using engine::Vector3;

namespace {

// Serves as both edge cost and A* estimate; a straight line is never longer than the roads
// covering it, so the estimate cannot overshoot.
float FlatDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

int RoadGraph::AddNode(Vector3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
    engine::Log::Error("RoadGraph: node ({}, {}, {}) is not a point", p.x, p.y, p.z);
    return -1;
  }
  nodes_.push_back(p);
  links_.emplace_back();
  return nodeCount() - 1;
}

bool RoadGraph::AddEdge(int a, int b) {
  if (a < 0 || b < 0 || a >= nodeCount() || b >= nodeCount()) {
    engine::Log::Error("RoadGraph: road {} - {} names a node that does not exist ({} nodes)", a, b,
                       nodeCount());
    return false;
  }
  if (a == b) {
    engine::Log::Error("RoadGraph: road {} - {} leads from a node to itself", a, b);
    return false;
  }
  auto& la = links_[static_cast<size_t>(a)];
  // Looking in one list is enough, since each road is entered in both; a repeat leaves edgeCount_
  // alone.
  if (std::find(la.begin(), la.end(), b) != la.end()) return true;
  la.push_back(b);
  links_[static_cast<size_t>(b)].push_back(a);
  ++edgeCount_;
  return true;
}

int RoadGraph::Nearest(Vector3 p) const {
  int best = -1;
  float bestD = std::numeric_limits<float>::infinity();
  for (int i = 0; i < nodeCount(); ++i) {
    const Vector3 n = nodes_[static_cast<size_t>(i)];
    const float dx = n.x - p.x, dz = n.z - p.z;
    const float d = dx * dx + dz * dz;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

std::vector<int> RoadGraph::FindPath(int from, int to) const {
  const int n = nodeCount();
  if (from < 0 || to < 0 || from >= n || to >= n) return {};
  // Answered here because the start has no predecessor, which the check after the search reads as
  // unreachable.
  if (from == to) return {from};
  const auto count = static_cast<size_t>(n);
  std::vector<float> cost(count, std::numeric_limits<float>::infinity());
  std::vector<int> cameFrom(count, -1);
  std::vector<char> closed(count, 0);
  using Entry = std::pair<float, int>;  // estimated total, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  const Vector3 goal = nodes_[static_cast<size_t>(to)];
  cost[static_cast<size_t>(from)] = 0;
  open.push({FlatDistance(nodes_[static_cast<size_t>(from)], goal), from});
  while (!open.empty()) {
    const int at = open.top().second;
    open.pop();
    const auto ai = static_cast<size_t>(at);
    // A node is pushed again when a cheaper way to it turns up, so its older entries surface later
    // and are dropped here.
    if (closed[ai]) continue;
    // The goal's cost is final when it is popped, not when first reached: a way of 12 found early
    // can still give way to one of 10.
    if (at == to) break;
    closed[ai] = 1;
    for (int next : links_[ai]) {
      const auto ni = static_cast<size_t>(next);
      if (closed[ni]) continue;
      const float c = cost[ai] + FlatDistance(nodes_[ai], nodes_[ni]);
      if (c < cost[ni]) {
        cost[ni] = c;
        cameFrom[ni] = at;
        open.push({c + FlatDistance(nodes_[ni], goal), next});
      }
    }
  }
  if (cameFrom[static_cast<size_t>(to)] < 0) return {};
  std::vector<int> path;
  // Walks back from the goal; the start ends the walk because it is closed first and so keeps its
  // -1.
  for (int at = to; at >= 0; at = cameFrom[static_cast<size_t>(at)]) path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

RoadGraph::RoadPoint RoadGraph::NearestRoad(Vector3 p) const {
  RoadPoint best;
  float bestD = std::numeric_limits<float>::infinity();
  for (int i = 0; i < nodeCount(); ++i)
    for (int j : links_[static_cast<size_t>(i)]) {
      if (j < i) continue;  // each road once
      const Vector3 a = nodes_[static_cast<size_t>(i)], b = nodes_[static_cast<size_t>(j)];
      const float ex = b.x - a.x, ez = b.z - a.z;
      const float len2 = ex * ex + ez * ez;
      // Share of the way from a to b where p falls square on the road, held to its ends. For a
      // road from (0, 0) to (10, 0) and p at (4, 3), t is 40 / 100 = 0.4 and q is (4, 0), 3 away.
      // Two nodes at one spot give 0 instead of a division by zero.
      const float t =
          len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / len2, 0.0f, 1.0f) : 0;
      const Vector3 q = Vector3::Lerp(a, b, t);
      const float d = FlatDistance(p, q);
      if (d < bestD) {
        bestD = d;
        best = {i, j, q};
      }
    }
  if (best.a < 0) {
    const int n = Nearest(p);
    if (n >= 0) best = {n, n, nodes_[static_cast<size_t>(n)]};
  }
  return best;
}

Route RoadGraph::Plan(Vector3 from, Vector3 to) const {
  Route r;
  const RoadPoint start = NearestRoad(from), goal = NearestRoad(to);
  if (start.a < 0 || goal.a < 0) return r;
  auto length = [this](const std::vector<int>& path) {
    float l = 0;
    for (size_t i = 1; i < path.size(); ++i)
      l += FlatDistance(nodes_[static_cast<size_t>(path[i - 1])],
                        nodes_[static_cast<size_t>(path[i])]);
    return l;
  };
  const bool sameRoad = (start.a == goal.a && start.b == goal.b);
  std::vector<int> bestPath;
  float bestLength = std::numeric_limits<float>::infinity();
  if (sameRoad) {
    // Along the one road, through neither of its ends.
    bestLength = FlatDistance(start.point, goal.point);
  }
  // The nearer end first, so that a point at a crossing goes by that crossing when ways tie.
  auto ends = [this](const RoadPoint& p) {
    const bool bFirst = FlatDistance(nodes_[static_cast<size_t>(p.b)], p.point) <
                        FlatDistance(nodes_[static_cast<size_t>(p.a)], p.point);
    return bFirst ? std::array<int, 2>{p.b, p.a} : std::array<int, 2>{p.a, p.b};
  };
  for (int leave : ends(start))
    for (int join : ends(goal)) {
      std::vector<int> path = FindPath(leave, join);
      if (path.empty()) continue;
      const float l = FlatDistance(start.point, nodes_[static_cast<size_t>(leave)]) + length(path) +
                      FlatDistance(nodes_[static_cast<size_t>(join)], goal.point);
      // A way through the ends has to win by more than a millimetre, so ties keep the earlier
      // choice. On one 10 m road with the start at 2 and the goal at 8, staying on it costs 6
      // against at least 10, so bestPath stays empty.
      if (l < bestLength - 1e-3f) {
        bestLength = l;
        bestPath = std::move(path);
      }
    }
  r.fromNode = bestPath.empty() ? start.a : bestPath.front();
  r.toNode = bestPath.empty() ? goal.a : bestPath.back();
  // Points stay empty, so found() is false, while fromNode and toNode still tell the caller which
  // nodes could not be joined.
  if (bestPath.empty() && !sameRoad) return r;
  r.nodes = std::move(bestPath);
  // Points closer than this to the one before add nothing to the line drawn.
  constexpr float kSame = 0.05f;
  auto add = [&r](Vector3 p) {
    if (r.points.empty() || FlatDistance(r.points.back(), p) > kSame) r.points.push_back(p);
  };
  add(from);
  add(start.point);
  for (int i : r.nodes) add(nodes_[static_cast<size_t>(i)]);
  add(goal.point);
  add(to);
  // When everything lies within kSame of the start, one point is left; the goal makes it a line
  // again.
  if (r.points.size() == 1) r.points.push_back(to);
  return r;
}

RoadGraph RoadGraph::Grid(int columns, int rows, float spacing, Vector3 origin) {
  RoadGraph g;
  if (columns <= 0 || rows <= 0) {
    engine::Log::Error("RoadGraph::Grid: {} x {} crossings is no grid", columns, rows);
    return g;
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      g.AddNode(origin +
                Vector3{static_cast<float>(c) * spacing, 0, static_cast<float>(r) * spacing});
  // A second pass, as AddEdge refuses nodes not yet added. Linking to the next column and next row
  // covers each street once: 3 x 2 crossings give 4 + 3 = 7 roads.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int i = r * columns + c;
      if (c + 1 < columns) g.AddEdge(i, i + 1);
      if (r + 1 < rows) g.AddEdge(i, i + columns);
    }
  return g;
}

// Builds into a local graph and moves it to out at the end. Reading goes on past an error so that
// later ones are found too.
bool RoadGraph::Read(const engine::ContentNode& roads, RoadGraph* out) {
  RoadGraph g;
  bool ok = true;
  for (const engine::ContentNode& n : roads.Array("nodes")) {
    const float x = n.Float("x"), z = n.Float("z");
    if (!n.Has("x") || !n.Has("z")) ok = false;
    // Added even when a coordinate is absent, so that the nodes after it keep the indices the
    // edges use.
    g.AddNode({x, n.Float("y", 0.0f), z});
  }
  for (const engine::ContentNode& e : roads.Array("edges")) {
    const int a = e.Int("from"), b = e.Int("to");
    if (!e.Has("from") || !e.Has("to")) {
      ok = false;
      continue;
    }
    if (a < 0 || b < 0 || a >= g.nodeCount() || b >= g.nodeCount()) {
      e.Fail(fmt::format("road {} - {} names a node that does not exist ({} nodes)", a, b,
                         g.nodeCount()));
      ok = false;
      continue;
    }
    if (a == b) {
      e.Fail(fmt::format("road {} - {} leads from a node to itself", a, b));
      ok = false;
      continue;
    }
    g.AddEdge(a, b);
  }
  if (!roads.exists()) ok = false;
  if (ok) *out = std::move(g);
  return ok;
}

}  // namespace navigator
