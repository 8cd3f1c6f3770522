#pragma once
// A small set of vector icons drawn in code: each is a signed-distance shape painted into a
// texture large enough for the biggest button, smoothed over one texel and mipmapped by the
// renderer, so it stays crisp from a HUD badge to a full-screen card. Registered by name in
// engine::TextureLibrary, where images find them (engine::Image::SetSprite).
//
// Most are white on transparent so an image's colour tints them; the coin carries its own
// colours and is drawn with a white image.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Color.h"

namespace engine {
class Texture;
class Transform;
class Image;
}  // namespace engine

namespace icons {

inline constexpr const char* kPause = "icon.pause";
inline constexpr const char* kPlay = "icon.play";
inline constexpr const char* kClose = "icon.close";
inline constexpr const char* kBack = "icon.back";
inline constexpr const char* kNext = "icon.next";
inline constexpr const char* kPrevious = "icon.previous";
inline constexpr const char* kLock = "icon.lock";
inline constexpr const char* kCoin = "icon.coin";
inline constexpr const char* kVideo = "icon.video";
inline constexpr const char* kTick = "icon.tick";
inline constexpr const char* kSound = "icon.sound";
inline constexpr const char* kMusic = "icon.music";
inline constexpr const char* kSettings = "icon.settings";
inline constexpr const char* kStar = "icon.star";
inline constexpr const char* kHome = "icon.home";
inline constexpr const char* kRestart = "icon.restart";
inline constexpr const char* kSwap = "icon.swap";
inline constexpr const char* kHint = "icon.hint";
inline constexpr const char* kCart = "icon.cart";

inline constexpr std::array<std::string_view, 19> kAll = {
    kPause, kPlay,  kClose,    kBack, kNext, kPrevious, kLock, kCoin, kVideo, kTick,
    kSound, kMusic, kSettings, kStar, kHome, kRestart,  kSwap, kHint, kCart};

// Texels per side.
inline constexpr int kSize = 128;

// The painter, for other pictures drawn the way the icons are: shapes given as signed distances
// over the unit square (y up, negative inside), each layer laid over the ones before it.
struct Point {
  float x, y;
};
using Distance = std::function<float(Point)>;
struct Layer {
  Distance shape;
  engine::Color colour;
};
// A kSize texture named name, transparent outside the layers, each edge smoothed over a texel.
std::shared_ptr<engine::Texture> Paint(std::string_view name, const std::vector<Layer>& layers);

float Circle(Point p, Point centre, float radius);
float Ellipse(Point p, Point centre, Point radii);
// A box of half-size `half` with corners rounded by radius.
float Box(Point p, Point centre, Point half, float radius);
// The distance to the segment a-b (subtract a half-width for a stroke).
float Segment(Point p, Point a, Point b);
float Polygon(Point p, const std::vector<Point>& corners);
// The distance to an arc of radius r about c, from angle a0 anticlockwise to a1 (radians).
float Arc(Point p, Point c, float r, float a0, float a1);
float Without(float shape, float hole);

// The icon for a name; null for a name that is not one.
std::shared_ptr<engine::Texture> Make(std::string_view name);
// Registers every icon once; later calls find them there and do nothing.
void RegisterAll();
// Paints those of `names` that are not registered yet with make, on a few threads side by side,
// and registers them in the order given. make must be safe to call from several threads at once.
void RegisterPainted(const std::vector<std::string>& names,
                     const std::function<std::shared_ptr<engine::Texture>(std::string_view)>& make);
// An image of the icon, size canvas units square, centred at position in parent. Tinted by
// colour (white keeps the coin's own colours); it takes no touches.
engine::Image* Add(engine::Transform& parent, std::string_view name, float size,
                   const engine::Color& colour, float x = 0, float y = 0);

}  // namespace icons
