#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool dev = false;
  bool adDebugger = false;
  std::string dataDir;  // empty: the default data folder
  std::string scene;    // empty: the boot scene
  double step = 1.0 / 60.0;
  std::string script;   // a file, or "-" for standard input
  std::optional<uint32_t> seed;
  bool verbose = false;
  // Windowed runs.
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  std::string screenshot;  // a PNG written after `frames` frames, then the run ends
  int frames = 0;          // 0: run until the player quits
};

// "1280x720" into its two numbers, each 1..16384. False for anything else.
bool ParseWindowSize(const std::string& text, int* width, int* height);

// Parses the command line. Returns nullopt when the run should end at once; *exitCode is then 0
// for --help/--version and 2 for a bad flag (the message is already written).
std::optional<Options> ParseCommandLine(int argc, char** argv, int* exitCode);

}  // namespace app
