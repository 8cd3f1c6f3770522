#pragma once
// Something a canvas draws: the base of Text and Image. Its colour is what the game sets; the tint
// is what a button or slider multiplies in for its pressed or disabled look, so the two never
// overwrite each other.

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
 public:
  static void Describe(TypeBuilder<Graphic>& t);

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Whether touches stop here. A raycast target hides whatever lies behind it from touches, and
  // passes the touch to the first button, slider or scroll view among its parents.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  Color drawColor() const { return color_ * tint_; }

  RectTransform* rectTransform() const;

 protected:
  Graphic() = default;
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace engine
