/*
 * Keeps the list of enabled animators, which they join and leave through OnEnable and OnDisable,
 * and advances them from a handler in the Tweens phase. The handler captures this, so the
 * destructor has to remove it.
 */
#include "platform/engine/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/engine/animation/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  phaseHandler_ = engine_.AddPhaseHandler(Phase::Tweens, [this] { Advance(); });
}

AnimationSystem::~AnimationSystem() {
  engine_.RemovePhaseHandler(phaseHandler_);
}

void AnimationSystem::Register(Animator* a) {
  // A second entry would advance the animator twice in one frame and so double its speed.
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end())
    animators_.push_back(a);
}

void AnimationSystem::Unregister(Animator* a) {
  std::erase(animators_, a);
}

void AnimationSystem::Advance() {
  // Posing runs no game code, so the list cannot change under the walk.
  const float dt = static_cast<float>(engine_.deltaTime());
  for (Animator* a : animators_)
    if (!a->isDestroyPending()) a->Advance(dt);
}

}  // namespace engine
