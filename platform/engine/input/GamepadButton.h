#pragma once

namespace engine {

// By position on the pad, not by label, so that every layout of controller maps the same way.
enum class GamepadButton {
  South,
  East,
  West,
  North,
  Start,
  Select,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};

}  // namespace engine
