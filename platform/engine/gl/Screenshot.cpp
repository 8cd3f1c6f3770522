/*
 * Reads the framebuffer's pixels into a CPU buffer, turns them top row first with full alpha, and
 * then serves single pixels or a PNG from that copy without touching GL again. A size of zero or
 * less gives an empty shot, for which Pixel gives transparent black and WritePng fails.
 */
#include "platform/engine/gl/Screenshot.h"

#include <GLES3/gl3.h>

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

Screenshot Screenshot::Capture(int width, int height) {
  Screenshot shot;
  if (width <= 0 || height <= 0) return shot;
  shot.width = width;
  shot.height = height;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> gl(row * static_cast<size_t>(height));
  // Packs rows with no padding, as the buffer holds exactly width * 4 bytes a row; an alignment of
  // 8 left set elsewhere would pad odd widths.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
  // GL hands rows bottom first.
  shot.rgba.resize(gl.size());
  // With height 3, row 0 of the picture is GL's row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(&shot.rgba[static_cast<size_t>(y) * row],
                &gl[static_cast<size_t>(height - 1 - y) * row], row);
  // The window's alpha means nothing once saved; an opaque image is what a screenshot shows.
  for (size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  return shot;
}

Color32 Screenshot::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Screenshot::WritePng(const std::string& path, std::string* error) const {
  if (empty()) {
    *error = "cannot write \"" + path + "\": nothing was captured";
    return false;
  }
  // Cleared first so that an old errno is not reported as the cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    *error =
        "cannot write \"" + path + "\"" + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

}  // namespace engine
