#pragma once

#include <cstdint>

namespace tween {

// How a local-rotation tween gets from where it is to the given Euler angles.
enum class RotateMode : uint8_t {
  // Along the shorter arc between the two orientations; the angles only name the end pose.
  Shortest,
  // Each Euler angle runs as a plain number from its present reading (0..360) to the given
  // value, so (0,0,0) to (-360,0,0) sweeps a whole turn backwards and ends where it began.
  FullTurn,
};

}  // namespace tween
