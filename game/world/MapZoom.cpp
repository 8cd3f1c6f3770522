/*
 * Each frame moves the mini-map's worldSpan towards one of two widths, chosen by the tag of the
 * object the map follows.
 */
#include "game/world/MapZoom.h"

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

bool MapZoom::Riding() const {
  navigator::MiniMap* m = map.get();
  engine::GameObject* followed = m ? m->following() : nullptr;
  return followed && followed->tag == "Vehicle";
}

void MapZoom::Update() {
  navigator::MiniMap* m = map.get();
  if (!m) return;
  const float target = Riding() ? ridingSpan : walkingSpan;
  const engine::GameObject* covering = cover.get();
  const bool jumped = covering && covering->activeInHierarchy();
  const float dt = static_cast<float>(engine::Time::unscaledDeltaTime());
  // The exponential keeps the easing independent of frame rate: at rate 3 about 95% of the gap
  // closes in a second, in 30 steps or 60.
  m->worldSpan += (target - m->worldSpan) * (1 - std::exp(-rate * dt));
  // Easing alone only creeps closer, so the last 0.05 is snapped.
  if (jumped || std::fabs(target - m->worldSpan) < 0.05f) m->worldSpan = target;
}

void MapZoom::Describe(engine::TypeBuilder<MapZoom>& t) {
  t.Field("map", &MapZoom::map)
      .Field("walkingSpan", &MapZoom::walkingSpan)
      .Field("ridingSpan", &MapZoom::ridingSpan)
      .Getter("riding", [](const MapZoom& z) { return z.Riding(); });
}

}  // namespace game
