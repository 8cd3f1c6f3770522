#pragma once

namespace engine {

// Sticks in -1..1 with right and up positive; triggers in 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

}  // namespace engine
