#pragma once
// Every scene of the game, registered with the engine under its name and build index.

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

// The scene a player's run starts at (build index 0).
inline constexpr const char* kBootScene = "Boot";

void RegisterGameScenes(engine::Engine& engine);

// One of the scenes above (not a developer's scene such as the window demo).
bool IsGameScene(std::string_view name);

}  // namespace game
