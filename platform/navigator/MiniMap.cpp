/*
 * Shows the world around a followed marker on a UI rectangle, with blocks, roads, landmarks and a
 * player icon. Refresh runs at most once per frame: it takes the centre and heading from the
 * marker, freezes them with the rectangle and scale in a View, and passes that to the drawing
 * steps. ToMap is the one projection they share, so everything lines up. Its results are in the
 * map's own space, which is why layers take the map's pivot and the pieces are anchored there.
 */
#include "platform/navigator/MiniMap.h"

#include <cmath>
#include <string>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"

namespace navigator {

using engine::Vector2;
using engine::Vector3;

void MiniMap::Awake() {
  MakeLayers();
}

// Fills only what is empty, so layers or an icon assigned beforehand are kept and a second call
// adds nothing.
void MiniMap::MakeLayers() {
  Layer(blockLayer, "Blocks");
  Layer(roadLayer, "Roads");
  Layer(routeEdgeLayer, "RouteEdge");
  Layer(routeLayer, "Route");
  Layer(landmarkLayer, "Landmarks");
  if (!markerIcon) {
    engine::GameObject* go = engine::Engine::Current().CreateGameObject("PlayerIcon", &transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({26, 26});
    auto* image = go->AddComponent<engine::Image>(engine::Color::Hex(0x2f7de1));
    image->SetCornerRadius(13);
    image->SetRaycastTarget(false);
    markerIcon = rt;
  }
}

// Writes the new rectangle back into the reference it was given, so the caller's field is filled
// in place.
engine::RectTransform* MiniMap::Layer(engine::Ref<engine::RectTransform>& layer, const char* name) {
  if (engine::RectTransform* rt = layer.get()) return rt;
  engine::GameObject* go = engine::Engine::Current().CreateGameObject(name, &transform());
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->Stretch();
  layer = rt;
  return rt;
}

void MiniMap::SetMarker(PlayerMarker* marker) {
  marker_ = marker;
  // A frame number that will not occur, so the next Refresh runs even if this frame was already
  // refreshed for the previous marker.
  refreshedFrame_ = ~uint64_t{0};
}

PlayerMarker* MiniMap::Marker() {
  PlayerMarker* m = marker_.get();
  // A marker waiting to be destroyed still resolves, but counts as gone, so the map moves on
  // without following it to its end.
  if (m && !m->isDestroyPending()) return m;
  // The one we had is gone (or going): whoever carries a marker now is followed.
  m = nullptr;
  // The count spares a walk through every object in the scene when no marker exists.
  if (PlayerMarker::count() > 0) {
    for (engine::GameObject* root : engine::Engine::Current().AllRoots()) {
      for (PlayerMarker* candidate : root->GetComponentsInChildren<PlayerMarker>(false))
        if (candidate->isActiveAndEnabled() && !candidate->isDestroyPending()) {
          m = candidate;
          break;
        }
      if (m) break;
    }
  }
  // Stored even when null, in which case the next call searches again.
  marker_ = m;
  return m;
}

engine::GameObject* MiniMap::following() {
  PlayerMarker* m = Marker();
  return m ? &m->gameObject() : nullptr;
}

// Gathers what every projected point needs, so that a loop over many points looks up the rectangle
// and works out the sine and cosine once. It is a snapshot: take a new one after center_, heading_
// or the rectangle changes.
MiniMap::View MiniMap::CurrentView() const {
  float span = worldSpan;
  if (!(span > 0)) span = 100;
  const auto* rt = GetComponent<engine::RectTransform>();
  View v;
  v.rect = rt ? rt->rect() : engine::Rect{-50, -50, 100, 100};
  v.middle = v.rect.center();
  // Canvas units per metre, from the width alone: a map 200 wide with a span of 100 gives 2. A map
  // that is not square shows more or less than the span vertically.
  v.scale = v.rect.width / span;
  // ToMap reads the sine and cosine under this same condition, so they need no values when the map
  // does not turn.
  if (rotateWithMarker) {
    const float a = heading_ * engine::kDeg2Rad;
    v.cos = std::cos(a);
    v.sin = std::sin(a);
  }
  return v;
}

Vector2 MiniMap::ToMap(const View& v, Vector3 world) const {
  float dx = world.x - center_.x, dz = world.z - center_.z;
  if (rotateWithMarker) {
    // Turning the world by minus the heading puts the followed object's forward up.
    const float rx = dx * v.cos - dz * v.sin, rz = dx * v.sin + dz * v.cos;
    dx = rx;
    dz = rz;
  }
  return v.middle + Vector2{dx, dz} * v.scale;
}

Vector2 MiniMap::WorldToMap(Vector3 world) const {
  return ToMap(CurrentView(), world);
}

void MiniMap::WorldToMap(const std::vector<Vector3>& world, std::vector<Vector2>* out) const {
  // Earlier contents are dropped, so out matches world index for index.
  out->clear();
  const View view = CurrentView();
  for (const Vector3& p : world) out->push_back(ToMap(view, p));
}

// Must give the same figure as the scale in CurrentView, fallbacks included, or lengths sized with
// it would not match projected points.
float MiniMap::Scale() const {
  float span = worldSpan;
  if (!(span > 0)) span = 100;
  const auto* rt = GetComponent<engine::RectTransform>();
  return (rt ? rt->rect().width : 100) / span;
}

// p is in the map's own space, as WorldToMap returns it. Without a rectangle nothing is contained.
bool MiniMap::Contains(Vector2 p) const {
  const auto* rt = GetComponent<engine::RectTransform>();
  return rt && rt->rect().Contains(p);
}

void MiniMap::Refresh() {
  const uint64_t frame = engine::Time::frameCount();
  if (frame == refreshedFrame_) return;
  refreshedFrame_ = frame;
  if (!(worldSpan > 0) && !reportedSpan_) {
    engine::Log::Error("MiniMap \"{}\": world span {} is not above 0; 100 m is shown",
                       gameObject().name, worldSpan);
    reportedSpan_ = true;
  }
  // With no marker to follow, the centre and heading stay where they were and the map goes on
  // showing that place.
  if (PlayerMarker* m = Marker()) {
    const engine::Transform& t = m->transform();
    center_ = t.position();
    const Vector3 f = t.forward();
    // A forward pointing straight up or down has no direction on the ground, so the last heading
    // is kept. Headings run from 0 at +z to 90 at +x.
    if (f.x * f.x + f.z * f.z > 1e-8f) heading_ = std::atan2(f.x, f.z) * engine::kRad2Deg;
  }
  const auto* rt = GetComponent<engine::RectTransform>();
  // Taken after the centre and heading are updated, because the view holds the heading's sine and
  // cosine.
  const View view = CurrentView();
  // The layers cover the map with its pivot, so that their own space is the map's.
  for (engine::Ref<engine::RectTransform>* layer :
       {&blockLayer, &roadLayer, &routeEdgeLayer, &routeLayer, &landmarkLayer})
    if (engine::RectTransform* l = layer->get(); l && rt && !(l->pivot() == rt->pivot()))
      l->SetPivot(rt->pivot());
  if (engine::RectTransform* icon = markerIcon.get()) {
    icon->SetAnchors(rt ? rt->pivot() : Vector2{0.5f, 0.5f},
                     rt ? rt->pivot() : Vector2{0.5f, 0.5f});
    icon->SetAnchoredPosition(ToMap(view, center_));
    // Headings grow clockwise on the map while rotations about forward grow anticlockwise, hence
    // the minus: facing +x turns the icon by -90, to point right. When the map itself turns, the
    // icon stays upright.
    const float turn = rotateWithMarker ? 0 : -heading_;
    icon->transform().SetLocalRotation(engine::Quaternion::AngleAxis(turn, Vector3::forward()));
  }
  DrawBlocks(view);
  DrawRoads(view);
  PlaceLandmarks(view);
}

void MiniMap::DrawBlocks(const View& view) {
  engine::RectTransform* layer = blockLayer.get();
  const auto* rt = GetComponent<engine::RectTransform>();
  if (!layer || !rt) return;
  const float scale = view.scale;
  // Skips the whole pass while the followed object stands still, since these three place the
  // blocks on the map.
  if (center_ == blocksCentre_ && heading_ == blocksHeading_ && scale == blocksScale_) return;
  blocksCentre_ = center_;
  blocksHeading_ = heading_;
  blocksScale_ = scale;
  const engine::Rect r = view.rect;
  // Three quarters of the longer side exceeds the distance to any corner: on a 200 square it is
  // 150 against about 141. The block's own larger side is added below, so one that only reaches in
  // from outside is still drawn.
  const float reach = std::max(r.width, r.height) * 0.75f;
  size_t used = 0;
  for (const Block& b : blocks) {
    const Vector2 at = ToMap(view, b.centre);
    const Vector2 size = b.size * scale;
    if ((at - r.center()).Length() > reach + std::max(size.x, size.y)) continue;
    if (used == blockImages_.size()) blockImages_.emplace_back();
    engine::GameObject* go = blockImages_[used].get();
    // Covers both a slot just added and one whose image has been destroyed.
    if (!go) {
      go = engine::Engine::Current().CreateGameObject("Block" + std::to_string(used),
                                                      &layer->transform());
      go->AddComponent<engine::RectTransform>();
      go->AddComponent<engine::Image>()->SetRaycastTarget(false);
      blockImages_[used] = go;
    }
    if (blockParts_.size() <= used) blockParts_.resize(used + 1);
    PieceParts& parts = blockParts_[used++];
    if (!parts.Of(*go)) continue;
    engine::RectTransform* image = parts.rect.get();
    KeepAnchors(*image, rt->pivot());
    KeepSizeDelta(*image, size);
    image->SetAnchoredPosition(at);
    // The block's own x axis, as the map shows it.
    const float yaw = b.yaw * engine::kDeg2Rad;
    // Projects a point one metre along that axis and takes the difference, so the map's own
    // turning is already included. On a map that does not turn, a yaw of 90 gives a step straight
    // down, an angle of -90.
    const Vector2 across = ToMap(view, b.centre + Vector3{std::cos(yaw), 0, -std::sin(yaw)}) - at;
    KeepLocalRotation(go->transform(),
                      engine::Quaternion::AngleAxis(
                          std::atan2(across.y, across.x) * engine::kRad2Deg, Vector3::forward()));
    if (engine::Image* fill = parts.image.get(); !(fill->color() == blockColour))
      fill->SetColor(blockColour);
    if (!go->activeSelf()) go->SetActive(true);
  }
  blocksShown_ = static_cast<int>(used);
  // Images beyond those used are switched off but kept for a later frame with more blocks in view.
  for (size_t i = used; i < blockImages_.size(); ++i)
    if (engine::GameObject* go = blockImages_[i].get(); go && go->activeSelf())
      go->SetActive(false);
}

void MiniMap::PlaceLandmarks(const View& view) {
  const auto* rt = GetComponent<engine::RectTransform>();
  if (!rt) return;
  for (const Landmark& mark : landmarks) {
    engine::RectTransform* icon = mark.icon.get();
    if (!icon) continue;
    const Vector2 at = ToMap(view, mark.at);
    // Decided by the landmark's point, not the icon's extent, so an icon disappears when its point
    // leaves the map even if part of it would still fit.
    const bool on = view.rect.Contains(at);
    if (icon->gameObject().activeSelf() != on) icon->gameObject().SetActive(on);
    icon->SetAnchors(rt->pivot(), rt->pivot());
    icon->SetAnchoredPosition(at);
  }
}

void MiniMap::DrawRoads(const View& view) {
  engine::RectTransform* layer = roadLayer.get();
  const RoadGraph* g = roads.get();
  if (!layer) return;
  if (!g) {
    // The graph may go away while its lines are on screen; without this they would stay there.
    roadLines_.Hide();
    return;
  }
  const auto* rt = GetComponent<engine::RectTransform>();
  if (!rt) return;
  const engine::Rect r = view.rect;
  // Roads wholly off the map are skipped; a road partly on it is clipped by the map's mask.
  const float reach = std::max(r.width, r.height);
  // A width in metres grows and shrinks with the scale; otherwise roadWidth is used as it is, in
  // canvas units.
  const float width = roadMetres > 0 ? roadMetres * view.scale : roadWidth;
  std::vector<Vector2>& pairs = roadPairs_;
  pairs.clear();
  nodePoints_.clear();
  // Each node is projected once here, however many roads meet at it. The points keep the node
  // numbering, since the loop below looks them up by it.
  for (int a = 0; a < g->nodeCount(); ++a) nodePoints_.push_back(ToMap(view, g->node(a)));
  for (int a = 0; a < g->nodeCount(); ++a) {
    const Vector2 pa = nodePoints_[static_cast<size_t>(a)];
    for (int b : g->neighbours(a)) {
      // Taken from the lower-numbered end, so a road listed at both of its nodes is drawn once.
      if (b < a) continue;
      const Vector2 pb = nodePoints_[static_cast<size_t>(b)];
      const Vector2 mid = (pa + pb) * 0.5f - r.center();
      // No point of a road is farther from its middle than half its length, so one failing this
      // test lies wholly beyond reach. With reach 200 and a road 300 long, the middle may be up to
      // 350 away.
      if (mid.Length() > reach + (pb - pa).Length() * 0.5f) continue;
      pairs.push_back(pa);
      pairs.push_back(pb);
    }
  }
  // Drawn as separate pairs, because consecutive roads in the list need not touch and joining them
  // would add false lines.
  roadLines_.Draw(*layer, pairs, width, roadColour, true);
}

void MiniMap::LateUpdate() {
  // Does nothing if Refresh was already called this frame.
  Refresh();
}

MiniMap* MiniMap::Create(engine::Transform& canvas, float size) {
  engine::Engine& e = engine::Engine::Current();
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* go = e.CreateGameObject("MiniMap", &canvas);
  auto* rt = go->AddComponent<engine::RectTransform>();
  // Anchors and pivot both sit at the top-right corner, so the offset below is a margin of 30
  // units from the parent's top and right edges.
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetSizeDelta({size, size});
  rt->SetAnchoredPosition({-30, -30});
  auto* back = go->AddComponent<engine::Image>(engine::Color::Hex(0x6fae5b, 0.9f));
  back->SetCornerRadius(size * 0.08f);
  // Roads and blocks are kept while partly outside the map, so this mask is what cuts them off at
  // its edge.
  go->AddComponent<engine::RectMask>();
  return go->AddComponent<MiniMap>();
}

void MiniMap::Describe(engine::TypeBuilder<MiniMap>& t) {
  t.Field("worldSpan", &MiniMap::worldSpan)
      .Field("rotateWithMarker", &MiniMap::rotateWithMarker)
      .Field("marker", &MiniMap::marker_)
      .Getter("centerX", [](const MiniMap& m) { return m.center().x; })
      .Getter("centerZ", [](const MiniMap& m) { return m.center().z; })
      .Getter("heading", [](const MiniMap& m) { return m.heading(); })
      .Field("markerIcon", &MiniMap::markerIcon);
}

}  // namespace navigator
