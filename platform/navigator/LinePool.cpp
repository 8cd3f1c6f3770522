/*
 * Draws lines as stretched, rotated images taken from a pool that grows on demand and is never
 * shrunk here. Draw first compares its input with what it last drew and returns early if nothing
 * changed; otherwise it lays one image along each segment through the Keep helpers, then
 * deactivates the surplus. Segment supplies the objects and PieceParts caches their components at
 * the same index. Hide forgets the last drawing, so the next Draw lays everything out again.
 */
#include "platform/navigator/LinePool.h"

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace navigator {

using engine::Vector2;

void KeepAnchors(engine::RectTransform& rt, Vector2 both) {
  if (!(rt.anchorMin() == both && rt.anchorMax() == both)) rt.SetAnchors(both, both);
}

void KeepPivot(engine::RectTransform& rt, Vector2 pivot) {
  if (!(rt.pivot() == pivot)) rt.SetPivot(pivot);
}

void KeepSizeDelta(engine::RectTransform& rt, Vector2 size) {
  if (!(rt.sizeDelta() == size)) rt.SetSizeDelta(size);
}

void KeepLocalRotation(engine::Transform& t, engine::Quaternion q) {
  // As the transform keeps it.
  const engine::Quaternion n = q.Normalized();
  const engine::Quaternion now = t.localRotation();
  // An exact comparison: a rotation written with all signs flipped counts as different, which
  // costs one needless set but never leaves a wrong rotation.
  if (now.x != n.x || now.y != n.y || now.z != n.z || now.w != n.w) t.SetLocalRotation(q);
}

bool PieceParts::Of(engine::GameObject& go) {
  engine::RectTransform* r = rect.get();
  engine::Image* i = image.get();
  // Checking the owner matters because a pool slot can be refilled with a new object while the old
  // references are still held.
  if (r && i && &r->gameObject() == &go && &i->gameObject() == &go) return true;
  rect = go.GetComponent<engine::RectTransform>();
  image = go.GetComponent<engine::Image>();
  return rect && image;
}

engine::GameObject* LinePool::Segment(engine::RectTransform& parent, size_t i) {
  // A slot whose object was destroyed is refilled under the same index and name.
  if (i < segments_.size())
    if (engine::GameObject* go = segments_[i].get()) return go;
  engine::GameObject* go =
      engine::Engine::Current().CreateGameObject(name_ + std::to_string(i), &parent.transform());
  go->AddComponent<engine::RectTransform>();
  // Lines are drawn, never touched: the map under them keeps its taps.
  go->AddComponent<engine::Image>()->SetRaycastTarget(false);
  if (i >= segments_.size()) segments_.resize(i + 1);
  segments_[i] = go;
  return go;
}

void LinePool::Draw(engine::RectTransform& parent, const std::vector<Vector2>& points, float width,
                    engine::Color colour, bool pairs) {
  if (hasDrawn_ && points == drawn_ && width == drawnWidth_ && colour == drawnColour_ &&
      pairs == drawnPairs_) {
    bool intact = true;
    // Equal input is not enough: a drawn segment may have been destroyed or moved to another
    // parent since, and then everything is laid out again.
    for (int i = 0; i < shown_ && intact; ++i) {
      const engine::GameObject* go = segments_[static_cast<size_t>(i)].get();
      intact = go && go->transform().parent() == &parent.transform();
    }
    if (intact) return;
  }
  drawn_ = points;
  drawnWidth_ = width;
  drawnColour_ = colour;
  drawnPairs_ = pairs;
  hasDrawn_ = true;
  size_t used = 0;
  const size_t stride = pairs ? 2 : 1;
  // Writing i + 1 < size keeps an empty list from wrapping below zero. In pairs mode a leftover
  // last point draws nothing.
  for (size_t i = 0; i + 1 < points.size(); i += stride) {
    const Vector2 a = points[i], b = points[i + 1];
    const Vector2 d = b - a;
    const float length = d.Length();
    // A segment this short has no usable direction, and the negated test also rejects NaN. It
    // takes no pool slot, so the used slots stay contiguous.
    if (!(length > 1e-3f)) continue;
    engine::GameObject* go = Segment(parent, used);
    if (parts_.size() <= used) parts_.resize(used + 1);
    PieceParts& parts = parts_[used++];
    if (!parts.Of(*go)) continue;
    engine::RectTransform* rt = parts.rect.get();
    // Anchored at the parent's pivot, so that anchored positions are the parent's own space.
    KeepAnchors(*rt, parent.pivot());
    // Pivoted at the middle of its left edge, the image starts at a and turns about it.
    KeepPivot(*rt, {0, 0.5f});
    // The extra half width runs past b to cover the gap at a bend: length 10 and width 4 give an
    // image 12 long.
    KeepSizeDelta(*rt, {length + width * 0.5f, width});
    rt->SetAnchoredPosition(a);
    // The angle is measured from the x axis: a segment going straight up gives atan2(5, 0), which
    // is 90 degrees.
    KeepLocalRotation(go->transform(),
                      engine::Quaternion::AngleAxis(std::atan2(d.y, d.x) * engine::kRad2Deg,
                                                    engine::Vector3::forward()));
    if (engine::Image* image = parts.image.get(); !(image->color() == colour))
      image->SetColor(colour);
    if (!go->activeSelf()) go->SetActive(true);
  }
  shown_ = static_cast<int>(used);
  for (size_t i = used; i < segments_.size(); ++i)
    if (engine::GameObject* go = segments_[i].get(); go && go->activeSelf()) go->SetActive(false);
}

void LinePool::Hide() {
  shown_ = 0;
  // Needed because with shown_ at 0 the check in Draw would find nothing missing, and an unchanged
  // line would stay hidden.
  hasDrawn_ = false;
  for (auto& s : segments_)
    if (engine::GameObject* go = s.get(); go && go->activeSelf()) go->SetActive(false);
}

}  // namespace navigator
