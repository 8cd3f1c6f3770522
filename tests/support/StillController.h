#pragma once
// An animator controller that holds every part still, with the parameters ("wave", "Forward") and
// the named layers the game's components set, so tests can watch weights and parameters change.

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/engine/animation/AnimatorController.h"

namespace kctest {

inline std::shared_ptr<const engine::AnimatorController> StillController(
    std::string name, std::initializer_list<const char*> layers) {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = std::move(name);
  c->parameters.push_back({"wave", engine::AnimatorController::ParameterType::Bool});
  c->parameters.push_back({"Forward", engine::AnimatorController::ParameterType::Float});
  engine::AnimationClip still;
  still.name = "Still";
  c->clips.push_back(still);
  for (const char* layer : layers) {
    engine::AnimatorController::Layer l;
    l.name = layer;
    engine::AnimatorController::State idle;
    idle.name = "Idle";
    idle.clip = "Still";
    l.states.push_back(idle);
    c->layers.push_back(l);
  }
  return c;
}

}  // namespace kctest
