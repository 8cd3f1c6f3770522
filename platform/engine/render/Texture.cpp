/*
 * Reads, writes and generates texels stored row by row in one array. The pattern makers get a
 * sized texture from Make, then fill it in place. Bad sizes, cells and stripes are logged and
 * replaced, so a maker still returns a texture with texels.
 */
#include "platform/engine/render/Texture.h"

#include <algorithm>

#include "platform/engine/core/Log.h"

namespace engine {

Color32 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !hasPixels()) {
    Log::Error("Texture \"{}\": no texel ({}, {}) in {} x {}{}", name, x, y, width, height,
               hasPixels() ? "" : " (no texels held)");
    return {0, 0, 0, 0};
  }
  // Row offset plus column: in a texture 4 wide, texel (1, 2) is at index 9.
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void Texture::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    Log::Error("Texture \"{}\": no texel ({}, {}) in {} x {}", name, x, y, width, height);
    return;
  }
  // The first write to a texture known by size only allocates every texel; the others keep
  // Color32's default value. The range check above ensures the buffer is not empty.
  if (!hasPixels())
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
  pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
}

std::shared_ptr<Texture> Texture::Make(std::string name, int width, int height, const char* what) {
  if (width < 1 || height < 1) {
    Log::Error("Texture::{}(\"{}\"): size {} x {} is not at least 1 x 1; using 1 x 1", what, name,
               width, height);
    // One bad side resets both: 64 x 0 becomes 1 x 1.
    width = height = 1;
  }
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  t->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return t;
}

std::shared_ptr<Texture> Texture::Solid(std::string name, Color color, int width, int height) {
  auto t = Make(std::move(name), width, height, "Solid");
  std::fill(t->pixels.begin(), t->pixels.end(), Color32::From(color));
  return t;
}

std::shared_ptr<Texture> Texture::Checker(std::string name, int width, int height, int cell,
                                          Color a, Color b) {
  auto t = Make(std::move(name), width, height, "Checker");
  // Zero would divide by zero below. The log reads t->name because name has been moved from.
  if (cell < 1) {
    Log::Error("Texture::Checker(\"{}\"): cell {} is not at least 1; using 1", t->name, cell);
    cell = 1;
  }
  Color32 ca = Color32::From(a), cb = Color32::From(b);
  // Loops use the texture's size, since Make may have replaced the one asked for. With cell 2,
  // texel (3, 0) gives 1 + 0, odd, so b; (3, 2) gives 1 + 1, even, so a.
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x)
      t->pixels[static_cast<size_t>(y * t->width + x)] = ((x / cell + y / cell) % 2 == 0) ? ca : cb;
  return t;
}

std::shared_ptr<Texture> Texture::Stripes(std::string name, int width, int height, int stripe,
                                          Color a, Color b, bool vertical) {
  auto t = Make(std::move(name), width, height, "Stripes");
  if (stripe < 1) {
    Log::Error("Texture::Stripes(\"{}\"): stripe {} is not at least 1; using 1", t->name, stripe);
    stripe = 1;
  }
  Color32 ca = Color32::From(a), cb = Color32::From(b);
  // With stripe 2 and vertical set, x 0 and 1 take a, 2 and 3 take b, and 4 takes a again.
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x)
      t->pixels[static_cast<size_t>(y * t->width + x)] =
          (((vertical ? x : y) / stripe) % 2 == 0) ? ca : cb;
  return t;
}

}  // namespace engine
