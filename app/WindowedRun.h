#pragma once
// The windowed run: the SDL2 + GLES 3 backend drives the engine until the player quits, or for
// --frames frames, writing --screenshot at the end.

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

namespace app {

// The exit code: 0, or 1 when the window cannot be opened or the screenshot not written.
int RunWindowed(const Options& options, engine::Engine& engine);

}  // namespace app
