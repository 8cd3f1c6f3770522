#pragma once
// The part buttons and sliders share: whether they take input, and their look (a tint on their
// target graphic: normal, pressed while a finger holds them, disabled when not interactable).

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour {
 public:
  static void Describe(TypeBuilder<Selectable>& t);

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // The graphic that shows the look: the one set, else the first graphic on the same object.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  void SetColors(Color normal, Color pressed, Color disabled);
  Color normalColor() const { return normal_; }
  Color pressedColor() const { return pressed_; }
  Color disabledColor() const { return disabled_; }
  // A finger that went down on it is still over it.
  bool isPressed() const { return pressedLook_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Selectable() = default;
  friend class UISystem;
  virtual void OnPointerDown(Vector2 screenPoint) { (void)screenPoint; }
  virtual void OnDrag(Vector2 screenPoint) { (void)screenPoint; }
  // Whether a press may start here: interactable, active and enabled.
  bool Usable() const;
  void SetPressedLook(bool pressed);
  void UpdateLook();

 private:
  Ref<Graphic> target_;
  Color normal_ = Color::white();
  Color pressed_{0.78f, 0.78f, 0.78f, 1};
  Color disabled_{0.78f, 0.78f, 0.78f, 0.5f};
  bool interactable_ = true;
  bool pressedLook_ = false;
};

}  // namespace engine
