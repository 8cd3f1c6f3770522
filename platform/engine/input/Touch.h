#pragma once
// One finger on the screen as a frame sees it.

#include "platform/engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  TouchPhase phase = TouchPhase::Canceled;
  // Screen pixels, origin bottom-left.
  Vector2 position;
  // Since the last frame; zero in the frame the finger went down.
  Vector2 deltaPosition;
};

}  // namespace engine
