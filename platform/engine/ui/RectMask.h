#pragma once
// Clips what lies under its object to its rectangle, for drawing and for touches: the rows of a
// scroll view that are scrolled out of sight can be neither seen nor tapped.

#include "platform/engine/core/Component.h"

namespace engine {

class RectMask final : public Behaviour {
  KC_TYPE(RectMask)
};

}  // namespace engine
