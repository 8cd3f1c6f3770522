/*
 * Carries out a button's click: Press tells the shared anyPressed hook first, then runs onClick.
 * An unusable button does neither.
 */
#include "platform/engine/ui/Button.h"

#include <fmt/format.h>

#include "platform/engine/core/GameObject.h"

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
  t.Inherit<Selectable>()
      .Getter("bindings",
              [](const Button& b) { return static_cast<int64_t>(b.onClick.bindings().size()); })
      .Op("Press", &Button::Press);
}

bool Button::Press() {
  if (!Usable()) return false;
  if (anyPressed) anyPressed(*this);
  // For an object named Play the label is button "Play".
  onClick.Invoke(fmt::format("button \"{}\"", gameObject().name));
  return true;
}

}  // namespace engine
