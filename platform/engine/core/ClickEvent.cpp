/*
 * Checks click bindings when they are added and runs them when the click comes. AddBinding looks
 * up the target's type and operation in the registry and stores the arguments as text; Invoke
 * hands that text back to the registry, then raises the code listeners.
 */
#include "platform/engine/core/ClickEvent.h"

#include <exception>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Registry.h"

namespace engine {

bool ClickEvent::AddBinding(Component* target, std::string operation,
                            std::vector<std::string> args) {
  if (!target) {
    Log::Error("click binding {}: the target component is missing", operation);
    return false;
  }
  const TypeInfo* type = Registry::Find(target->TypeName());
  const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
  if (!op) {
    Log::Error("click binding: {} has no operation {}", target->TypeName(), operation);
    return false;
  }
  if (op->args.size() != args.size()) {
    Log::Error("click binding {}.{}: takes {} argument(s), got {}", type->name, operation,
               op->args.size(), args.size());
    return false;
  }
  // A trial parse: the value is dropped and only the error matters. Nothing is stored until every
  // argument has passed, so a refused binding leaves the list unchanged.
  for (size_t i = 0; i < args.size(); ++i) {
    Value v;
    if (std::string err = ParseArg(op->args[i], args[i], &v); !err.empty()) {
      Log::Error("click binding {}.{} argument {}: {}", type->name, operation, i + 1, err);
      return false;
    }
  }
  bindings_.push_back({target, std::move(operation), std::move(args)});
  return true;
}

void ClickEvent::Invoke(std::string_view source) {
  // A click may rewire the button (a screen rebinding itself); run what was bound when it came.
  std::vector<Binding> now = bindings_;
  for (const Binding& b : now) {
    Component* target = b.target.get();
    // Checked per binding, since an earlier one in this same click may have destroyed the target.
    if (!target || target->isDestroyPending()) {
      Log::Warning("{}: the target of {} is gone; skipped", source, b.operation);
      continue;
    }
    if (std::string err = Registry::Invoke(*target, b.operation, b.args); !err.empty())
      Log::Error("{}: {}", source, err);
  }
  // A throwing listener is logged here, so its exception does not reach the caller of Invoke.
  try {
    Raise();
  } catch (const std::exception& e) {
    Log::Error("{}: a click listener failed: {}", source, e.what());
  } catch (...) {
    Log::Error("{}: a click listener failed", source);
  }
}

}  // namespace engine
