/*
 * Maps key codes to their names and back through one table indexed by the enumerator's value.
 */
#include "platform/engine/input/KeyCode.h"

#include <array>

namespace engine {

namespace {
// Must follow the order of KeyCode exactly: a name out of place compiles but mislabels keys both
// ways.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None",   "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "W",      "A",      "S",
    "D",      "Space",   "Enter",     "Escape",    "Back",       "Shift",  "Alpha0", "Alpha1",
    "Alpha2", "Alpha3",  "Alpha4",    "Alpha5",    "Alpha6",     "Alpha7", "Alpha8", "Alpha9"};
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

bool ParseKeyCode(std::string_view name, KeyCode* key) {
  // Starts at 1 so that "None" is refused as a key; *key is unchanged on failure.
  for (size_t i = 1; i < kNames.size(); ++i)
    if (kNames[i] == name) {
      *key = static_cast<KeyCode>(i);
      return true;
    }
  return false;
}

}  // namespace engine
