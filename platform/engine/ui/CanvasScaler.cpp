/*
 * Turns a screen size into the number of pixels per canvas unit, by a constant or by comparison
 * with the reference resolution. The setters refuse or clamp bad values and keep the old one on
 * refusal, so ScaleFor can divide by what they stored.
 */
#include "platform/engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
  t.Field("matchWidthOrHeight", &CanvasScaler::match_)
      .Field("scaleFactor", &CanvasScaler::constant_)
      .Getter("referenceWidth", [](const CanvasScaler& s) { return s.reference_.x; })
      .Getter("referenceHeight", [](const CanvasScaler& s) { return s.reference_.y; })
      .Op("SetMatchWidthOrHeight", &CanvasScaler::SetMatchWidthOrHeight);
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
  // The negated comparisons also catch NaN, which fails every ordering test.
  if (!(r.x > 0) || !(r.y > 0) || !std::isfinite(r.x) || !std::isfinite(r.y)) {
    Log::Error("CanvasScaler on \"{}\": reference resolution {}x{} needs both sides above 0",
               gameObject().name, r.x, r.y);
    return;
  }
  reference_ = r;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  // NaN must be caught first: it would pass the range check below and be stored.
  if (std::isnan(match)) {
    Log::Error("CanvasScaler on \"{}\": matchWidthOrHeight is not a number", gameObject().name);
    return;
  }
  if (match < 0 || match > 1) {
    Log::Warning("CanvasScaler on \"{}\": matchWidthOrHeight {} is outside 0..1; clamped",
                 gameObject().name, match);
    match = Clamp01(match);
  }
  match_ = match;
}

void CanvasScaler::SetScaleFactor(float factor) {
  if (!(factor > 0) || !std::isfinite(factor)) {
    Log::Error("CanvasScaler on \"{}\": scale factor {} must be above 0", gameObject().name,
               factor);
    return;
  }
  constant_ = factor;
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
  // Comes before the logarithms, since log2 of 0 is minus infinity.
  if (!(screen.x > 0) || !(screen.y > 0)) return 1;
  if (match_mode_ == ScreenMatchMode::Expand)
    return std::min(screen.x / reference_.x, screen.y / reference_.y);
  // For a 3840x1080 screen and a 1920x1080 reference the logs are 1 and 0; a match of 0.5 blends
  // them to 0.5, giving about 1.41, where Expand gives 1.
  float logW = std::log2(screen.x / reference_.x);
  float logH = std::log2(screen.y / reference_.y);
  return std::exp2(Lerp(logW, logH, match_));
}

}  // namespace engine
