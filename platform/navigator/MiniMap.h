#pragma once
// The mini-map in a corner of the HUD: a UI rectangle that shows the town around the object
// carrying the PlayerMarker, north up (or turned with the marker's heading), with the roads drawn
// in and an icon in the middle for the player. It follows the marker it was given; when that
// marker goes away, it follows whichever object carries one next.
//
// Map points are in the map rectangle's own space (relative to its pivot): the followed object
// sits at the rectangle's centre and worldSpan metres fill its width.

#include <memory>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/navigator/LinePool.h"
#include "platform/navigator/PlayerMarker.h"
#include "platform/navigator/RoadGraph.h"

namespace engine {
class RectTransform;
class Transform;
class GameObject;
}  // namespace engine

namespace navigator {

class MiniMap : public engine::Behaviour {
  KC_TYPE(MiniMap)

 public:
  // Metres of the town across the map's width; not above 0 falls back to 100 with an error.
  float worldSpan = 120;
  // Heading-up: the map turns so that the followed object always points up.
  bool rotateWithMarker = false;
  // Drawn under the route; null draws no roads.
  std::shared_ptr<const RoadGraph> roads;
  float roadWidth = 7;
  engine::Color roadColour{1, 1, 1, 0.55f};
  // Children the map draws into, made at Awake when unset: roads first, then the route (see
  // RouteGuide), then the player icon on top.
  engine::Ref<engine::RectTransform> roadLayer;
  engine::Ref<engine::RectTransform> routeLayer;
  engine::Ref<engine::RectTransform> markerIcon;

  // Follows this marker from now on; null lets the map pick up any marker.
  void SetMarker(PlayerMarker* marker);
  // The marker followed this frame (picking one up when it has none); null when no object
  // carries one.
  PlayerMarker* Marker();
  // The object followed, null when none.
  engine::GameObject* following();

  // The world point under the map's centre: the followed object's position (the last one known
  // when there is none).
  engine::Vector3 center() const { return center_; }
  // Heading of the followed object, degrees.
  float heading() const { return heading_; }
  // A world point in the map rectangle's own space.
  engine::Vector2 WorldToMap(engine::Vector3 world) const;
  // Whether a map point lies on the map.
  bool Contains(engine::Vector2 mapPoint) const;
  // Brings the centre and the drawing up to date; runs once per frame however often asked.
  void Refresh();

  // A square map of `size` canvas units, anchored to the top-right corner of the canvas object.
  static MiniMap* Create(engine::Transform& canvas, float size = 360);

  static void Describe(engine::TypeBuilder<MiniMap>& t);

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::RectTransform* Layer(engine::Ref<engine::RectTransform>& layer, const char* name);
  void DrawRoads();

  engine::Ref<PlayerMarker> marker_;
  engine::Vector3 center_{};
  float heading_ = 0;
  uint64_t refreshedFrame_ = ~uint64_t{0};
  LinePool roadLines_{"Road"};
  bool reportedSpan_ = false;
};

}  // namespace navigator
