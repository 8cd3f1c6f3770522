#pragma once
// The level cards' dish pictures: one per dish tag, drawn crisp the way the menus' icons are (the
// food boxes' 32-texel pictures would blur at a card's size), and a covered plate for a dish
// that has no picture. Registered by name in engine::TextureLibrary.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Texture;
}

namespace game {

// What a dish without a picture of its own shows: a plate under a cover.
inline constexpr const char* kCoveredDishIcon = "icon.dish.covered";

// "icon.dish.Pizza" for the tag "Pizza".
std::string DishIconName(std::string_view tag);
// The picture for a dish tag (kDishTextureNames) or kCoveredDishIcon; null for any other name.
std::shared_ptr<engine::Texture> MakeDishIcon(std::string_view tag);
// Registers every dish picture once; later calls find them there and do nothing.
void RegisterDishIcons();

// The registered picture for a dish tag. A tag without one gets kCoveredDishIcon, and the log
// a warning naming `owner` (what the dish belongs to) and the tag.
std::string DishIconFor(std::string_view tag, std::string_view owner);

}  // namespace game
