#include "platform/navigator/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"

namespace navigator {

using engine::Vector3;

namespace {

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
    if (closed[ai]) continue;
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
  for (int at = to; at >= 0; at = cameFrom[static_cast<size_t>(at)]) path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

Route RoadGraph::Plan(Vector3 from, Vector3 to) const {
  Route r;
  r.fromNode = Nearest(from);
  r.toNode = Nearest(to);
  if (r.fromNode < 0) return r;
  r.nodes = FindPath(r.fromNode, r.toNode);
  if (r.nodes.empty()) return r;
  r.points.reserve(r.nodes.size() + 2);
  r.points.push_back(from);
  for (int i : r.nodes) r.points.push_back(nodes_[static_cast<size_t>(i)]);
  r.points.push_back(to);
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
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int i = r * columns + c;
      if (c + 1 < columns) g.AddEdge(i, i + 1);
      if (r + 1 < rows) g.AddEdge(i, i + columns);
    }
  return g;
}

bool RoadGraph::Read(const engine::ContentNode& roads, RoadGraph* out) {
  RoadGraph g;
  bool ok = true;
  for (const engine::ContentNode& n : roads.Array("nodes")) {
    const float x = n.Float("x"), z = n.Float("z");
    if (!n.Has("x") || !n.Has("z")) ok = false;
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
