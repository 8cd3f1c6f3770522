#pragma once
// A scroll view: a finger dragged over it moves its content, which glides on after release and
// slows down. A drag that starts on a button inside it scrolls instead of clicking.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Rect.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour {
  KC_TYPE(ScrollRect)

  // Elastic lets the content be pulled past its edges and springs it back; Clamped stops it at
  // the edges; Unrestricted lets it go anywhere.
  enum class MovementType { Unrestricted, Elastic, Clamped };

  static void Describe(TypeBuilder<ScrollRect>& t);

  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* rt) { content_ = rt; }
  // The visible window; the scroll view's own rectangle when none is set.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* rt) { viewport_ = rt; }

  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movement_; }
  void SetMovementType(MovementType m) { movement_ = m; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool v) { inertia_ = v; }
  // The share of its speed the content keeps after one second of gliding: 0 stops at once, 1
  // never slows. Values outside 0..1 are clamped with a warning.
  float decelerationRate() const { return deceleration_; }
  void SetDecelerationRate(float rate);
  // Seconds the content takes to spring back from past an edge (Elastic).
  float elasticity() const { return elasticity_; }
  void SetElasticity(float seconds);

  // Canvas units per second.
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool isDragging() const { return dragging_; }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  void OnPointerDown();
  void OnBeginDrag(Vector2 screenPoint);
  void OnDrag(Vector2 screenPoint);
  void OnEndDrag();

  // How far the content must move, after moving by delta, to sit inside its bounds.
  Vector2 BoundsOffset(Vector2 delta) const;
  bool ContentAndView(Rect* content, Rect* view) const;
  void MoveContent(Vector2 anchored);

  Ref<RectTransform> content_, viewport_;
  bool horizontal_ = true, vertical_ = true, inertia_ = true;
  MovementType movement_ = MovementType::Elastic;
  float deceleration_ = 0.135f;
  float elasticity_ = 0.1f;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStart_, contentStart_, lastPosition_;
};

}  // namespace engine
