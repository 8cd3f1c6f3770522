#pragma once
// The route guide: the way along the town's roads from the object the mini-map follows to a
// target point, drawn on the map as a bright line. The way is searched again when the target
// changes or the player comes nearer to another crossing than to the one it started from, not
// every frame; the line follows the map every frame.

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
  // Brings the way and its drawing up to date now (the engine does it in LateUpdate).
  void Refresh();

  static void Describe(engine::TypeBuilder<RouteGuide>& t);

  void LateUpdate() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const RoadGraph> Roads() const;
  void Search(const std::shared_ptr<const RoadGraph>& g, engine::Vector3 from);

  engine::Vector3 target_{};
  bool hasTarget_ = false;
  bool stale_ = true;
  Route route_;
  std::shared_ptr<const RoadGraph> searched_;  // the roads route_ was found on
  std::vector<engine::Vector2> mapPoints_;
  LinePool lines_{"RouteLine"};
  int warnedFrom_ = -2, warnedTo_ = -2;
  bool warnedNoMap_ = false, warnedNoRoads_ = false;
};

}  // namespace navigator
