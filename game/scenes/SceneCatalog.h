#pragma once
// Every scene of the game, registered with the engine under its name and build index.

#include <string>

namespace engine {
class Engine;
}

namespace game {

// The scene a player's run starts at (build index 0).
inline constexpr const char* kBootScene = "Boot";

void RegisterGameScenes(engine::Engine& engine);

}  // namespace game
