#pragma once
// A picture of what was drawn: the current framebuffer read back, top row first as image files
// have it, and written as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Color32.h"

namespace engine {

class Screenshot {
 public:
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first

  // Reads the bound framebuffer (call it before the swap to get the frame just drawn).
  // Needs a current GL context.
  static Screenshot Capture(int width, int height);

  bool empty() const { return rgba.empty(); }
  // x from the left, y from the top; out of range gives transparent black.
  Color32 Pixel(int x, int y) const;
  // False, with *error naming the file and the cause, when it cannot be written.
  bool WritePng(const std::string& path, std::string* error) const;
};

}  // namespace engine
