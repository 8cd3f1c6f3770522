#include "platform/engine/AnimationSystem.h"

#include <algorithm>

#include "platform/engine/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  phaseHandler_ = engine_.AddPhaseHandler(Phase::Tweens, [this] { Advance(); });
}

AnimationSystem::~AnimationSystem() {
  engine_.RemovePhaseHandler(phaseHandler_);
}

void AnimationSystem::Register(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end())
    animators_.push_back(a);
}

void AnimationSystem::Unregister(Animator* a) {
  std::erase(animators_, a);
}

void AnimationSystem::Advance() {
  const float dt = static_cast<float>(engine_.deltaTime());
  // Posing never adds or removes animators, but a copy costs little and keeps the walk safe.
  std::vector<Animator*> list = animators_;
  for (Animator* a : list)
    if (std::find(animators_.begin(), animators_.end(), a) != animators_.end() &&
        !a->isDestroyPending())
      a->Advance(dt);
}

}  // namespace engine
