/*
 * Keeps the tint of a target graphic in step with two flags, interactable and pressed. Changes to
 * the flags, colours or target end in UpdateLook, which picks the tint afresh.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

void Selectable::Describe(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable_)
      .Getter("pressed", [](const Selectable& s) { return s.pressedLook_; })
      .Op("SetInteractable", &Selectable::SetInteractable);
}

void Selectable::SetInteractable(bool value) {
  interactable_ = value;
  // Otherwise the pressed tint would return when input is allowed again.
  if (!value) pressedLook_ = false;
  UpdateLook();
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = target_.get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
  // Runs while target_ still names the old graphic, which would otherwise keep its last tint.
  if (Graphic* old = targetGraphic(); old && old != g) old->SetTint(Color::white());
  target_ = g;
  UpdateLook();
}

void Selectable::SetColors(Color normal, Color pressed, Color disabled) {
  normal_ = normal;
  pressed_ = pressed;
  disabled_ = disabled;
  UpdateLook();
}

bool Selectable::Usable() const {
  return interactable_ && isActiveAndEnabled();
}

void Selectable::SetPressedLook(bool pressed) {
  if (pressed == pressedLook_) return;
  pressedLook_ = pressed;
  UpdateLook();
}

void Selectable::UpdateLook() {
  Graphic* g = targetGraphic();
  if (!g) return;
  // Disabled wins over pressed, and pressed over normal.
  g->SetTint(!interactable_ ? disabled_ : pressedLook_ ? pressed_ : normal_);
}

void Selectable::OnEnable() {
  UpdateLook();
}

void Selectable::OnDisable() {
  // A press does not outlast disabling, so the object comes back unpressed.
  pressedLook_ = false;
  UpdateLook();
}

}  // namespace engine
