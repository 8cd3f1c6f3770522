#pragma once
// A button: a tap that starts and ends on it clicks it, unless the finger dragged a scroll view.

#include <functional>

#include "platform/engine/core/ClickEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
  KC_TYPE(Button)

  static void Describe(TypeBuilder<Button>& t);

  ClickEvent onClick;
  // Told of every press that clicks a button, whichever it is (the game's click sound).
  static inline std::function<void(const Button&)> anyPressed;

  // What a tap does: runs onClick when the button is interactable, active and enabled. Returns
  // whether it did.
  bool Press();
};

}  // namespace engine
