/*
 * Moves a sideways list by pages and keeps its two end arrows in step with what is out of view. A
 * tap only sets a start, a target and a clock; LateUpdate then carries the content there by real
 * time, so a paused game still scrolls. Both the taps and the arrows rely on Beyond, which
 * measures content against viewport in the scroll's own space.
 */
#include "game/screens/ScrollCue.h"

#include <algorithm>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"

namespace game {

void ScrollCue::Describe(engine::TypeBuilder<ScrollCue>& t) {
  t.Op("PageBack", &ScrollCue::PageBack)
      .Op("PageOn", &ScrollCue::PageOn)
      .Field("scroll", &ScrollCue::scroll)
      .Field("previous", &ScrollCue::previous)
      .Field("next", &ScrollCue::next);
}

namespace {

// The x extent of a rectangle in the local space of `space`.
void Extent(const engine::RectTransform& rect, const engine::Transform& space, float* left,
            float* right) {
  engine::Vector3 corners[4];
  rect.GetWorldCorners(corners);
  *left = *right = space.InverseTransformPoint(corners[0]).x;
  for (const engine::Vector3& c : corners) {
    const float x = space.InverseTransformPoint(c).x;
    *left = std::min(*left, x);
    *right = std::max(*right, x);
  }
}

}  // namespace

// With the view from -200 to 200 and the content from -500 to 300, before is 300 and after is 100.
// Either is negative when the content ends inside the view. On false neither output is written, so
// callers must not read them.
bool ScrollCue::Beyond(float* before, float* after) const {
  engine::ScrollRect* s = scroll.get();
  if (!s || !s->content() || !s->viewport()) return false;
  float contentLeft, contentRight, viewLeft, viewRight;
  Extent(*s->content(), s->transform(), &contentLeft, &contentRight);
  Extent(*s->viewport(), s->transform(), &viewLeft, &viewRight);
  *before = viewLeft - contentLeft;
  *after = contentRight - viewRight;
  return true;
}

void ScrollCue::PageBack() {
  Page(1);
}

void ScrollCue::PageOn() {
  Page(-1);
}

void ScrollCue::Page(float direction) {
  float before, after;
  if (!Beyond(&before, &after)) return;
  engine::ScrollRect* s = scroll.get();
  float viewLeft, viewRight;
  Extent(*s->viewport(), s->transform(), &viewLeft, &viewRight);
  // A whole view's width, but never past the list's end.
  const float page = viewRight - viewLeft;
  // Paging on moves the content left, hence the minus: with a 400 wide view and 120 left after it,
  // by is -120.
  const float by =
      direction > 0 ? std::min(page, std::max(0.f, before)) : -std::min(page, std::max(0.f, after));
  s->StopMovement();
  from_ = s->content()->anchoredPosition().x;
  to_ = (gliding_ ? to_ : from_) + by;
  elapsed_ = 0;
  gliding_ = true;
}

void ScrollCue::LateUpdate() {
  engine::ScrollRect* s = scroll.get();
  if (!s || !s->content()) return;
  if (gliding_) {
    if (s->isDragging()) {
      gliding_ = false;  // the player's own finger takes over
    } else {
      elapsed_ += static_cast<float>(engine::Time::unscaledDeltaTime());
      const float t = std::min(1.f, elapsed_ / kPageSeconds);
      const float eased = 1 - (1 - t) * (1 - t);
      engine::Vector2 at = s->content()->anchoredPosition();
      at.x = from_ + (to_ - from_) * eased;
      s->content()->SetAnchoredPosition(at);
      s->StopMovement();
      if (t >= 1) gliding_ = false;
    }
  }
  // Measured after the glide step, so the arrows match the position just set.
  float before, after;
  if (!Beyond(&before, &after)) return;
  if (previous) previous->SetActive(before > kSlack);
  if (next) next->SetActive(after > kSlack);
}

}  // namespace game
