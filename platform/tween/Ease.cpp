/*
 * Turns a tween's time progress into the share of the way covered by running the matching tweeny
 * curve between 0 and 1. The range check, the curve choice and the names all rest on the same list
 * of enumerators, so a new ease needs a case in both switches, and the range check must still name
 * the last enumerator.
 */
#include "platform/tween/Ease.h"

#include <tweeny/tweeny.h>

#include <algorithm>

namespace tween {

namespace {
// Every curve runs from 0 to 1, so its value is the covered share of the way; the tween then
// mixes its own start and end values with it.
template <class Curve>
float Run(const Curve& curve, float p) {
  return curve.run(p, 0.0f, 1.0f);
}
}  // namespace

// The enumerators count up from 0 without gaps, so one comparison with the last is enough:
// OutElastic is 14, and 15 is the first value refused.
bool IsKnown(Ease ease) {
  return static_cast<uint8_t>(ease) <= static_cast<uint8_t>(Ease::OutElastic);
}

float Evaluate(Ease ease, float progress) {
  // Only the input is clamped; the result may leave 0..1, as InBack does by dipping below 0 early
  // on. At 0.5, InQuad gives 0.25 and OutQuad 0.75.
  const float p = std::clamp(progress, 0.0f, 1.0f);
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return Run(E::linear, p);
    case Ease::InQuad:
      return Run(E::quadraticIn, p);
    case Ease::OutQuad:
      return Run(E::quadraticOut, p);
    case Ease::InOutQuad:
      return Run(E::quadraticInOut, p);
    case Ease::InCubic:
      return Run(E::cubicIn, p);
    case Ease::OutCubic:
      return Run(E::cubicOut, p);
    case Ease::InOutCubic:
      return Run(E::cubicInOut, p);
    case Ease::InSine:
      return Run(E::sinusoidalIn, p);
    case Ease::OutSine:
      return Run(E::sinusoidalOut, p);
    case Ease::InOutSine:
      return Run(E::sinusoidalInOut, p);
    case Ease::InBack:
      return Run(E::backIn, p);
    case Ease::OutBack:
      return Run(E::backOut, p);
    case Ease::InOutBack:
      return Run(E::backInOut, p);
    case Ease::OutBounce:
      return Run(E::bounceOut, p);
    case Ease::OutElastic:
      return Run(E::elasticOut, p);
  }
  // Reached only by a value outside the enumerators.
  return p;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view NameOf(Ease ease) {
  switch (ease) {
    case Ease::Linear:
      return "Linear";
    case Ease::InQuad:
      return "InQuad";
    case Ease::OutQuad:
      return "OutQuad";
    case Ease::InOutQuad:
      return "InOutQuad";
    case Ease::InCubic:
      return "InCubic";
    case Ease::OutCubic:
      return "OutCubic";
    case Ease::InOutCubic:
      return "InOutCubic";
    case Ease::InSine:
      return "InSine";
    case Ease::OutSine:
      return "OutSine";
    case Ease::InOutSine:
      return "InOutSine";
    case Ease::InBack:
      return "InBack";
    case Ease::OutBack:
      return "OutBack";
    case Ease::InOutBack:
      return "InOutBack";
    case Ease::OutBounce:
      return "OutBounce";
    case Ease::OutElastic:
      return "OutElastic";
  }
  return "unknown";
}

}  // namespace tween
