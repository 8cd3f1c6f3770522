// libFuzzer target: the scripted driver's line reading and parsing. An input is a whole script:
// lines are read with their length limit, the byte-order mark and control characters handled,
// split into words and run against an engine with no scene. The commands that run frames are
// bounded here so that a script of "frames 10000000" is not mistaken for a hang.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    // Logged errors are expected for nearly every input; only crashes and sanitizer reports count.
    engine::Log::AddListener([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  (void)app::Tokenize(text.substr(0, text.find('\n')), &words);

  engine::Prefs::Install(nullptr);
  engine::Engine e;
  std::ostringstream out;
  app::ScriptDriver driver(e, 1.0 / 60.0, out);
  driver.AddCommand("frames", [&](const std::vector<std::string>& a) -> std::string {
    if (a.size() != 1) return "frames expects: frames N";
    driver.RunFrames(2);
    return {};
  });
  driver.AddCommand("wait", [&](const std::vector<std::string>&) -> std::string {
    driver.RunFrames(1);
    return {};
  });
  std::istringstream script(text);
  (void)driver.Run(script, "fuzz");
  return 0;
}
