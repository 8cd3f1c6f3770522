#pragma once
// The layout rectangle of a UI object. It sits beside the object's Transform and drives the
// Transform's local x and y, so world positions, parenting and the Transform maths work on UI
// objects as on any other; a tween that moves the Transform moves the anchored position with it.
//
// A child's rectangle comes from its parent's: the anchors are fractions of the parent's
// rectangle, sizeDelta is what the size adds to the span between the anchors, and anchoredPosition
// places the pivot relative to the anchors' reference point (the anchors blended by the pivot).
// Under a root canvas the world is screen pixels, origin bottom-left.

#include <array>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Rect.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class Canvas;
class GameObject;

class RectTransform final : public Component {
  KC_TYPE(RectTransform)

  static void Describe(TypeBuilder<RectTransform>& t);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  // The lower-left corner relative to the lower anchor, the upper-right one to the upper anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  // Values that are not finite are refused with an error. Each change lays out the children.
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // The size the rectangle ends up with, whatever its anchors span.
  void SetSize(Vector2 size);
  // Anchors on the parent's corners and no offsets: the parent's rectangle exactly.
  void Stretch();

  Vector2 size() const;
  // In the object's own space, relative to its pivot.
  Rect rect() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  std::array<Vector3, 4> worldCorners() const;
  void GetWorldCorners(Vector3 corners[4]) const;
  // The Transform's conversions, after the layout of this object and its parents is brought up to
  // date, so they hold right after a change.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Brings the Transforms of this object and its parents in line with their layout.
  void Refresh() const;

  // The rectangle of the parent object, null when it has none.
  RectTransform* parentRect() const;
  // The root canvas this object is part of, null when there is none.
  Canvas* rootCanvas() const;

  // Where a screen point falls on the rectangle's plane: false when the plane is edge-on.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rt, Vector2 screenPoint,
                                                 Vector3* world);
  // The same point in the rectangle's own space (relative to its pivot).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screenPoint,
                                                 Vector2* local);
  static bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint);

 private:
  friend class Canvas;
  friend class UISystem;

  // By exact type name: dynamic_cast over every component of every object in every pass was most of
  // the layout's cost. Both types are final, so the name is the whole story.
  static RectTransform* Of(const GameObject& go);
  static Canvas* CanvasOf(const GameObject& go);
  // The canvas that sizes this rectangle to the screen, when this is a root canvas's own.
  Canvas* drivingCanvas() const;
  Vector2 SizeIn(Vector2 parentSize) const;
  void ParentFrame(Vector2* size, Vector2* pivot) const;
  // Takes in a move that someone made on the Transform since the last layout.
  void SyncFromTransform();
  void WriteTransform(Vector2 parentSize, Vector2 parentPivot);
  void RelayoutSelf();
  void RelayoutChildren();
  // Lays out every rectangle under t, whose own frame is given.
  static void LayoutTree(Transform& t, Vector2 size, Vector2 pivot, bool underCanvas);
  bool Accept(Vector2 v, const char* what) const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  Vector2 written_;  // the local x, y last written to the Transform
  bool hasWritten_ = false;
};

}  // namespace engine
