#pragma once
// How big a canvas unit is on the screen. With ScaleWithScreenSize a layout made for the reference
// resolution keeps its proportions: the factor blends the width and height ratios in log space, so
// that a screen twice as wide and half as high comes out at 1 when both count equally.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class CanvasScaler : public Behaviour {
  KC_TYPE(CanvasScaler)

  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  // How ScaleWithScreenSize reads the screen: blending the width and height ratios by
  // matchWidthOrHeight, or Expand, the smaller ratio, so that the whole reference layout fits on
  // any screen shape (a wide phone gets room at the sides, a tablet above and below).
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  static void Describe(TypeBuilder<CanvasScaler>& t);

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode) { mode_ = mode; }
  Vector2 referenceResolution() const { return reference_; }
  // Both sides above 0; anything else is refused with an error.
  void SetReferenceResolution(Vector2 resolution);
  ScreenMatchMode screenMatchMode() const { return match_mode_; }
  void SetScreenMatchMode(ScreenMatchMode mode) { match_mode_ = mode; }
  // 0 follows the width, 1 the height. Values outside 0..1 are clamped with a warning.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);
  // The factor of ConstantPixelSize; above 0.
  float scaleFactor() const { return constant_; }
  void SetScaleFactor(float factor);

  // Screen pixels per canvas unit on a screen of the given size.
  float ScaleFor(Vector2 screenSize) const;

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 reference_{1920, 1080};
  ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0;
  float constant_ = 1;
};

}  // namespace engine
