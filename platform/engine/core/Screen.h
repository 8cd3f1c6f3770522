#pragma once
// The screen the game draws to, in pixels with the origin at the bottom-left. The backends set it
// when the window or the surface changes; headless runs keep a 1920x1080 screen unless told.

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // A size below 1 pixel or a dpi that is not above 0 is refused with an error; the old value
  // stays.
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
  // Bumped on every change, so that canvases can tell when to lay out again.
  static unsigned version();

  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;
  static constexpr float kDefaultDpi = 160;
};

}  // namespace engine
