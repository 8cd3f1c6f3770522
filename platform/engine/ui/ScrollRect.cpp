/*
 * Turns pointer movement into changes of the content's anchored position and keeps the content
 * moving after release. OnBeginDrag records where pointer and content started, and OnDrag places
 * the content from those starts. Meanwhile LateUpdate samples the content's speed into velocity_,
 * which drives the glide once dragging_ is cleared. Dragging and gliding both ask BoundsOffset how
 * far the content is out of bounds, and the movement type decides how that is corrected.
 */
#include "platform/engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
// Lets the loops below run the same arithmetic for x (0) and y (1).
float& Axis(Vector2& v, int a) {
  return a == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int a) {
  return a == 0 ? v.x : v.y;
}

// How far pulled content shows when pulled `over` past an edge: less and less the further it goes,
// never more than the view.
float Rubber(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Pulling 100 past the edge of a 200 view gives (1 - 1 / 1.275) * 200, about 43; the sign
  // follows the pull.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target that never overshoots it.
float SmoothDamp(float current, float target, float* speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (*speed + omega * change) * dt;
  *speed = (*speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step has passed the target; it then lands exactly there and stops.
  if ((target - current > 0) == (out > target)) {
    out = target;
    *speed = 0;
  }
  return out;
}
}  // namespace

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content_)
      .Field("horizontal", &ScrollRect::horizontal_)
      .Field("vertical", &ScrollRect::vertical_)
      .Field("inertia", &ScrollRect::inertia_)
      .Field("movementType", &ScrollRect::movement_)
      .Field("decelerationRate", &ScrollRect::deceleration_)
      .Field("elasticity", &ScrollRect::elasticity_)
      .Field("dragging", &ScrollRect::dragging_)
      .Getter("velocityX", [](const ScrollRect& s) { return s.velocity_.x; })
      .Getter("velocityY", [](const ScrollRect& s) { return s.velocity_.y; })
      .Op("StopMovement", &ScrollRect::StopMovement);
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

void ScrollRect::SetDecelerationRate(float rate) {
  if (std::isnan(rate)) {
    Log::Error("ScrollRect on \"{}\": deceleration rate is not a number", gameObject().name);
    return;
  }
  if (rate < 0 || rate > 1)
    Log::Warning("ScrollRect on \"{}\": deceleration rate {} is outside 0..1; clamped",
                 gameObject().name, rate);
  deceleration_ = Clamp01(rate);
}

void ScrollRect::SetElasticity(float seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Error("ScrollRect on \"{}\": elasticity {} must be 0 or more seconds", gameObject().name,
               seconds);
    return;
  }
  elasticity_ = seconds;
}

bool ScrollRect::ContentAndView(Rect* content, Rect* view) const {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  if (!c || !v) return false;
  *view = v->rect();
  // Starting from reversed infinities, the first corner sets both bounds. Taking the extremes in
  // the view's space gives an upright box even when the content is rotated.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector3& w : c->worldCorners()) {
    Vector3 l = v->InverseTransformPoint(w);
    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
  }
  *content = Rect::MinMax(lo, hi);
  return true;
}

Vector2 ScrollRect::BoundsOffset(Vector2 delta) const {
  Vector2 offset;
  Rect c, v;
  if (movement_ == MovementType::Unrestricted || !ContentAndView(&c, &v)) return offset;
  const Vector2 pivot = content_->pivot();
  for (int a = 0; a < 2; ++a) {
    // An axis that does not scroll keeps an offset of 0.
    if (!(a == 0 ? horizontal_ : vertical_)) continue;
    float lo = Axis(c.min(), a) + Axis(delta, a), hi = Axis(c.max(), a) + Axis(delta, a);
    const float vlo = Axis(v.min(), a), vhi = Axis(v.max(), a);
    // Content smaller than the view rests where its pivot puts it.
    if (float extra = (vhi - vlo) - (hi - lo); extra > 0) {
      // Content 60 wide in a view of 100 has 40 to spare: with pivot 1 it rests at 40..100, since
      // lo is widened to 0 and no offset remains.
      lo -= extra * Axis(pivot, a);
      hi += extra * (1 - Axis(pivot, a));
    }
    if (lo > vlo)
      Axis(offset, a) = vlo - lo;
    else if (hi < vhi)
      Axis(offset, a) = vhi - hi;
  }
  return offset;
}

void ScrollRect::MoveContent(Vector2 anchored) {
  RectTransform* c = content_.get();
  if (c && c->anchoredPosition() != anchored) c->SetAnchoredPosition(anchored);
}

void ScrollRect::OnPointerDown() {
  // Touching the view halts a glide even if no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(Vector2 screenPoint) {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  if (!c || !v || !isActiveAndEnabled()) return;
  // If the point cannot be projected onto the view, no drag starts and OnDrag ignores what comes
  // after.
  if (!RectTransform::ScreenPointToLocalPointInRectangle(*v, screenPoint, &pointerStart_)) return;
  contentStart_ = c->anchoredPosition();
  velocity_ = {};
  dragging_ = true;
}

void ScrollRect::OnDrag(Vector2 screenPoint) {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  if (!dragging_ || !c || !v) return;
  Vector2 local;
  if (!RectTransform::ScreenPointToLocalPointInRectangle(*v, screenPoint, &local)) return;
  const Vector2 now = c->anchoredPosition();
  // Measured from the start of the drag, so corrections at the edges do not build up from one
  // event to the next.
  Vector2 pos = contentStart_ + (local - pointerStart_);
  if (!horizontal_) pos.x = now.x;
  if (!vertical_) pos.y = now.y;
  Vector2 offset = BoundsOffset(pos - now);
  // This puts the content fully back in bounds; Elastic then gives back a reduced part of the
  // pull.
  pos += offset;
  if (movement_ == MovementType::Elastic) {
    Vector2 view = v->rect().size();
    for (int a = 0; a < 2; ++a)
      if (Axis(offset, a) != 0) Axis(pos, a) -= Rubber(Axis(offset, a), Axis(view, a));
  }
  MoveContent(pos);
}

void ScrollRect::OnEndDrag() {
  dragging_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c) return;
  // Scroll views keep gliding while the game is paused.
  const float dt = static_cast<float>(Engine::Current().unscaledDeltaTime());
  // Speeds are divided by dt further down, so a frame without elapsed time is skipped.
  if (dt <= 0) return;
  const Vector2 now = c->anchoredPosition();
  const Vector2 offset = BoundsOffset({});
  if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 pos = now;
    for (int a = 0; a < 2; ++a) {
      float& speed = Axis(velocity_, a);
      if (!(a == 0 ? horizontal_ : vertical_)) {
        speed = 0;
      } else if (movement_ == MovementType::Elastic && Axis(offset, a) != 0) {
        Axis(pos, a) =
            SmoothDamp(Axis(pos, a), Axis(pos, a) + Axis(offset, a), &speed, elasticity_, dt);
        // Speeds under one unit per second count as rest, so the movement comes to an end.
        if (std::fabs(speed) < 1) speed = 0;
      } else if (inertia_) {
        // Raising the rate to dt makes the slowing independent of the frame rate: at 0.135, a
        // speed of 1000 falls to 135 after one second.
        speed *= std::pow(deceleration_, dt);
        if (std::fabs(speed) < 1) speed = 0;
        Axis(pos, a) += speed * dt;
      } else {
        speed = 0;
      }
    }
    if (movement_ == MovementType::Clamped) {
      // Checks the place the glide would reach, pulls it back inside and drops the speed on the
      // axis that hit an edge.
      Vector2 back = BoundsOffset(pos - now);
      pos += back;
      if (back.x != 0) velocity_.x = 0;
      if (back.y != 0) velocity_.y = 0;
    }
    MoveContent(pos);
  }
  if (dragging_ && inertia_) {
    Vector2 moved = (now - lastPosition_) / dt;
    // Blends the newest speed in gradually, so a single uneven frame does not decide the glide: at
    // dt 0.02 it counts for a fifth.
    float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (moved - velocity_) * k;
  }
  // Stored after any move above, so the next frame measures only what happens from here on.
  lastPosition_ = c->anchoredPosition();
}

}  // namespace engine
