// Every input that ever crashed a fuzz target (tools/fuzz/regressions/), replayed as the target
// plays it: each must be refused with a message, with no crash and no sanitizer report.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "game/scenes/GamePlayLevels.h"
#include "game/world/DishTextures.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/storage/Prefs.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"

namespace {

namespace fs = std::filesystem;

// A directory iterator gives entries in no fixed order, so sorting keeps the replay order the same
// on every machine. An empty folder gives an empty list, which both tests refuse so that they
// cannot pass without replaying anything.
std::vector<fs::path> Inputs(const char* target) {
  std::vector<fs::path> out;
  for (const auto& e :
       fs::directory_iterator(fs::path(KC_SOURCE_DIR) / "tools/fuzz/regressions" / target))
    out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FuzzRegressionTest, ContentInputsAreRefusedNamingTheirFile) {
  // The process id keeps test processes that run at the same time out of each other's copy.
  const fs::path dir =
      fs::temp_directory_path() / ("kc-fuzz-regressions-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(KC_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
  const char* before = std::getenv("KC_CONTENT_DIR");
  // The value is copied because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  const std::string saved = before ? before : "";
  ::setenv("KC_CONTENT_DIR", dir.c_str(), 1);
  game::RegisterGameTextures();
  const std::vector<fs::path> inputs = Inputs("content");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::string bytes = kctest::ReadBytes(input);
    // An input is a content file's relative name, a newline, and the bytes that replace that file.
    // For "a.txt\nxyz" the newline is at 5, the name is "a.txt" and "xyz" is written.
    const size_t newline = bytes.find('\n');
    ASSERT_NE(newline, std::string::npos) << "an input names its file on its first line";
    const std::string name = bytes.substr(0, newline);
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    const std::string shipped = kctest::ReadBytes(dir / name);
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // loaders open the file.
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes.substr(newline + 1);
    kctest::LogLines log;
    std::string levelsError, worldError;
    const bool levels = game::LoadGamePlayLevels(&levelsError).has_value();
    const bool world = game::LoadGamePlayWorld(&worldError).has_value();
    // A broken file may matter to just one of the two loaders, so one refusal is enough. The
    // message is then taken from the levels loader if it failed, otherwise from the world loader.
    EXPECT_FALSE(levels && world);
    const std::string error = levels ? worldError : levelsError;
    EXPECT_NE(error.find(name), std::string::npos) << error.substr(0, 500);
    EXPECT_LT(error.size(), 20000u);
    // Putting the shipped bytes back means the next input is tried against content with a single
    // broken file.
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << shipped;
  }
  if (before)
    ::setenv("KC_CONTENT_DIR", saved.c_str(), 1);
  else
    ::unsetenv("KC_CONTENT_DIR");
  fs::remove_all(dir);
}

TEST(FuzzRegressionTest, ScriptInputsEndWithTheirLineNamed) {
  const std::vector<fs::path> inputs = Inputs("script");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    engine::Prefs::Install(nullptr);
    // Each input gets its own engine and driver, so state left by one script does not reach the
    // next.
    engine::Engine e;
    std::ostringstream out;
    app::ScriptDriver driver(e, 1.0 / 60.0, out);
    std::istringstream script(kctest::ReadBytes(input));
    kctest::LogLines log;
    EXPECT_EQ(driver.Run(script, "regression"), 1);
    ASSERT_FALSE(log.Errors().empty());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(log.Errors().back().rfind("regression:", 0), 0u) << log.Errors().back();
    EXPECT_LT(log.Errors().back().size(), 1000u);
  }
}

}  // namespace
