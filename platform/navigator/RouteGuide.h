#pragma once
// The route guide: the way along the town's roads from the object the mini-map follows to a
// target point, drawn on the map as a bright line. The way is searched again when the target
// changes or the player comes nearer to another crossing than to the one it started from, not
// every frame; the line follows the map every frame. A dark edge under the line keeps it clear
// over roads and blocks, and a pin marks the target: where it is while it lies on the map, on
// the map's edge turned towards it while it lies beyond.

#include <memory>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/navigator/LinePool.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/RoadGraph.h"

namespace navigator {

class RouteGuide : public engine::Behaviour {
  KC_TYPE(RouteGuide)

 public:
  engine::Ref<MiniMap> map;
  // The roads searched; when unset the map's roads are used.
  std::shared_ptr<const RoadGraph> roads;
  float lineWidth = 9;
  engine::Color lineColour = engine::Color::Hex(0xffc93c);
  // A target nearer than this (metres, on the ground) is shown as a straight line to it rather
  // than a way along the roads: across a kitchen or a pavement; 0 always takes the roads.
  float directWithin = 0;
  // Drawn under the line, this much wider; 0 draws no edge.
  float edgeWidth = 0;
  engine::Color edgeColour = engine::Color::Hex(0x5a2e0c);
  // The target's pin, a child of the map's landmark layer whose point is at the bottom middle;
  // none when unset. Held this far inside the map's edge while the target is beyond it.
  engine::Ref<engine::RectTransform> targetPin;
  float pinInset = 24;

  // The point to guide to, in world space. A point that is not a number is refused with an
  // error and the old target stays.
  void SetTargetPoint(engine::Vector3 target);
  void SetTargetPoint(float x, float y, float z);
  void ClearTarget();
  bool hasTarget() const { return hasTarget_; }
  engine::Vector3 targetPoint() const { return target_; }

  // The way in world space, from the followed object to the target; empty when there is no
  // target, nobody to guide, or no road leads there.
  const std::vector<engine::Vector3>& path() const { return route_.points; }
  const Route& route() const { return route_; }
  // The same way as points in the map rectangle's own space, as drawn.
  const std::vector<engine::Vector2>& mapPoints() const { return mapPoints_; }
  // Whether the pin stands on the map's edge because the target lies beyond it.
  bool pinOnEdge() const { return pinOnEdge_; }
  // Brings the way and its drawing up to date now (the engine does it in LateUpdate).
  void Refresh();

  static void Describe(engine::TypeBuilder<RouteGuide>& t);

  void LateUpdate() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const RoadGraph> Roads() const;
  void Search(const std::shared_ptr<const RoadGraph>& g, engine::Vector3 from);
  void PlacePin(MiniMap& m);

  engine::Vector3 target_{};
  bool hasTarget_ = false;
  bool stale_ = true;
  Route route_;
  std::shared_ptr<const RoadGraph> searched_;  // the roads route_ was found on
  std::vector<engine::Vector2> mapPoints_;
  LinePool lines_{"RouteLine"};
  LinePool edge_{"RouteEdge"};
  bool pinOnEdge_ = false;
  int warnedFrom_ = -2, warnedTo_ = -2;
  bool warnedNoMap_ = false, warnedNoRoads_ = false;
};

}  // namespace navigator
