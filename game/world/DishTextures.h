#pragma once
// The game's textures, drawn in code and registered by name so that prefabs can refer to them
// ("texture": "Pizza"). A dish picture is named like the tag of the dish it shows, so the level's
// dish tag finds its picture; smoke textures have "smoke" in their names, which tells the painter
// of dish pictures to leave them alone.

#include <array>
#include <memory>
#include <string_view>

namespace engine {
class Texture;
}

namespace game {

// The dish tags, each also the name of its picture; the first is the fallback for other tags.
inline constexpr std::array<std::string_view, 7> kDishTextureNames = {
    "Burger", "King Deal", "Pizza", "Lasagna", "Fish", "Steak", "Trifle"};
inline constexpr std::array<std::string_view, 2> kSmokeTextureNames = {"exhaust_smoke",
                                                                       "smoke_dark"};
// Surfaces of the kitchen and the town.
inline constexpr std::array<std::string_view, 14> kSurfaceTextureNames = {
    "road", "crossing", "pavement", "grass",  "brick",       "plaster",    "roof_tiles",
    "wood", "bark",     "leaves",   "awning", "floor_tiles", "clock_face", "window"};

// The dish picture for a tag, 32 x 32; null for a tag that is not a dish.
std::shared_ptr<engine::Texture> MakeDishTexture(std::string_view tag);
// Any of the game's textures by name (dish, smoke or surface); null for an unknown name.
std::shared_ptr<engine::Texture> MakeGameTexture(std::string_view name);

// Registers every texture above with engine::TextureLibrary; calling it again replaces them.
void RegisterGameTextures();

}  // namespace game
