#pragma once
// Easing curves for tweens: each maps the share of a tween's time that has run (0..1) to the
// share of the way covered. Back, elastic and bounce curves go past 1 on the way.

#include <cstdint>
#include <string_view>

namespace tween {

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,  // the default: quick start, gentle arrival
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  OutElastic,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress is clamped to 0..1. A value that is not one of the enumerators gives linear.
float Evaluate(Ease ease, float progress);
bool IsKnown(Ease ease);
std::string_view NameOf(Ease ease);

}  // namespace tween
