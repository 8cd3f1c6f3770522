#pragma once
// The mini-map's pictures, drawn in code and registered with engine::TextureLibrary: the
// player's pointer (pointing up, as the heading-up map shows the way ahead), the destination
// pin, the restaurant's badge.

#include <array>
#include <memory>
#include <string_view>

namespace engine {
class Texture;
}

namespace game {

inline constexpr const char* kMapPointerSprite = "MapPointer";
inline constexpr const char* kMapPinSprite = "MapPin";
inline constexpr const char* kMapRestaurantSprite = "MapRestaurant";

inline constexpr std::array<std::string_view, 3> kMapSpriteNames = {
    kMapPointerSprite, kMapPinSprite, kMapRestaurantSprite};

// The sprite for a name; null for a name that is not one of the map's.
std::shared_ptr<engine::Texture> MakeMapSprite(std::string_view name);
// Registers every sprite above; calling it again replaces them.
void RegisterMapSprites();

}  // namespace game
