/*
 * Checks the values given to an image before they are stored, so a refused value is logged and the
 * previous one stays.
 */
#include "platform/engine/ui/Image.h"

#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void Image::Describe(TypeBuilder<Image>& t) {
  t.Inherit<Graphic>()
      .Field("sprite", &Image::sprite_)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("cornerRadius", &Image::cornerRadius_)
      .Op("SetFillAmount", &Image::SetFillAmount)
      .Op("SetSprite", &Image::SetSprite);
}

void Image::SetFillAmount(float amount) {
  // Tested before clamping, so NaN is not stored; 1.4 becomes 1.
  if (std::isnan(amount)) {
    Log::Error("Image on \"{}\": fill amount is not a number; kept {}", gameObject().name,
               fillAmount_);
    return;
  }
  fillAmount_ = Clamp01(amount);
}

void Image::SetCornerRadius(float radius) {
  // NaN fails the >= test, so the negation refuses it too; infinity needs isfinite.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    Log::Error("Image on \"{}\": corner radius {} must be 0 or more", gameObject().name, radius);
    return;
  }
  cornerRadius_ = radius;
}

}  // namespace engine
