#pragma once
// Advances every active, enabled Animator once a frame, after the routines and before the
// tweens and LateUpdate, in game time.

#include <vector>

#include "platform/engine/core/Engine.h"

namespace engine {

class Animator;

class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;

  void Register(Animator* a);
  void Unregister(Animator* a);
  size_t animatorCount() const { return animators_.size(); }

 private:
  void Advance();
  Engine& engine_;
  int phaseHandler_ = 0;
  std::vector<Animator*> animators_;
};

}  // namespace engine
