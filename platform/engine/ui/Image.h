#pragma once
// A coloured, optionally textured, optionally rounded rectangle. Filled images show only a part of
// themselves (progress bars, the clock's sweep).

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  KC_TYPE(Image)

  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  static void Describe(TypeBuilder<Image>& t);

  Image() = default;
  explicit Image(Color c) { SetColor(c); }

  // The texture's name; empty draws the plain colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // 0..1; outside values are clamped, a value that is not a number is refused with an error.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  // Canvas units; 0 gives square corners. Negative radii are refused with an error.
  float cornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float radius);

 private:
  std::string sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1;
  float cornerRadius_ = 0;
};

}  // namespace engine
