#pragma once
// A texture record: a name (the game tells textures apart by it), a size and, when made in code,
// RGBA8 texels. Rows run bottom to top, so texel (0, 0) is at uv (0, 0), as GL uploads them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"

namespace engine {

class Texture {
 public:
  std::string name;
  int width = 0;
  int height = 0;
  // width * height texels, or empty for a texture known by name and size only.
  std::vector<Color32> pixels;
  // Nearest texel sampling keeps the low-poly look crisp; off for smooth gradients.
  bool pointFilter = true;

  bool hasPixels() const { return !pixels.empty(); }
  // Out of range gives transparent black (and an error in the log).
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);

  // A size that is not at least 1 x 1 is logged and replaced by 1 x 1.
  static std::shared_ptr<Texture> Solid(std::string name, Color color, int width = 4,
                                        int height = 4);
  // Squares of cell texels, starting with a at (0, 0).
  static std::shared_ptr<Texture> Checker(std::string name, int width, int height, int cell,
                                          Color a, Color b);
  // Bands of stripe texels across x (vertical bands) or across y.
  static std::shared_ptr<Texture> Stripes(std::string name, int width, int height, int stripe,
                                          Color a, Color b, bool vertical = true);

 private:
  static std::shared_ptr<Texture> Make(std::string name, int width, int height, const char* what);
};

}  // namespace engine
