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

// The run's lines with the events sorted: the analytics service gets ready on its own thread, so
// events queued before it and events sent after it may arrive in either order.
std::vector<std::string> Comparable(const std::string& out) {
  std::vector<std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("{\"events\":", 0) == 0) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j["events"].is_array()) {
        std::vector<std::string> events = j["events"].get<std::vector<std::string>>();
        std::sort(events.begin(), events.end());
        line = "events (sorted): " + nlohmann::json(events).dump();
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The game as a player first meets it: from the boot scene of a fresh data folder to a won
// level and back to the menu, through the real scenes and the driver.
TEST(WholeGameTest, FreshInstallThroughTheMenusToAWonLevel) {
  const std::filesystem::path scripts =
      std::filesystem::path(KC_SOURCE_DIR) / "tests/screens/scripts";
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kc-whole-game-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const std::string cmd = std::string(KC_GAME_EXE) + " --headless --data-dir " + data.string() +
                          " --script " + (scripts / "wholegame.script").string() + " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  std::filesystem::remove_all(data);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Comparable(out), Comparable(ReadFile(scripts / "wholegame.expected")));
}

}  // namespace
}  // namespace game
