/*
 * Turns argv into a checked Options value. CLI11 fills the fields and checks single flags first;
 * the code after the parse then refuses values and combinations that CLI11 was not told about. A
 * refusal there writes a message to stderr, sets *exitCode to 2 and returns nullopt, while a
 * successful parse leaves *exitCode as the caller set it. The window size arrives as text and goes
 * through ParseWindowSize, which can also be called by itself.
 */
#include "app/CommandLine.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <string_view>

namespace app {

std::optional<Options> ParseCommandLine(int argc, char** argv, int* exitCode) {
  Options o;
  CLI::App cli{"Kitchen Courier: cook, pack and deliver food before the timer runs out."};
  cli.set_version_flag("--version", std::string("kitchen-courier ") + KC_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window or sound; needs --script");
  cli.add_option("--data-dir", o.dataDir,
                 "Folder for saved progress (default: $XDG_DATA_HOME/kitchen-courier, else "
                 "~/.local/share/kitchen-courier)");
  cli.add_option("--scene", o.scene, "Start at this scene instead of the boot scene");
  cli.add_option("--step", o.step, "Fixed frame step of scripted runs (--script), in seconds")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--script", o.script,
                 "Driver script (a file, or - for stdin); played in the window unless --headless");
  auto* devFlag =
      cli.add_flag("--dev", o.dev, "Development build: test ad units, analytics echoed to the log");
  cli.add_flag("--ad-debugger", o.adDebugger,
               "Show the ads' debug panel with their status lines (development builds)")
      ->needs(devFlag);
  // Options holds the seed as an optional, so it is read into a local first and copied only if the
  // flag was given. That keeps --seed 0 apart from no seed at all.
  uint32_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random numbers");
  cli.add_flag("--verbose", o.verbose, "Write information lines to the log too");
  std::string windowSize;
  auto* windowedOpt =
      cli.add_option("--windowed", windowSize, "Window size, WIDTHxHEIGHT (default 1280x720)");
  cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen instead of opening a window");
  cli.add_option("--screenshot", o.screenshot,
                 "Write the last frame as a PNG file and end the run");
  auto* framesOpt =
      cli.add_option("--frames", o.frames,
                     "Frames to run before ending (with --screenshot: before the picture)")
          ->check(CLI::Range(1, 100000000));
  // CLI11 throws for --help and --version as well as for mistakes. cli.exit writes the matching
  // text and returns 0 for those two; its various error codes are folded into 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *exitCode = cli.exit(e);
    if (*exitCode != 0) *exitCode = 2;
    return std::nullopt;
  }
  if (seedOpt->count() > 0) o.seed = seed;
  // "nan" passes a range check (every comparison with it is false), and time would never move.
  if (!std::isfinite(o.step) || o.step <= 0) {
    std::cerr
        << "kitchen-courier: --step: the frame step must be a number of seconds from 0.0001 to 1\n";
    *exitCode = 2;
    return std::nullopt;
  }
  if (o.headless && o.script.empty()) {
    std::cerr
        << "kitchen-courier: --headless needs --script FILE (or --script - for standard input)\n";
    *exitCode = 2;
    return std::nullopt;
  }
  if (windowedOpt->count() > 0 && !ParseWindowSize(windowSize, &o.windowWidth, &o.windowHeight)) {
    std::cerr << "kitchen-courier: --windowed wants WIDTHxHEIGHT such as 1280x720 (each 1 to "
                 "16384), not \""
              << windowSize << "\"\n";
    *exitCode = 2;
    return std::nullopt;
  }
  if (windowedOpt->count() > 0 && o.fullscreen) {
    std::cerr << "kitchen-courier: choose --windowed WxH or --fullscreen, not both\n";
    *exitCode = 2;
    return std::nullopt;
  }
  if (o.headless && (windowedOpt->count() > 0 || o.fullscreen || !o.screenshot.empty())) {
    std::cerr << "kitchen-courier: --windowed, --fullscreen and --screenshot need a window; drop "
                 "--headless\n";
    *exitCode = 2;
    return std::nullopt;
  }
  // Whether --frames was given is asked of the option, not of the field. The range check keeps a
  // given value at 1 or more, so 0 in o.frames means the flag was absent.
  if (!o.script.empty() && (!o.screenshot.empty() || framesOpt->count() > 0)) {
    std::cerr << "kitchen-courier: --script does not go with --screenshot or --frames: the script "
                 "decides when the run ends (quit, or its last line) and takes its own pictures "
                 "(screenshot FILE)\n";
    *exitCode = 2;
    return std::nullopt;
  }
  return o;
}

bool ParseWindowSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find_first_of("xX");
  // Both sides need at least one character. In "1280x" the x is at 4 and the size is 5, so 4 + 1
  // >= 5 refuses it.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const auto number = [](std::string_view digits, int* out) {
    // Five digits are enough for 16384 and keep v at 99999 or less, so the sum cannot overflow
    // before the range test.
    if (digits.empty() || digits.size() > 5) return false;
    int v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 16384) return false;
    *out = v;
    return true;
  };
  const std::string_view all(text);
  int w = 0, h = 0;
  // Both halves are read into locals, so the caller's numbers stay as they were when either half
  // is bad. "1280x720x2" fails here: the second half is "720x2", and its x is not a digit.
  if (!number(all.substr(0, x), &w) || !number(all.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace app
