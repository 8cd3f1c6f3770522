#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view. Its own rectangle is the
// screen divided by the canvas scaler's factor, so a layout made for the reference resolution
// fits every screen. Canvases under another canvas are laid out as ordinary rectangles and draw in
// their root's order.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class RectTransform;

class Canvas final : public Behaviour {
  KC_TYPE(Canvas)

  static void Describe(TypeBuilder<Canvas>& t);

  // A canvas with a higher order draws over, and takes touches before, one with a lower order;
  // between equal orders, the later one in the hierarchy.
  int sortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }

  bool isRootCanvas() const;
  // Screen pixels per canvas unit: the canvas scaler's, or 1 without an enabled scaler.
  float scaleFactor() const;
  // The canvas rectangle's size in canvas units.
  Vector2 size() const;
  // Its rectangle, added when the object has none.
  RectTransform& rectTransform();
  // Brings every rectangle of the canvas in line with the current screen.
  void Layout();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RectTransform;
  // Places the canvas's own rectangle over the screen.
  void ApplyRoot();
  int sortOrder_ = 0;
};

}  // namespace engine
