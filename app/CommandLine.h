#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool dev = false;
  std::string dataDir;  // empty: the default data folder
  std::string scene;    // empty: the boot scene
  double step = 1.0 / 60.0;
  std::string script;   // a file, or "-" for standard input
  std::optional<uint32_t> seed;
  bool verbose = false;
};

// Parses the command line. Returns nullopt when the run should end at once; *exitCode is then 0
// for --help/--version and 2 for a bad flag (the message is already written).
std::optional<Options> ParseCommandLine(int argc, char** argv, int* exitCode);

}  // namespace app
