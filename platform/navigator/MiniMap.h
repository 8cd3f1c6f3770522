#pragma once
// The mini-map in a corner of the HUD: a UI rectangle that shows the town around the object
// carrying the PlayerMarker, north up (or turned with the marker's heading), with the roads drawn
// in and an icon in the middle for the player. It follows the marker it was given; when that
// marker goes away, it follows whichever object carries one next.
//
// Map points are in the map rectangle's own space (relative to its pivot): the followed object
// sits at the rectangle's centre and worldSpan metres fill its width.
//
// Under the roads it can draw the town's building blocks, and over the route any landmarks
// (icons pinned to world points, hidden while off the map).

#include <memory>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Rect.h"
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
  // When above 0, roads are drawn this many metres wide at the map's scale instead.
  float roadMetres = 0;
  engine::Color roadColour{1, 1, 1, 0.55f};
  // A building's footprint: its middle, its size across (x) and along (z) in metres, its yaw.
  struct Block {
    engine::Vector3 centre;
    engine::Vector2 size;
    float yaw = 0;
  };
  std::vector<Block> blocks;
  engine::Color blockColour{0.55f, 0.45f, 0.38f, 0.85f};
  // An icon that stands on a world point; its anchors and position are the map's to set.
  struct Landmark {
    engine::Vector3 at;
    engine::Ref<engine::RectTransform> icon;
  };
  std::vector<Landmark> landmarks;
  // Children the map draws into, made at Awake when unset, in drawing order: blocks, roads, the
  // route's edge and the route (see RouteGuide), the landmarks, then the player icon on top.
  engine::Ref<engine::RectTransform> blockLayer;
  engine::Ref<engine::RectTransform> roadLayer;
  engine::Ref<engine::RectTransform> routeEdgeLayer;
  engine::Ref<engine::RectTransform> routeLayer;
  engine::Ref<engine::RectTransform> landmarkLayer;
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
  // Many at once, into out (cleared first): the same points, with the map's rectangle read once.
  void WorldToMap(const std::vector<engine::Vector3>& world,
                  std::vector<engine::Vector2>* out) const;
  // Whether a map point lies on the map.
  bool Contains(engine::Vector2 mapPoint) const;
  // Canvas units per metre.
  float Scale() const;
  // Blocks drawn by the last refresh.
  int blocksShown() const { return blocksShown_; }
  // Brings the centre and the drawing up to date; runs once per frame however often asked.
  void Refresh();

  // Makes the layers and the player icon that are unset; Awake does it, and a builder that
  // fills them before the map has woken calls it first.
  void MakeLayers();

  // A square map of `size` canvas units, anchored to the top-right corner of the canvas object.
  static MiniMap* Create(engine::Transform& canvas, float size = 360);

  static void Describe(engine::TypeBuilder<MiniMap>& t);

  void Awake() override;
  void LateUpdate() override;

 private:
  // What turning world points into map points needs, read once for many points: the map's
  // rectangle and scale, and the turn of a heading-up map.
  struct View {
    engine::Rect rect;
    engine::Vector2 middle;
    float scale = 1;
    float cos = 1, sin = 0;
  };
  View CurrentView() const;
  engine::Vector2 ToMap(const View& view, engine::Vector3 world) const;

  engine::RectTransform* Layer(engine::Ref<engine::RectTransform>& layer, const char* name);
  void DrawRoads(const View& view);
  void DrawBlocks(const View& view);
  void PlaceLandmarks(const View& view);

  engine::Ref<PlayerMarker> marker_;
  engine::Vector3 center_{};
  float heading_ = 0;
  uint64_t refreshedFrame_ = ~uint64_t{0};
  LinePool roadLines_{"Road"};
  // Kept from frame to frame so that a refresh allocates nothing.
  std::vector<engine::Vector2> nodePoints_, roadPairs_;
  bool reportedSpan_ = false;
  std::vector<engine::Ref<engine::GameObject>> blockImages_;
  std::vector<PieceParts> blockParts_;
  int blocksShown_ = 0;
  // What the blocks were last laid out for, so a still map costs a compare.
  engine::Vector3 blocksCentre_{};
  float blocksHeading_ = 0, blocksScale_ = -1;
};

}  // namespace navigator
