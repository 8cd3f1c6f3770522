#pragma once
// Zooms the mini-map out while the player rides and back in on foot: the kitchen and the
// customer's door up close, the streets ahead far enough to see the next turns coming. The map
// eases between the two rather than jumping, except behind the loading cover, where a level is
// being set up again: there it is at once where it belongs.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/navigator/MiniMap.h"

namespace game {

class MapZoom : public engine::Behaviour {
  KC_TYPE(MapZoom)

 public:
  engine::Ref<navigator::MiniMap> map;
  // Metres across the map on foot and riding.
  float walkingSpan = 60;
  float ridingSpan = 170;
  // How quickly the span follows, per second.
  float rate = 3;
  // The loading cover; while it is shown the span is set, not eased.
  engine::Ref<engine::GameObject> cover;

  // Whether the map follows a vehicle now.
  bool Riding() const;

  static void Describe(engine::TypeBuilder<MapZoom>& t);

  void Update() override;
};

}  // namespace game
