#pragma once
// The windowed run: the SDL2 + GLES 3 backend drives the engine until the player quits, or for
// --frames frames, writing --screenshot at the end. A scripted windowed run lets the driver
// script run the frames instead, each one drawn in the window.

#include <iosfwd>
#include <string_view>

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

namespace app {

// The exit code: 0, or 1 when the window cannot be opened or the screenshot not written.
int RunWindowed(const Options& options, engine::Engine& engine);

// The script's commands against the engine, every frame at the fixed --step and drawn; the run
// ends with the script, at quit, or when the window is closed. The exit code: 0, or 1 when the
// window cannot be opened or a line fails ("SOURCE:LINE: message" in the log).
int RunScriptedWindow(const Options& options, engine::Engine& engine, std::istream& script,
                      std::string_view sourceName);

}  // namespace app
