#pragma once
// A value between a minimum and a maximum, set by code or by a finger along the slider. The fill
// and handle rectangles, when given, follow the value through their anchors.

#include "platform/engine/core/Event.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable {
  KC_TYPE(Slider)

  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  static void Describe(TypeBuilder<Slider>& t);

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // A minimum above the maximum is refused with an error. The value is clamped into the new range.
  void SetRange(float min, float max);
  void SetMinValue(float v) { SetRange(v, max_); }
  void SetMaxValue(float v) { SetRange(min_, v); }
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);

  float value() const { return value_; }
  // Clamped into the range (and rounded with whole numbers); a value that is not a number is
  // refused with an error. Listeners hear of a change only.
  void SetValue(float v);
  // Sets the value without telling the listeners.
  void SetValueWithoutNotify(float v);
  // 0..1 along the range.
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(Lerp(min_, max_, Clamp01(t))); }

  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  void SetFillRect(RectTransform* rt);
  void SetHandleRect(RectTransform* rt);

  Event<float> onValueChanged;

 protected:
  void OnPointerDown(Vector2 screenPoint) override;
  void OnDrag(Vector2 screenPoint) override;

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromScreen(Vector2 screenPoint);

  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fill_, handle_;
};

}  // namespace engine
