#pragma once
// Marks the object that the mini-map follows: the walking cook or the vehicle being driven. It
// is added to whoever is to be followed and removed from the one before.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace navigator {

class PlayerMarker : public engine::Behaviour {
  KC_TYPE(PlayerMarker)

 public:
  PlayerMarker() { ++made_; }
  ~PlayerMarker() override { --made_; }
  PlayerMarker(const PlayerMarker&) = delete;
  PlayerMarker& operator=(const PlayerMarker&) = delete;

  // How many markers there are, enabled or not: with none, nobody needs looking for.
  static int count() { return made_; }

  static void Describe(engine::TypeBuilder<PlayerMarker>& t);

 private:
  static inline int made_ = 0;
};

}  // namespace navigator
