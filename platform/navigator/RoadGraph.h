#pragma once
// The town's roads as a graph: crossings and bends are nodes on the ground plane, road stretches
// are two-way edges between them, and a route is the shortest way along the roads (A*, by road
// length) from where the start meets its nearest road to where the goal does.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {
class ContentNode;
}

namespace navigator {

struct Route {
  // From the start point along the nodes to the goal point; empty when no road joins them.
  std::vector<engine::Vector3> points;
  std::vector<int> nodes;
  int fromNode = -1, toNode = -1;
  bool found() const { return !points.empty(); }
};

class RoadGraph {
 public:
  // A node at p (its height is kept but routes ignore it). -1, with an error, for a point that
  // is not a number.
  int AddNode(engine::Vector3 p);
  // A two-way road between nodes a and b. False, with an error, for an index that is no node
  // or a road from a node to itself; a road added twice is kept once.
  bool AddEdge(int a, int b);

  int nodeCount() const { return static_cast<int>(nodes_.size()); }
  size_t edgeCount() const { return edgeCount_; }
  engine::Vector3 node(int i) const { return nodes_[static_cast<size_t>(i)]; }
  const std::vector<int>& neighbours(int i) const { return links_[static_cast<size_t>(i)]; }

  // The node closest to p on the ground plane; -1 when there are none.
  int Nearest(engine::Vector3 p) const;
  // Node indices from `from` to `to`, both included, shortest by road length; empty when no
  // road joins them or an index is out of range.
  std::vector<int> FindPath(int from, int to) const;
  // The point of the road nearest p on the ground plane, and that road's two nodes; a graph
  // without roads gives its nearest node for all three (-1 when it has no nodes either).
  struct RoadPoint {
    int a = -1, b = -1;
    engine::Vector3 point;
  };
  RoadPoint NearestRoad(engine::Vector3 p) const;
  // The way from a start point to a goal point: the start, onto the nearest road, along the roads
  // by whichever ends of the two roads make it shortest, off the goal's nearest road, the goal.
  Route Plan(engine::Vector3 from, engine::Vector3 to) const;

  // Streets on a grid: columns x rows crossings `spacing` apart from origin along +x and +z,
  // each joined to its neighbours. Node index = row * columns + column.
  static RoadGraph Grid(int columns, int rows, float spacing, engine::Vector3 origin = {});

  // From scene data: {"nodes": [{"x": 0, "z": 0}, ...], "edges": [{"from": 0, "to": 1}, ...]}.
  // Every problem is recorded at its place in the document (see ContentDoc), so the caller
  // refuses a document that is not ok(); out is left alone when a node or road is missing or a
  // road names a node that does not exist.
  static bool Read(const engine::ContentNode& roads, RoadGraph* out);

 private:
  std::vector<engine::Vector3> nodes_;
  std::vector<std::vector<int>> links_;
  size_t edgeCount_ = 0;
};

}  // namespace navigator
