/*
 * Turns anchors, pivot, anchored position and size delta into the Transform's local x and y, and
 * takes back moves made directly on that Transform. A change first absorbs such moves with
 * SyncFromTransform, then alters the fields and writes the result; changes that can affect size or
 * pivot also lay out the objects below. written_ remembers the x and y last put on the Transform,
 * which is how an outside move is noticed. Sizes are worked out through the parents when asked
 * for, while world and screen queries refresh the chain of parents first.
 */
#include "platform/engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/Canvas.h"

namespace engine {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Getter("anchoredX", [](const RectTransform& r) { return r.anchoredPosition().x; })
      .Getter("anchoredY", [](const RectTransform& r) { return r.anchoredPosition().y; })
      .Getter("width", [](const RectTransform& r) { return r.size().x; })
      .Getter("height", [](const RectTransform& r) { return r.size().y; });
}

// Keeps NaN and infinity out of the fields, since one such value would spread through the sums
// into the positions of the children.
bool RectTransform::Accept(Vector2 v, const char* what) const {
  if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
  Log::Error("RectTransform on \"{}\": {} ({}, {}) is not a finite point; left as it was",
             gameObject().name, what, v.x, v.y);
  return false;
}

// ---------------------------------------------------------------- reading

RectTransform* RectTransform::Of(const GameObject& go) {
  for (auto& c : go.components())
    if (c->TypeName() == kTypeName) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

Canvas* RectTransform::CanvasOf(const GameObject& go) {
  for (auto& c : go.components())
    if (c->TypeName() == Canvas::kTypeName) return static_cast<Canvas*>(c.get());
  return nullptr;
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = gameObject().transform().parent();
  return p ? Of(p->gameObject()) : nullptr;
}

Canvas* RectTransform::drivingCanvas() const {
  Canvas* c = CanvasOf(gameObject());
  // A canvas that is not a root yields null here, so its rectangle is laid out from its parent
  // like any other.
  return c && c->isRootCanvas() ? c : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // The walk goes on to the top, so the last canvas found, the outermost, wins.
  for (Transform* t = &gameObject().transform(); t; t = t->parent())
    if (Canvas* c = CanvasOf(t->gameObject())) found = c;
  return found;
}

Vector2 RectTransform::SizeIn(Vector2 parentSize) const {
  // Anchors 0.25 to 0.75 in a parent 400 wide span 200; a size delta of 20 makes the width 220.
  return {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
          (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
}

void RectTransform::ParentFrame(Vector2* size, Vector2* pivot) const {
  // Without a parent rectangle the size is zero, so anchors add nothing and the size is the size
  // delta alone.
  RectTransform* p = parentRect();
  *size = p ? p->size() : Vector2{};
  *pivot = p ? p->pivot_ : Vector2{};
}

Vector2 RectTransform::size() const {
  if (Canvas* c = drivingCanvas()) return c->size();
  Vector2 ps, pp;
  // This asks the parent for its size, which asks its own parent, up to a root canvas or an object
  // whose parent has no rectangle.
  ParentFrame(&ps, &pp);
  return SizeIn(ps);
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::anchoredPosition() const {
  // Before the first write there is no earlier position to compare with, so the Transform's place
  // says nothing about an outside move.
  if (!hasWritten_) return anchoredPosition_;
  Vector3 lp = gameObject().transform().localPosition();
  return anchoredPosition_ + Vector2{lp.x - written_.x, lp.y - written_.y};
}

Vector2 RectTransform::offsetMin() const {
  // The pivot divides the size delta between the two sides: position 10, delta 100 and pivot 0.5
  // give -40 here and 60 in offsetMax.
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// ---------------------------------------------------------------- layout

void RectTransform::SyncFromTransform() {
  if (!hasWritten_) return;
  Vector3 lp = gameObject().transform().localPosition();
  // If 110 was written and a tween has since set x to 130, the anchored x grows by 20. Updating
  // written_ afterwards keeps the same move from being counted twice.
  anchoredPosition_ += Vector2{lp.x - written_.x, lp.y - written_.y};
  written_ = {lp.x, lp.y};
}

void RectTransform::WriteTransform(Vector2 parentSize, Vector2 parentPivot) {
  // The reference point is a fraction of the parent's rectangle; taking off the parent's pivot
  // makes it relative to the parent's origin. With anchors 0 to 1, pivot 0.5, parent pivot 0,
  // parent width 200 and anchored x 10, local x is (0.5 - 0) * 200 + 10 = 110.
  Vector2 ref{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x),
              Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
  Vector2 p{(ref.x - parentPivot.x) * parentSize.x + anchoredPosition_.x,
            (ref.y - parentPivot.y) * parentSize.y + anchoredPosition_.y};
  Transform& t = gameObject().transform();
  Vector3 lp = t.localPosition();
  // The Transform is touched only when x or y differs, and z is kept as it was.
  if (lp.x != p.x || lp.y != p.y) t.SetLocalPosition({p.x, p.y, lp.z});
  written_ = p;
  hasWritten_ = true;
}

void RectTransform::RelayoutSelf() {
  if (Canvas* c = drivingCanvas()) {
    // A root canvas places its own rectangle, so the anchor arithmetic below must not run for it.
    c->ApplyRoot();
    return;
  }
  Vector2 ps, pp;
  ParentFrame(&ps, &pp);
  WriteTransform(ps, pp);
}

void RectTransform::RelayoutChildren() {
  // A leaf has nothing to lay out, and its size and canvas cost a walk up the tree.
  if (gameObject().transform().childCount() == 0) return;
  LayoutTree(gameObject().transform(), size(), pivot_, rootCanvas() != nullptr);
}

// Works downwards, handing each level its parent's size and pivot, so no child has to walk back up
// the tree for them.
void RectTransform::LayoutTree(Transform& t, Vector2 size, Vector2 pivot, bool underCanvas) {
  const int n = t.childCount();
  for (int i = 0; i < n; ++i) {
    Transform& child = *t.GetChild(i);
    RectTransform* rt = Of(child.gameObject());
    if (!rt) {
      // A plain object in between has no rectangle; what lies under it starts from a point.
      LayoutTree(child, {}, {}, underCanvas);
      continue;
    }
    // Only a canvas with none above it takes its size from the screen.
    if (Canvas* c = underCanvas ? nullptr : CanvasOf(child.gameObject())) {
      c->ApplyRoot();
      LayoutTree(child, c->size(), rt->pivot_, true);
      continue;
    }
    // The order matters: writing first would overwrite a move made on the child's Transform before
    // it could be taken in.
    rt->SyncFromTransform();
    rt->WriteTransform(size, pivot);
    LayoutTree(child, rt->SizeIn(size), rt->pivot_, underCanvas);
  }
}

void RectTransform::Refresh() const {
  auto* self = const_cast<RectTransform*>(this);
  std::vector<RectTransform*> chain;
  for (Transform* t = &self->gameObject().transform(); t; t = t->parent())
    if (RectTransform* rt = Of(t->gameObject())) chain.push_back(rt);
  // The chain was gathered from this object upwards, so running it backwards lays out parents
  // before their children.
  for (size_t i = chain.size(); i-- > 0;) {
    chain[i]->SyncFromTransform();
    chain[i]->RelayoutSelf();
  }
}

// ---------------------------------------------------------------- changing

void RectTransform::SetAnchorMin(Vector2 v) {
  SetAnchors(v, anchorMax_);
}
void RectTransform::SetAnchorMax(Vector2 v) {
  SetAnchors(anchorMin_, v);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Both corners are checked before either is stored, so a bad one leaves the pair unchanged.
  if (!Accept(min, "anchorMin") || !Accept(max, "anchorMax")) return;
  SyncFromTransform();
  anchorMin_ = min;
  anchorMax_ = max;
  RelayoutSelf();
  RelayoutChildren();
}

void RectTransform::SetPivot(Vector2 v) {
  if (!Accept(v, "pivot")) return;
  SyncFromTransform();
  pivot_ = v;
  RelayoutSelf();
  RelayoutChildren();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (!Accept(v, "anchoredPosition")) return;
  SyncFromTransform();
  anchoredPosition_ = v;
  // The children depend on this rectangle's size and pivot, not on its position, so they need no
  // new layout.
  RelayoutSelf();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  if (!Accept(v, "sizeDelta")) return;
  SyncFromTransform();
  sizeDelta_ = v;
  RelayoutSelf();
  RelayoutChildren();
}

void RectTransform::SetOffsetMin(Vector2 v) {
  if (!Accept(v, "offsetMin")) return;
  // Measured before the sync, which is fine because offsetMin() already counts a pending outside
  // move.
  Vector2 d = v - offsetMin();
  SyncFromTransform();
  // Moves the lower-left corner while the upper-right stays put. With d.x 10 and pivot 0.5, the
  // size delta drops by 10 and the position rises by 5, so offsetMax changes by 5 - 5 = 0.
  sizeDelta_ -= d;
  anchoredPosition_ += Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  RelayoutSelf();
  RelayoutChildren();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  if (!Accept(v, "offsetMax")) return;
  Vector2 d = v - offsetMax();
  SyncFromTransform();
  // The mirror case: growing by d and shifting by the pivot's share of d leaves offsetMin where it
  // was.
  sizeDelta_ += d;
  anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
  RelayoutSelf();
  RelayoutChildren();
}

void RectTransform::SetSize(Vector2 s) {
  if (!Accept(s, "size")) return;
  Vector2 ps, pp;
  ParentFrame(&ps, &pp);
  // Takes the anchors' span off the wanted size: 200 wide, stretched across a parent of 300, needs
  // a size delta of -100.
  SetSizeDelta(
      {s.x - (anchorMax_.x - anchorMin_.x) * ps.x, s.y - (anchorMax_.y - anchorMin_.y) * ps.y});
}

void RectTransform::Stretch() {
  SyncFromTransform();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  anchoredPosition_ = {};
  sizeDelta_ = {};
  RelayoutSelf();
  RelayoutChildren();
}

// ---------------------------------------------------------------- space

std::array<Vector3, 4> RectTransform::worldCorners() const {
  Refresh();
  Rect r = rect();
  const Transform& t = gameObject().transform();
  return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
          t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  auto c = worldCorners();
  for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<size_t>(i)];
}

Vector3 RectTransform::TransformPoint(Vector3 local) const {
  Refresh();
  return gameObject().transform().TransformPoint(local);
}

Vector3 RectTransform::InverseTransformPoint(Vector3 world) const {
  Refresh();
  return gameObject().transform().InverseTransformPoint(world);
}

bool RectTransform::ScreenPointToWorldPointInRectangle(const RectTransform& rt, Vector2 screenPoint,
                                                       Vector3* world) {
  rt.Refresh();
  const Transform& t = rt.gameObject().transform();
  // A screen-space canvas looks along +z: the ray through the point runs straight into the screen.
  Vector3 normal = t.rotation() * Vector3::forward();
  // With the plane edge-on to the ray, the division below would be by almost zero; *world is then
  // left untouched.
  if (std::fabs(normal.z) < 1e-6f) return false;
  Vector3 origin{screenPoint.x, screenPoint.y, 0};
  // The distance along z at which the ray from the screen point meets the plane through the
  // object's position.
  float s = Vector3::Dot(t.position() - origin, normal) / normal.z;
  *world = origin + Vector3{0, 0, s};
  return true;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screenPoint,
                                                       Vector2* local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rt, screenPoint, &world)) return false;
  // The call above has already refreshed the layout, so the Transform can be used directly.
  Vector3 l = rt.gameObject().transform().InverseTransformPoint(world);
  *local = {l.x, l.y};
  return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint) {
  Vector2 local;
  return ScreenPointToLocalPointInRectangle(rt, screenPoint, &local) && rt.rect().Contains(local);
}

}  // namespace engine
