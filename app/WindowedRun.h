#pragma once
// The windowed run: the SDL2 + GLES 3 backend drives the engine until the player quits, or for
// --frames frames, writing --screenshot at the end. A scripted windowed run lets the driver
// script run the frames instead, each one drawn in the window.

#include <iosfwd>
#include <memory>
#include <string_view>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class SdlBackend;
}  // namespace engine

namespace app {

// firstScene is loaded once the window is open: built before it, the scene's first frame would
// also pay for what opening the window and the context costs, and the menu would show later.
// The exit code: 0, or 1 when the window cannot be opened or the screenshot not written.
int RunWindowed(const Options& options, engine::Engine& engine, std::string_view firstScene);

// The windowed run one pass at a time, for a host that calls the game rather than being called
// (a browser's main loop): Tick handles the events and draws a frame unless the game is away.
class WindowedLoop {
 public:
  WindowedLoop(const Options& options, engine::SdlBackend& backend);
  // False once the run is over; exitCode() then says how it went.
  bool Tick();
  int exitCode() const { return exitCode_; }
  // Whether the last Tick found the game away (suspended); a desktop loop then sleeps.
  bool away() const { return away_; }

 private:
  const Options& options_;
  engine::SdlBackend& backend_;
  int frames_ = 0;
  int drawn_ = 0;
  int exitCode_ = 0;
  bool away_ = false;
};

// The script's commands against the engine, every frame at the fixed --step and drawn; the run
// ends with the script, at quit, or when the window is closed. The exit code: 0, or 1 when the
// window cannot be opened or a line fails ("SOURCE:LINE: message" in the log).
int RunScriptedWindow(const Options& options, engine::Engine& engine, std::string_view firstScene,
                      std::istream& script, std::string_view sourceName);

}  // namespace app
