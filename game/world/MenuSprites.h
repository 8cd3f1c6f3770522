#pragma once
// The pictures the menu screens name on their images (engine::Image::SetSprite), drawn in code
// and registered with engine::TextureLibrary, where the renderer looks sprites up by name.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/core/Color.h"

namespace engine {
class Texture;
}

namespace game {

// The main menu's blinking chevrons, at rest and lit: pointing right, and the left row's pointing
// left.
inline constexpr const char* kArrowDullSprite = "ArrowDull";
inline constexpr const char* kArrowBrightSprite = "ArrowBright";
inline constexpr const char* kArrowLeftDullSprite = "ArrowLeftDull";
inline constexpr const char* kArrowLeftBrightSprite = "ArrowLeftBright";
// The rating dialog's stars, empty and filled.
inline constexpr const char* kStarInactiveSprite = "StarInactive";
inline constexpr const char* kStarActiveSprite = "StarActive";

inline constexpr std::array<std::string_view, 6> kMenuSpriteNames = {
    kArrowDullSprite,       kArrowBrightSprite,  kArrowLeftDullSprite,
    kArrowLeftBrightSprite, kStarInactiveSprite, kStarActiveSprite};

// Texels per side of every menu sprite.
inline constexpr int kMenuSpriteSize = 64;

// A point of a sprite's unit square, y up.
struct SpritePoint {
  float x, y;
};
// A sprite painted from a signed distance over its unit square (negative inside): the edge is
// smoothed over one texel and an outline band of `outline` runs inside it. The transparent
// texels keep the outline's colour so that filtering leaves no dark fringe. The HUD's sprites
// are painted so too.
std::shared_ptr<engine::Texture> PaintSprite(std::string_view name,
                                             const std::function<float(SpritePoint)>& distance,
                                             float outline, engine::Color fill, engine::Color rim,
                                             int size = kMenuSpriteSize);
// Distance from p to the segment a-b.
float SpriteSegmentDistance(SpritePoint p, SpritePoint a, SpritePoint b);

// The sprite for a name, transparent around its shape; null for a name that is not a sprite.
std::shared_ptr<engine::Texture> MakeMenuSprite(std::string_view name);

// Registers every sprite above; calling it again replaces them.
void RegisterMenuSprites();

}  // namespace game
