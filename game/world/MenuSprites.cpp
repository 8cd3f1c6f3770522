/*
 * Draws the menu's pictures from signed distances: a shape function says how far a point lies from
 * its edge, negative inside, and PaintSprite turns that into fill, rim and alpha texel by texel.
 * MakeMenuSprite pairs a name with a shape and colours, and RegisterMenuSprites runs it over the
 * name list. PaintSprite and SpriteSegmentDistance serve the map's sprites too.
 */
#include "game/world/MenuSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/render/Texture.h"

namespace game {

namespace {

using engine::Color;
using engine::Texture;

using P = SpritePoint;

float SegmentDistance(P p, P a, P b) {
  return SpriteSegmentDistance(p, a, b);
}

std::shared_ptr<Texture> Paint(std::string_view name, const std::function<float(P)>& distance,
                               float outline, Color fill, Color rim) {
  return PaintSprite(name, distance, outline, fill, rim);
}

// A thick ">" with round ends, its point at the right.
float Chevron(P p) {
  constexpr P kTop{0.32f, 0.86f}, kTip{0.70f, 0.5f}, kBottom{0.32f, 0.14f};
  constexpr float kHalfWidth = 0.12f;
  // Taking the half width off the distance to the nearer stroke rounds the ends and the joint, so
  // the tip reaches x = 0.70 + 0.12 = 0.82.
  return std::min(SegmentDistance(p, kTop, kTip), SegmentDistance(p, kTip, kBottom)) - kHalfWidth;
}

// A "<", the mirror of the chevron.
float LeftChevron(P p) {
  return Chevron({1 - p.x, p.y});
}

// A five-pointed star, a point straight up.
float Star(P p) {
  constexpr float kOuter = 0.47f, kInner = 0.2f, kPi = 3.14159265f;
  std::array<P, 10> corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const float r = i % 2 ? kInner : kOuter;
    // Corners go round in steps of 36 degrees from straight up, even ones tips and odd ones
    // notches; the first lies at y = 0.48 + 0.47 = 0.95.
    const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    corners[i] = {0.5f + r * std::cos(a), 0.48f + r * std::sin(a)};
  }
  float d = 1e9f;
  bool inside = false;
  // j trails i and starts at the last corner, so the closing edge is counted as well.
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const P a = corners[i], b = corners[j];
    d = std::min(d, SegmentDistance(p, a, b));
    // Each edge crossed to the right of p flips inside. The first test also rules out level edges,
    // which would make the division one by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// The menu's warm palette: terracotta and mustard on cream.
constexpr Color kTerracotta = Color::Hex(0xe07a5f);
constexpr Color kTomato = Color::Hex(0xe8553d);
constexpr Color kMustard = Color::Hex(0xffc93c);
constexpr Color kOrange = Color::Hex(0xf29a38);
constexpr Color kSand = Color::Hex(0xe3c3a0);
constexpr Color kSandDark = Color::Hex(0xcfa27c);
constexpr Color kCream = Color::Hex(0xfff8ec);

}  // namespace

float SpriteSegmentDistance(SpritePoint p, SpritePoint a, SpritePoint b) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  const float wx = p.x - a.x, wy = p.y - a.y;
  // Clamping makes points beyond an end measure to that end. a and b must differ, or the divisor
  // is zero.
  const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(wx - vx * t, wy - vy * t);
}

std::shared_ptr<engine::Texture> PaintSprite(std::string_view name,
                                             const std::function<float(SpritePoint)>& distance,
                                             float outline, Color fill, Color rim, int size) {
  auto t = Texture::Solid(std::string(name), Color(rim.r, rim.g, rim.b, 0), size, size);
  t->pointFilter = false;
  const float texel = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = distance(
          {(static_cast<float>(x) + 0.5f) * texel, (static_cast<float>(y) + 0.5f) * texel});
      // A texel centred on the edge gets alpha 0.5, reaching 0 or 1 half a texel to either side.
      const float coverage = std::clamp(0.5f - d / texel, 0.0f, 1.0f);
      if (coverage <= 0) continue;
      // The same ramp moved inwards by the outline: at 64 texels, 0.045 leaves a rim about 2.9
      // texels wide.
      const float inner = std::clamp(0.5f - (d + outline) / texel, 0.0f, 1.0f);
      Color c = Color::Lerp(rim, fill, inner);
      c.a = coverage;
      t->SetPixel(x, y, engine::Color32::From(c));
    }
  return t;
}

std::shared_ptr<engine::Texture> MakeMenuSprite(std::string_view name) {
  if (name == kArrowDullSprite) return Paint(name, Chevron, 0.04f, kSand, kSandDark);
  if (name == kArrowBrightSprite) return Paint(name, Chevron, 0.04f, kTerracotta, kTomato);
  if (name == kArrowLeftDullSprite) return Paint(name, LeftChevron, 0.04f, kSand, kSandDark);
  if (name == kArrowLeftBrightSprite) return Paint(name, LeftChevron, 0.04f, kTerracotta, kTomato);
  if (name == kStarInactiveSprite) return Paint(name, Star, 0.045f, kCream, kSandDark);
  if (name == kStarActiveSprite) return Paint(name, Star, 0.045f, kMustard, kOrange);
  return nullptr;
}

// A name added to the list needs its own branch in MakeMenuSprite, or a null texture is passed to
// Register.
void RegisterMenuSprites() {
  for (std::string_view name : kMenuSpriteNames)
    engine::TextureLibrary::Register(MakeMenuSprite(name));
}

}  // namespace game
