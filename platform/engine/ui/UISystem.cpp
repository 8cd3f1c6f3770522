/*
 * Turns the canvases into one flat list of graphics, back to front, and uses that list both for
 * drawing and for finding what a finger touches. Each frame HandleTouches lays out, rebuilds the
 * list and takes every touch through Began, Moved and Ended, with a Pointer remembering what the
 * finger pressed or may drag. The list holds plain pointers, so it must be rebuilt after the UI
 * changes; a click sets stale_ to force that before the next touch of the same frame is tested.
 */
#include "platform/engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace engine {

namespace {
// Positive when p lies to the left of the line from a to b, negative to the right, zero on it: a
// (0,0), b (1,0), p (0,1) gives 1. The size is twice the triangle's area.
float Cross(Vector2 a, Vector2 b, Vector2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Inside a convex quad of either winding, edges included; a quad squashed flat holds nothing.
bool InQuad(const std::array<Vector2, 4>& q, Vector2 p) {
  bool neg = false, pos = false;
  for (size_t i = 0; i < 4; ++i) {
    float c = Cross(q[i], q[(i + 1) % 4], p);
    neg |= c < 0;
    pos |= c > 0;
  }
  // Twice the signed area, from two triangles. In a quad flattened to a line, each point on that
  // line has only zero crosses, which the sign test alone would accept.
  float area = Cross(q[0], q[1], q[2]) + Cross(q[0], q[2], q[3]);
  return !(neg && pos) && area != 0;
}

// The upright box around the corners. A turned mask therefore clips to this box and not to its own
// slanted edges.
Rect Bounds(const std::array<Vector2, 4>& q) {
  Vector2 lo = q[0], hi = q[0];
  for (const Vector2& v : q) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
  }
  return Rect::MinMax(lo, hi);
}

// The engine's own types by name first; dynamic_cast, which is slow, only for the game's.
Graphic* AsGraphic(Component* c) {
  const std::string_view type = c->TypeName();
  // The cast is unchecked, so it relies on the exact type name. A type with another name falls
  // through to the dynamic_cast below.
  if (type == Image::kTypeName || type == Text::kTypeName) return static_cast<Graphic*>(c);
  for (std::string_view other : {Transform::kTypeName, Button::kTypeName, Slider::kTypeName,
                                 ScrollRect::kTypeName, Canvas::kTypeName})
    if (type == other) return nullptr;
  return dynamic_cast<Graphic*>(c);
}

Rect ScreenRect() {
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Where an object sits in the hierarchy, for ordering canvases of equal sort order.
std::vector<int> HierarchyKey(const Transform& t, const std::vector<GameObject*>& roots) {
  std::vector<int> key;
  const Transform* cur = &t;
  // Climbing gives the deepest index first, hence the reverse at the end. The first child of the
  // third root yields {2, 0}, which sorts after {2}, its parent, and before {2, 1}. A root not
  // found in the list gets the list's size and so sorts after the others.
  for (; cur->parent(); cur = cur->parent()) key.push_back(cur->GetSiblingIndex());
  auto it = std::find(roots.begin(), roots.end(), &cur->gameObject());
  key.push_back(static_cast<int>(it - roots.begin()));
  std::reverse(key.begin(), key.end());
  return key;
}
}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) {
  // Ours must run after the input system has made the frame's touches.
  engine_.System<Input>();
  inputHandler_ = engine_.AddPhaseHandler(Phase::Input, [this] { HandleTouches(); });
  layoutHandler_ = engine_.AddPhaseHandler(Phase::EndOfFrame, [this] { Layout(); });
}

UISystem::~UISystem() {
  // Both handlers capture this, so they must be gone before the object is.
  engine_.RemovePhaseHandler(inputHandler_);
  engine_.RemovePhaseHandler(layoutHandler_);
}

void UISystem::SetDragThreshold(float pixels) {
  // Written as a negation so that NaN, which fails every comparison, is refused as well.
  if (!(pixels >= 0) || !std::isfinite(pixels)) {
    Log::Error("UISystem: drag threshold {} must be 0 or more pixels", pixels);
    return;
  }
  dragThreshold_ = pixels;
}

void UISystem::Register(Canvas* canvas) {
  // A canvas listed twice would have its graphics collected and drawn twice.
  for (auto& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void UISystem::Unregister(Canvas* canvas) {
  // Entries whose canvas has died are swept out on the same pass.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

// ---------------------------------------------------------------- layout and drawing order

void UISystem::Layout() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  for (auto& c : canvases_)
    if (c->isRootCanvas() && c->gameObject().activeInHierarchy()) c->Layout();
}

void UISystem::BuildDrawList() {
  drawList_.clear();
  std::vector<Canvas*> roots;
  // Only root canvases start a walk; a nested one is reached through its root's children, and
  // starting from it too would list its graphics twice.
  for (auto& c : canvases_)
    if (Canvas* canvas = c.get(); canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
      roots.push_back(canvas);
  if (roots.size() > 1) {
    std::vector<GameObject*> sceneRoots = engine_.AllRoots();
    std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
    for (Canvas* c : roots)
      keyed.emplace_back(c, HierarchyKey(c->gameObject().transform(), sceneRoots));
    // A lower sort order is drawn first and so lies underneath. On a tie the keys compare index by
    // index from the root down, putting what comes earlier in the hierarchy below.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
      if (a.first->sortOrder() != b.first->sortOrder())
        return a.first->sortOrder() < b.first->sortOrder();
      return a.second < b.second;
    });
    for (size_t i = 0; i < roots.size(); ++i) roots[i] = keyed[i].first;
  }
  for (Canvas* c : roots) Collect(*c, c->gameObject().transform(), Frame{}, ScreenRect());
  stale_ = false;
}

// Walks depth first, an object before its children and siblings in order, which makes the list run
// from back to front. The clip is passed by value, so a mask narrows it for its own subtree and
// leaves the siblings alone.
void UISystem::Collect(const Canvas& canvas, Transform& t, const Frame& parent, Rect clip) {
  GameObject& go = t.gameObject();
  // Testing the object's own flag is enough: an inactive parent has already ended the walk above
  // it.
  if (!go.activeSelf()) return;
  // The world pose is carried down the walk rather than asked of each Transform, which would
  // climb to the root for every corner.
  Frame f;
  if (parent.started) {
    // An unturned parent at x 100 with scale 2 puts a child with local x 10 at 120.
    f.position =
        parent.position + parent.rotation * Vector3::Scale(parent.scale, t.localPosition());
    f.rotation = parent.rotation * t.localRotation();
    f.scale = Vector3::Scale(parent.scale, t.localScale());
  } else {
    f.position = t.position();
    f.rotation = t.rotation();
    f.scale = t.lossyScale();
  }
  f.started = true;
  RectTransform* rt = nullptr;
  bool masked = false, drawn = false;
  // The components may come in any order, so this pass gathers the rectangle and the mask before
  // anything is listed.
  for (auto& c : go.components()) {
    Component* raw = c.get();
    const std::string_view type = raw->TypeName();
    if (type == RectTransform::kTypeName)
      rt = static_cast<RectTransform*>(raw);
    else if (type == RectMask::kTypeName)
      masked |= static_cast<RectMask*>(raw)->enabled();
    else
      drawn |= AsGraphic(raw) != nullptr;
  }
  if (rt) {
    // The canvas takes its own size, having no parent rectangle to be measured against; the others
    // derive theirs from the parent's.
    f.size = &t == &canvas.gameObject().transform() ? canvas.size() : rt->SizeIn(parent.size);
    const Vector2 pv = rt->pivot();
    // The rectangle around the pivot, which is the local origin: 100 by 40 with pivot (0.5, 0.5)
    // runs from -50 to 50 and from -20 to 20.
    const Rect r{-pv.x * f.size.x, -pv.y * f.size.y, f.size.x, f.size.y};
    auto at = [&](float x, float y) {
      Vector3 w = f.position + f.rotation * Vector3::Scale(f.scale, {x, y, 0});
      return Vector2{w.x, w.y};
    };
    const std::array<Vector2, 4> corners = {at(r.xMin(), r.yMin()), at(r.xMin(), r.yMax()),
                                            at(r.xMax(), r.yMax()), at(r.xMax(), r.yMin())};
    if (drawn)
      for (auto& c : go.components())
        if (Graphic* g = AsGraphic(c.get()); g && g->enabled() && !g->isDestroyPending())
          drawList_.push_back({g, &canvas, corners, clip});
    // Done after the object's own graphics are listed, so a mask cuts its children but not the
    // picture on the mask itself.
    if (masked) clip = Rect::Intersect(clip, Bounds(corners));
  }
  for (int i = 0; i < t.childCount(); ++i) Collect(canvas, *t.GetChild(i), f, clip);
}

const std::vector<UISystem::DrawItem>& UISystem::DrawList() {
  Layout();
  BuildDrawList();
  return drawList_;
}

Graphic* UISystem::Hit(Vector2 point) const {
  // Runs from the last drawn to the first, so the topmost target wins. The decrement sits in the
  // test because the index is unsigned and could never drop below zero.
  for (size_t i = drawList_.size(); i-- > 0;) {
    const DrawItem& d = drawList_[i];
    if (d.graphic->raycastTarget() && d.clip.Contains(point) && InQuad(d.corners, point))
      return d.graphic;
  }
  return nullptr;
}

Graphic* UISystem::Raycast(Vector2 screenPoint) {
  Layout();
  BuildDrawList();
  return Hit(screenPoint);
}

// ---------------------------------------------------------------- touches

bool UISystem::IsFingerOverUI(int fingerId) const {
  return std::find(uiFingers_.begin(), uiFingers_.end(), fingerId) != uiFingers_.end();
}

// Finds the nearest enabled Selectable from the hit upwards. It may be one that is not Usable:
// Began then presses nothing, and the touch does not pass on to a button further up.
Selectable* UISystem::PressHandler(Graphic* hit) {
  if (!hit) return nullptr;
  for (Transform* t = &hit->gameObject().transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

void UISystem::DragHandlers(Graphic* hit, Slider** slider, ScrollRect** scroll) {
  *slider = nullptr;
  *scroll = nullptr;
  if (!hit) return;
  for (Transform* t = &hit->gameObject().transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || !b->isActiveAndEnabled()) continue;
      // The nearest handler wins and a failed cast leaves null, so at most one of the two results
      // is set.
      if ((*slider = dynamic_cast<Slider*>(b))) return;
      if ((*scroll = dynamic_cast<ScrollRect*>(b))) return;
    }
}

void UISystem::HandleTouches() {
  const std::vector<Touch>& touches = Input::touches();
  // Cleared ahead of the early return, so a finger lifted in the last frame is not still reported
  // in this one.
  uiFingers_.clear();
  // Pointers may remain with no touches left, and these still have to be let go at the end.
  if (touches.empty() && pointers_.empty()) return;
  Layout();
  BuildDrawList();
  for (const Touch& t : touches) {
    if (stale_) {
      Layout();
      BuildDrawList();
    }
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](auto& p) { return p.fingerId == t.fingerId; });
    switch (t.phase) {
      case TouchPhase::Began:
        // A finger number that begins again without having ended first closes its old press as
        // canceled, so there is one Pointer per finger.
        if (it != pointers_.end()) {
          Ended(*it, t.position, true);
          pointers_.erase(it);
        }
        Began(t);
        // Began has just appended this finger's Pointer, so it is the last one.
        if (pointers_.back().overUI) uiFingers_.push_back(t.fingerId);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger whose start was not seen is ignored until it begins anew.
        if (it == pointers_.end()) break;
        if (it->overUI) uiFingers_.push_back(t.fingerId);
        if (t.phase == TouchPhase::Moved) Moved(*it, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (it != pointers_.end()) {
          // Copied and removed first, because Ended may run a button's click, and by then the
          // finger should no longer be tracked.
          Pointer p = *it;
          pointers_.erase(it);
          if (p.overUI) uiFingers_.push_back(t.fingerId);
          Ended(p, t.position, t.phase == TouchPhase::Canceled);
        }
        break;
    }
  }
  // A finger the input no longer reports (its system was replaced) lets go without a click.
  std::vector<Pointer> gone;
  std::erase_if(pointers_, [&](const Pointer& p) {
    bool missing = std::none_of(touches.begin(), touches.end(),
                                [&](auto& t) { return t.fingerId == p.fingerId; });
    if (missing) gone.push_back(p);
    return missing;
  });
  // The last position is unknown, but a canceled end never tests it, so the press position does.
  for (Pointer& p : gone) Ended(p, p.pressPosition, true);
}

void UISystem::Began(const Touch& t) {
  Graphic* hit = Hit(t.position);
  Pointer p{t.fingerId, t.position, nullptr, nullptr, nullptr};
  p.overUI = hit != nullptr;
  Selectable* press = PressHandler(hit);
  Slider* slider;
  ScrollRect* scroll;
  DragHandlers(hit, &slider, &scroll);
  if (press && press->Usable()) {
    p.press = press;
    press->SetPressedLook(true);
    press->OnPointerDown(t.position);
  }
  p.slider = slider;
  p.scroll = scroll;
  // A slider follows the finger from the first move; it has no click to protect.
  if (slider && press == slider) p.dragging = true;
  if (scroll) scroll->OnPointerDown();
  pointers_.push_back(std::move(p));
}

void UISystem::Moved(Pointer& p, Vector2 at) {
  // With a threshold of 10, a move from (0,0) to (6,8) is exactly 10 long and starts the drag.
  // From here on the press has lost its click, even if the finger comes back.
  if (!p.dragging && p.scroll && (at - p.pressPosition).Length() >= dragThreshold_) {
    p.dragging = true;
    p.mayClick = false;
    if (Selectable* s = p.press.get()) s->SetPressedLook(false);
    p.scroll->OnBeginDrag(p.pressPosition);
  }
  if (p.dragging) {
    if (Slider* s = p.slider.get()) {
      // OnDrag is protected in Slider, so the call goes through the base class.
      static_cast<Selectable*>(s)->OnDrag(at);
    } else if (ScrollRect* s = p.scroll.get()) {
      s->OnDrag(at);
    }
    return;
  }
  // The pressed look goes off when the finger slides away and comes back on its return, matching
  // whether lifting there would click.
  if (Selectable* s = p.press.get(); s && p.mayClick) s->SetPressedLook(PressHandler(Hit(at)) == s);
}

void UISystem::Ended(Pointer& p, Vector2 at, bool canceled) {
  // Comes before the press test, since a scroll view can be dragged with nothing pressed.
  if (ScrollRect* s = p.scroll.get(); s && p.dragging) s->OnEndDrag();
  Selectable* press = p.press.get();
  if (!press) return;
  press->SetPressedLook(false);
  // The chain is looked up again at the lifting point, so something now covering the button
  // prevents the click.
  if (canceled || !p.mayClick || PressHandler(Hit(at)) != press) return;
  if (auto* button = dynamic_cast<Button*>(press)) {
    button->Press();
    stale_ = true;
  }
}

}  // namespace engine
