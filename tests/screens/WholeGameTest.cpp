#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace game {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game as a player first meets it: from the boot scene of a fresh data folder to a won
// level and back to the menu, through the real scenes and the driver.
// The events are compared in the order received: the analytics check answers on the engine's
// clock, so identical runs print identical lines (they used to differ in the events' order).
TEST(WholeGameTest, FreshInstallThroughTheMenusToAWonLevel) {
  const std::filesystem::path scripts =
      std::filesystem::path(KC_SOURCE_DIR) / "tests/screens/scripts";
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kc-whole-game-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::ostringstream command;
  command << KC_GAME_EXE << " --headless --data-dir " << data.string() << " --script "
          << (scripts / "wholegame.script").string() << " 2>/dev/null";
  const std::string cmd = command.str();
  const std::string expected = ReadFile(scripts / "wholegame.expected");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::filesystem::remove_all(data);
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, expected);
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace game
