/*
 * Turns the object by speed times the frame's delta time on each Update, so the rate does not
 * depend on frame rate.
 */
#include "game/world/RotateAlongZ.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void RotateAlongZ::Describe(engine::TypeBuilder<RotateAlongZ>& t) {
  t.Field("speed", &RotateAlongZ::speed);
}

void RotateAlongZ::Update() {
  transform().Rotate({0, 0, speed * static_cast<float>(engine::Time::deltaTime())});
}

}  // namespace game
