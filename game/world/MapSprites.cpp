#include "game/world/MapSprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/world/MenuSprites.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"

namespace game {

namespace {

using engine::Color;

// Signed distance to a closed polygon (negative inside).
float Polygon(SpritePoint p, const std::vector<SpritePoint>& corners) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const SpritePoint a = corners[i], b = corners[j];
    d = std::min(d, SpriteSegmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside ? -d : d;
}

float Circle(SpritePoint p, SpritePoint c, float r) {
  return std::hypot(p.x - c.x, p.y - c.y) - r;
}

// An arrowhead with a notch at its back, its point straight up.
float Pointer(SpritePoint p) {
  return Polygon(p, {{0.5f, 0.94f}, {0.86f, 0.1f}, {0.5f, 0.3f}, {0.14f, 0.1f}});
}

// A map pin: a round head over a point at the bottom, with a hole.
float Pin(SpritePoint p) {
  const float head = Circle(p, {0.5f, 0.64f}, 0.3f);
  const float point = Polygon(p, {{0.25f, 0.52f}, {0.75f, 0.52f}, {0.5f, 0.03f}});
  const float hole = -Circle(p, {0.5f, 0.64f}, 0.11f);
  return std::max(std::min(head, point), hole);
}

// A round badge with a little house on it.
float Restaurant(SpritePoint p) {
  const float badge = Circle(p, {0.5f, 0.5f}, 0.46f);
  const float house = Polygon(p, {{0.5f, 0.78f},
                                  {0.76f, 0.52f},
                                  {0.7f, 0.52f},
                                  {0.7f, 0.24f},
                                  {0.3f, 0.24f},
                                  {0.3f, 0.52f},
                                  {0.24f, 0.52f}});
  // The house is cut out of the badge, so the map's green shows through as its shape.
  return std::max(badge, -house);
}

}  // namespace

std::shared_ptr<engine::Texture> MakeMapSprite(std::string_view name) {
  constexpr int kSize = 96;
  const Color white = Color::Hex(0xffffff);
  if (name == kMapPointerSprite)
    return PaintSprite(name, Pointer, 0.07f, Color::Hex(0x1f6fe0), white, kSize);
  if (name == kMapPinSprite)
    return PaintSprite(name, Pin, 0.06f, Color::Hex(0xe8363a), white, kSize);
  if (name == kMapRestaurantSprite)
    return PaintSprite(name, Restaurant, 0.06f, Color::Hex(0xf29a38), Color::Hex(0x7a3d12), kSize);
  return nullptr;
}

void RegisterMapSprites() {
  for (std::string_view name : kMapSpriteNames)
    engine::TextureLibrary::Register(MakeMapSprite(name));
}

}  // namespace game
