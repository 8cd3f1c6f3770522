#pragma once
// A body that goes limp after a random delay: its animator stops and physics alone moves it.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace game {

class RagDoll : public engine::Behaviour {
  KC_TYPE(RagDoll)

 public:
  // The range the delay is drawn from, seconds, both ends included.
  static constexpr float kShortestDelay = 1;
  static constexpr float kLongestDelay = 4;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<RagDoll>& t);

 private:
  float time = 0;
  float counter = 0;
};

}  // namespace game
