#pragma once
// The keys the game reads. Android's back key is a key of its own; Input::GetBackDown() folds it
// together with Escape.

#include <string_view>

namespace engine {

enum class KeyCode {
  None,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  W,
  A,
  S,
  D,
  Space,
  Enter,
  Escape,
  Back,
  Shift,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Count
};

// "UpArrow", "W", "Alpha3", ... as the enumerators read.
std::string_view KeyCodeName(KeyCode key);
// The reverse of KeyCodeName; false for a name that is no key.
bool ParseKeyCode(std::string_view name, KeyCode* key);

}  // namespace engine
