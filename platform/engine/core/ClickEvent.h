#pragma once
// What a button does when clicked: operations bound by name on target components (what a scene
// builder wires, run through the registry), then the code listeners added with Add.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Event.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class Component;

class ClickEvent : public Event<> {
 public:
  struct Binding {
    Ref<Component> target;
    std::string operation;
    std::vector<std::string> args;
  };

  // Checked at once against the registry (the operation exists on the target's type and the
  // arguments parse), so a wiring mistake shows when the scene is built. A bad binding is refused
  // with an error naming it; returns whether it was added.
  bool AddBinding(Component* target, std::string operation, std::vector<std::string> args = {});
  const std::vector<Binding>& bindings() const { return bindings_; }
  void ClearBindings() { bindings_.clear(); }

  // Runs the bindings in order, then the listeners. A binding whose target is gone, or that
  // fails, is reported under `source` and the rest still run.
  void Invoke(std::string_view source);

 private:
  std::vector<Binding> bindings_;
};

}  // namespace engine
