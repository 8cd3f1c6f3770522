#pragma once
// Marks the object that the mini-map follows: the walking cook or the vehicle being driven. It
// is added to whoever is to be followed and removed from the one before.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace navigator {

class PlayerMarker : public engine::Behaviour {
  KC_TYPE(PlayerMarker)

 public:
  static void Describe(engine::TypeBuilder<PlayerMarker>& t);
};

}  // namespace navigator
