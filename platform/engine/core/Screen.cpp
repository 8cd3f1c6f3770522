/*
 * Holds one screen state for the whole program, built on first use, which the getters read and the
 * setters write only after checking their input.
 */
#include "platform/engine/core/Screen.h"

#include <cmath>

#include "platform/engine/core/Log.h"

namespace engine {

namespace {
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = Screen::kDefaultDpi;
  unsigned version = 0;
};
ScreenState& State() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() {
  return State().width;
}
int Screen::height() {
  return State().height;
}
float Screen::dpi() {
  return State().dpi;
}
unsigned Screen::version() {
  return State().version;
}

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen::SetResolution({}, {}): both sides must be at least 1 pixel", width, height);
    return;
  }
  ScreenState& s = State();
  // Setting the same size again leaves the version alone, so canvases need not lay out again.
  if (s.width == width && s.height == height) return;
  s.width = width;
  s.height = height;
  ++s.version;
}

void Screen::SetDpi(float dpi) {
  // NaN fails every ordered comparison, so !(dpi > 0) refuses it where dpi <= 0 would not.
  if (!(dpi > 0) || !std::isfinite(dpi)) {
    Log::Error("Screen::SetDpi({}): the dpi must be a number above 0", dpi);
    return;
  }
  State().dpi = dpi;
  ++State().version;
}

}  // namespace engine
