/*
 * Keeps a route from the mini-map's followed object to a target and draws it on the map with its
 * edge and pin. Setting a target just records it and marks the route stale; Refresh, run from
 * LateUpdate, does the work. It updates the map, picks a straight line or a road search, converts
 * the points to map space and draws them. route_ and searched_ carry the last result from frame to
 * frame.
 */
#include "platform/navigator/RouteGuide.h"

#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectTransform.h"

namespace navigator {

using engine::Vector2;
using engine::Vector3;

void RouteGuide::SetTargetPoint(Vector3 target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    engine::Log::Error("RouteGuide \"{}\": target ({}, {}, {}) is not a point", gameObject().name,
                       target.x, target.y, target.z);
    return;
  }
  target_ = target;
  hasTarget_ = true;
  // Nothing is searched yet: the next Refresh sees the flag, so several targets set within a frame
  // cost one search.
  stale_ = true;
}

void RouteGuide::SetTargetPoint(float x, float y, float z) {
  SetTargetPoint(Vector3{x, y, z});
}

void RouteGuide::ClearTarget() {
  hasTarget_ = false;
  route_ = {};
  mapPoints_.clear();
  lines_.Hide();
  edge_.Hide();
  if (engine::RectTransform* pin = targetPin.get()) pin->gameObject().SetActive(false);
}

void RouteGuide::PlacePin(MiniMap& m) {
  engine::RectTransform* pin = targetPin.get();
  if (!pin) return;
  if (!hasTarget_ || !m.following()) {
    if (pin->gameObject().activeSelf()) pin->gameObject().SetActive(false);
    return;
  }
  const auto* rt = m.GetComponent<engine::RectTransform>();
  if (!rt) return;
  const engine::Rect r = rt->rect();
  const Vector2 mid = r.center();
  Vector2 at = m.WorldToMap(target_);
  const Vector2 d = at - mid;
  const float halfW = r.width / 2 - pinInset, halfH = r.height / 2 - pinInset;
  // Beyond the map: along the line from the middle to where the edge (inset) cuts it.
  const float reach =
      std::max(std::fabs(d.x) / std::max(1.0f, halfW), std::fabs(d.y) / std::max(1.0f, halfH));
  pinOnEdge_ = reach > 1;
  float turn = 0;
  if (pinOnEdge_) {
    at = mid + d / reach;
    // The pin's point (its bottom) towards the target: its up turned away from it.
    turn = std::atan2(d.y, d.x) * engine::kRad2Deg + 90;
  }
  if (!pin->gameObject().activeSelf()) pin->gameObject().SetActive(true);
  // Map points are measured from the map's pivot, so anchoring there lets one serve as the
  // anchored position unchanged.
  pin->SetAnchors(rt->pivot(), rt->pivot());
  // On the map the pin's tip stands on the target; on the edge it turns about its middle, which
  // keeps it centred on the inset line.
  pin->SetPivot({0.5f, pinOnEdge_ ? 0.5f : 0.0f});
  pin->SetAnchoredPosition(at);
  pin->transform().SetLocalRotation(engine::Quaternion::AngleAxis(turn, Vector3::forward()));
}

std::shared_ptr<const RoadGraph> RouteGuide::Roads() const {
  if (roads) return roads;
  if (const MiniMap* m = map.get()) return m->roads;
  return nullptr;
}

void RouteGuide::Search(const std::shared_ptr<const RoadGraph>& roadsNow, Vector3 from) {
  const RoadGraph& g = *roadsNow;
  route_ = g.Plan(from, target_);
  searched_ = roadsNow;
  stale_ = false;
  if (route_.found()) {
    // -2 is neither a node nor the -1 of an empty graph, so the next failure is reported whichever
    // pair it names.
    warnedFrom_ = warnedTo_ = -2;
    return;
  }
  // Once per pair of crossings: the same dead end every frame says nothing new.
  if (route_.fromNode == warnedFrom_ && route_.toNode == warnedTo_) return;
  warnedFrom_ = route_.fromNode;
  warnedTo_ = route_.toNode;
  if (g.nodeCount() == 0) {
    engine::Log::Warning("RouteGuide \"{}\": the map has no roads, so no way can be shown",
                         gameObject().name);
  } else {
    engine::Log::Warning(
        "RouteGuide \"{}\": no road leads from crossing {} near ({}, {}) to crossing {} near the "
        "target ({}, {})",
        gameObject().name, route_.fromNode, from.x, from.z, route_.toNode, target_.x, target_.z);
  }
}

void RouteGuide::Refresh() {
  MiniMap* m = map.get();
  if (!m) {
    if (!warnedNoMap_) {
      engine::Log::Error("RouteGuide \"{}\": no map is set, so there is no one to guide",
                         gameObject().name);
      warnedNoMap_ = true;
    }
    return;
  }
  // The map comes first, so that the centre and scale used below are this frame's even if the
  // guide updates before it.
  m->Refresh();
  const std::shared_ptr<const RoadGraph> g = Roads();
  if (!hasTarget_ || !g || !m->following()) {
    if (hasTarget_ && !g && !warnedNoRoads_) {
      engine::Log::Warning("RouteGuide \"{}\": no roads are set, so no way can be shown",
                           gameObject().name);
      warnedNoRoads_ = true;
    }
    route_ = {};
    mapPoints_.clear();
    lines_.Hide();
    edge_.Hide();
    PlacePin(*m);
    return;
  }
  const Vector3 from = m->center();
  const Vector3 gap{target_.x - from.x, 0, target_.z - from.z};
  if (directWithin > 0 && gap.Length() < directWithin) {
    route_ = {};
    route_.points = {from, target_};
    // Forgetting the searched roads and staying stale forces a road search once the target is out
    // of direct range again.
    searched_ = nullptr;
    stale_ = true;
  } else {
    const int fromNode = g->Nearest(from);
    if (stale_ || g != searched_ || fromNode != route_.fromNode) Search(g, from);
    // Between searches the line's start still has to move with the followed object.
    if (route_.found()) route_.points.front() = from;
  }

  m->WorldToMap(route_.points, &mapPoints_);
  // The extra width is shared by both sides: a line of 9 with an edge of 4 is drawn 13 wide below,
  // showing 2 on each side.
  if (engine::RectTransform* layer = m->routeEdgeLayer.get(); layer && edgeWidth > 0)
    edge_.Draw(*layer, mapPoints_, lineWidth + edgeWidth, edgeColour);
  if (engine::RectTransform* layer = m->routeLayer.get()) {
    lines_.Draw(*layer, mapPoints_, lineWidth, lineColour);
  }
  PlacePin(*m);
}

void RouteGuide::LateUpdate() {
  Refresh();
}

// No LateUpdate runs while disabled, so the lines would otherwise stay frozen on the map. The
// target and route are kept for when it is enabled again.
void RouteGuide::OnDisable() {
  lines_.Hide();
  edge_.Hide();
}

void RouteGuide::Describe(engine::TypeBuilder<RouteGuide>& t) {
  t.Op("SetTargetPoint",
       static_cast<void (RouteGuide::*)(float, float, float)>(&RouteGuide::SetTargetPoint))
      .Op("ClearTarget", &RouteGuide::ClearTarget)
      .Field("map", &RouteGuide::map)
      .Getter("hasTarget", [](const RouteGuide& r) { return r.hasTarget(); })
      .Getter("targetX", [](const RouteGuide& r) { return r.targetPoint().x; })
      .Getter("targetZ", [](const RouteGuide& r) { return r.targetPoint().z; })
      .Getter("pathPoints", [](const RouteGuide& r) { return static_cast<int>(r.path().size()); })
      .Getter("pinOnEdge", [](const RouteGuide& r) { return r.pinOnEdge(); })
      .Field("targetPin", &RouteGuide::targetPin);
}

}  // namespace navigator
