/*
 * Keeps a number inside a range and mirrors it in the anchors of two optional rectangles. Changes
 * to the value or the range end in Set, which constrains the number, stores it, moves the
 * rectangles and only then raises onValueChanged. A touch takes the same road: SetFromScreen turns
 * the point into a fraction of the slider's own rectangle and passes it to SetNormalizedValue.
 */
#include "platform/engine/ui/Slider.h"

#include <cmath>
#include <exception>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Inherit<Selectable>()
      .Field("value", &Slider::value_)
      .Field("minValue", &Slider::min_)
      .Field("maxValue", &Slider::max_)
      .Field("wholeNumbers", &Slider::wholeNumbers_)
      .Op("SetValue", &Slider::SetValue);
}

float Slider::Constrain(float v) const {
  v = Clamp(v, min_, max_);
  // Halves round away from zero, so in a range of 0..10 a value of 2.5 becomes 3.
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetRange(float min, float max) {
  // Equal bounds are accepted. Comparing with NaN is false, so min > max alone would let it
  // through.
  if (!std::isfinite(min) || !std::isfinite(max) || min > max) {
    Log::Error("Slider on \"{}\": range {}..{} is not a range; kept {}..{}", gameObject().name, min,
               max, min_, max_);
    return;
  }
  min_ = min;
  max_ = max;
  // The old value goes through Set again: 8 in 0..10 becomes 5 when the range shrinks to 0..5, and
  // listeners hear of it. Even an unmoved value needs this, as its fraction of the range has
  // changed.
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) {
    Log::Error("Slider on \"{}\": value is not a number; kept {}", gameObject().name, value_);
    return;
  }
  float next = Constrain(v);
  bool changed = next != value_;
  // Stored before the listeners run, so one that reads value() sees the new number, and one that
  // sets the same number again stops at the unchanged test instead of recursing.
  value_ = next;
  UpdateVisuals();
  if (!changed || !notify) return;
  try {
    onValueChanged.Raise(value_);
  } catch (const std::exception& e) {
    Log::Error("Slider on \"{}\": a value listener failed: {}", gameObject().name, e.what());
  }
}

float Slider::normalizedValue() const {
  // A range of a single point gives 0 rather than a division by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rt) {
  fill_ = rt;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rt) {
  handle_ = rt;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool vertical =
      direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  const bool reversed =
      direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  auto along = [&](float lo, float hi) {
    return vertical ? std::pair{Vector2{0, lo}, Vector2{1, hi}}
                    : std::pair{Vector2{lo, 0}, Vector2{hi, 1}};
  };
  if (RectTransform* f = fill_.get()) {
    // At t = 0.25 the fill spans 0..0.25, or 0.75..1 when reversed.
    auto [lo, hi] = reversed ? along(1 - t, 1) : along(0, t);
    f->SetAnchors(lo, hi);
  }
  if (RectTransform* h = handle_.get()) {
    float at = reversed ? 1 - t : t;
    auto [lo, hi] = along(at, at);
    h->SetAnchors(lo, hi);
  }
}

void Slider::SetFromScreen(Vector2 screenPoint) {
  auto* rt = gameObject().GetComponent<RectTransform>();
  Vector2 local;
  if (!rt || !RectTransform::ScreenPointToLocalPointInRectangle(*rt, screenPoint, &local)) return;
  Rect r = rt->rect();
  const bool vertical =
      direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  float span = vertical ? r.height : r.width;
  if (span <= 0) return;
  // With xMin -100 and width 200, a local x of -50 gives 0.25, which a right-to-left slider turns
  // into 0.75. Points past the ends fall outside 0..1 and are clamped by SetNormalizedValue.
  float t = vertical ? (local.y - r.yMin()) / span : (local.x - r.xMin()) / span;
  if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(Vector2 screenPoint) {
  if (Usable()) SetFromScreen(screenPoint);
}

void Slider::OnDrag(Vector2 screenPoint) {
  if (Usable()) SetFromScreen(screenPoint);
}

}  // namespace engine
