#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>

namespace app {

std::optional<Options> ParseCommandLine(int argc, char** argv, int* exitCode) {
  Options o;
  CLI::App cli{"Kitchen Courier: cook, pack and deliver food before the timer runs out."};
  cli.set_version_flag("--version", std::string("kitchen-courier ") + KC_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window or sound, driven by --script");
  cli.add_option("--data-dir", o.dataDir,
                 "Folder for saved progress (default: $XDG_DATA_HOME/kitchen-courier, else "
                 "~/.local/share/kitchen-courier)");
  cli.add_option("--scene", o.scene, "Start at this scene instead of the boot scene");
  cli.add_option("--step", o.step, "Fixed frame step of headless runs, in seconds")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--script", o.script, "Driver script for headless runs (a file, or - for stdin)");
  cli.add_flag("--dev", o.dev, "Development build: test ad units, analytics echoed to the log");
  uint32_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random numbers");
  cli.add_flag("--verbose", o.verbose, "Write information lines to the log too");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *exitCode = cli.exit(e);
    if (*exitCode != 0) *exitCode = 2;
    return std::nullopt;
  }
  if (seedOpt->count() > 0) o.seed = seed;
  if (o.headless && o.script.empty()) {
    std::cerr << "kitchen-courier: --headless needs --script FILE (or --script - for standard input)\n";
    *exitCode = 2;
    return std::nullopt;
  }
  if (!o.headless && !o.script.empty()) {
    std::cerr << "kitchen-courier: --script drives headless runs only; add --headless\n";
    *exitCode = 2;
    return std::nullopt;
  }
  return o;
}

}  // namespace app
