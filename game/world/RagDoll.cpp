#include "game/world/RagDoll.h"

#include <cmath>
#include <limits>
#include <random>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void RagDoll::Describe(engine::TypeBuilder<RagDoll>& t) {
  t.Field("time", &RagDoll::time).Field("counter", &RagDoll::counter);
}

void RagDoll::Start() {
  // From the engine's seeded generator, so that a run with a given seed repeats exactly. The
  // upper bound is nudged up one step because the distribution leaves its end out.
  std::uniform_real_distribution<float> delay(
      kShortestDelay, std::nextafter(kLongestDelay, std::numeric_limits<float>::max()));
  time = delay(engine::Engine::Current().random());
}

void RagDoll::Update() {
  counter += static_cast<float>(engine::Time::deltaTime());
  if (counter <= time) return;
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

}  // namespace game
