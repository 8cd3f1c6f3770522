// The game run on damaged copies of content/: every damage is refused naming the file and the
// place, the player gets the error screen instead of an empty scene, and a scripted run ends
// non-zero, in seconds, without a crash.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct GameRun {
  int exitCode = -1;
  // Standard output and standard error together, in the order they were written.
  std::string out;
  double seconds = 0;
};

// Writes the script into the data directory, which must already exist, and runs the game headless
// through the shell. The content variable is set for that one command. Paths and arguments go into
// the command as they stand, so they must not contain spaces that are not meant to separate.
GameRun RunGame(const fs::path& content, const fs::path& data, const std::string& args,
                const std::string& script) {
  const fs::path scriptFile = data / "run.script";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(scriptFile) << script;
  const std::string cmd = "KC_CONTENT_DIR=" + content.string() + " " + KC_GAME_EXE +
                          " --headless --data-dir " + data.string() + " " + args + " --script " +
                          scriptFile.string() + " 2>&1";
  GameRun r;
  // A steady clock, so a change of the system time during the run cannot distort the duration.
  const auto start = std::chrono::steady_clock::now();
  const kctest::CommandRun run = kctest::RunCommand(cmd);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.exitCode = run.exitCode;
  r.out = run.out;
  return r;
}

// Puts depth openings before the inner text and as many closings after it: "[" and "]" with an
// empty inner text and depth 3 give [[[]]]. Depth 0 returns the inner text alone.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

class BadContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in different
    // processes out of each other's directories.
    root_ = fs::temp_directory_path() /
            ("kc-bad-content-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run with the same process id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh copy of content/ with `file` changed: the value at `pointer` becomes `raw`, JSON text
  // written as it stands (so that it may be what no JSON library would write, like 1e400).
  fs::path Damaged(const std::string& file, const std::string& pointer, const std::string& raw) {
    const fs::path dir = root_ / "content";
    // Every call reuses the same directory. Without this the damages of successive cases would add
    // up, and the copy would fail on files that already exist. A path returned earlier therefore
    // shows the newest damage.
    fs::remove_all(dir);
    fs::copy(fs::path(KC_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
    json j = json::parse(std::ifstream(dir / file));
    // A marker string takes the value's place while the document is still valid JSON. Assigning
    // through a pointer also creates a missing last member, so the damage can add a field as well
    // as change one.
    j[json::json_pointer(pointer)] = "@@RAW@@";
    std::string text = j.dump(1);
    // Replaces the marker with its quotes, 7 + 2 = 9 characters, so that the raw text stands as a
    // bare value and not inside a string.
    text.replace(text.find("\"@@RAW@@\""), 9, raw);
    std::ofstream(dir / file, std::ios::trunc) << text;
    return dir;
  }

  fs::path root_;
};

TEST_F(BadContentTest, EachDamageIsRefusedWithFileAndPlaceOnTheErrorScreenAndTheRunEndsNonZero) {
  std::string levels21;
  {
    json j = json::parse(std::ifstream(fs::path(KC_SOURCE_DIR) / "content/levels.json"));
    // Repeats the twentieth level, so the list has one entry too many while each entry by itself
    // is as good as the shipped ones.
    j["levels"].push_back(j["levels"][19]);
    levels21 = j["levels"].dump();
  }
  struct Case {
    const char* what;
    // The pointer names the place that is overwritten, and raw is the JSON text put there. The
    // reported place can lie deeper, at the first element inside raw that is refused.
    std::string file, pointer, raw;
    std::string says;  // follows the file's name in the message
  };
  // Several cases sit on either side of a limit. Each nested part adds two JSON levels, an object
  // and an array, so 40 parts stay under the 100 levels and must be caught by the limit of 32
  // parts, while 30000 parts meet the JSON limit first. That damage appears twice, once for the
  // reason and once for the place in the message. Likewise 50 nested arrays pass the depth check
  // and are refused as the wrong kind of value.
  const Case cases[] = {
      {"parts nested 30000 deep", "prefabs/cook.json", "/children/0/children",
       "[" + Nested(R"({"name":"p","children":[)", "", "]}", 30000) + "]",
       "nested more than 100 levels deep"},
      {"a number beyond a double", "levels.json", "/levels/3/levelTime", "1e400",
       "levels.json: /levels/3/levelTime: the number is out of range"},
      {"parts nested deeper than any model", "prefabs/cook.json", "/children/0/children",
       "[" + Nested(R"({"name":"p","children":[)", "", "]}", 40) + "]",
       "parts are nested more than 32 deep"},
      {"parts nested 30000 deep", "prefabs/cook.json", "/children/0/children",
       "[" + Nested(R"({"name":"p","children":[)", "", "]}", 30000) + "]",
       "cook.json: "
       "/children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"},
      {"arrays nested 100000 deep in an animation", "animations/cook.json", "/clips/0/tracks",
       Nested("[", "", "]", 100000), "animations/cook.json: /clips/0/tracks/0/0/0"},
      {"arrays nested within the limit in an animation", "animations/cook.json", "/clips/0/tracks",
       Nested("[", "", "]", 50), "animations/cook.json: /clips/0/tracks/0/0/0"},
      {"a huge bad vector in an animation", "animations/cook.json",
       "/clips/0/tracks/0/position/0/value",
       [] {
         // Makes a vector whose third component is an array of 50,001 numbers. The message must
         // point to index 2 and name the kind found, without printing the array; the output size
         // check below would notice.
         std::string huge = "[1, 2, [";
         for (int i = 0; i < 50'000; ++i) huge += "7, ";
         return huge + "7]]";
       }(),
       "animations/cook.json: /clips/0/tracks/0/position/0/value/2: animator controller: expected "
       "a number, "
       "found array"},
      {"a vector beyond a float", "levels.json", "/levels/0/start/player/position", "[1e39, 0, 0]",
       "levels.json: /levels/0/start/player/position: its x is beyond what a float holds"},
      {"a colour beyond 0..1", "kitchen.json", "/parts/0/mesh", R"({"color": [1e300, 0, 0]})",
       "kitchen.json: /parts/0/mesh/color: expected a colour"},
      {"a route volume below the ground", "levels.json", "/levels/0/route/0/size", "[1.6, -2, 1.6]",
       "levels.json: /levels/0/route/0/size: its height must not be below 0"},
      {"an animation value of the wrong kind", "animations/cook.json", "/clips/0/length",
       "\"long\"",
       "animations/cook.json: /clips/0/length: animator controller: expected a number, found "
       "string"},
      {"an animation that does not validate", "animations/cook.json", "/clips/0/length", "0",
       "animations/cook.json: /clips/0/length: animator controller \"cook\": clip"},
      {"21 levels", "levels.json", "/levels", levels21,
       "levels.json: /levels: has 21 levels; the game has 20"},
      {"a prefab named by a path", "kitchen.json", "/parts/0/prefab", "\"../settings\"",
       "kitchen.json: /parts/0/prefab: \"../settings\" is not a plain prefab name"},
      {"a prefab named by an absolute path", "kitchen.json", "/parts/0/prefab", "\"/etc/passwd\"",
       "\"/etc/passwd\" is not a plain prefab name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path content = Damaged(c.file, c.pointer, c.raw);
    // Starts directly in the play scene. The three prints are what the searches below look for:
    // the scene, the message on the error screen and whether its Back button is active.
    const GameRun r = RunGame(content, root_ / "data", "--scene GamePlay",
                              "frames 3\nprint scene\nprint text ContentErrorScreen.message\n"
                              "print active ContentErrorScreen.backButton\n");
    // The script itself runs to its end, so the exit code of 1 comes from the refused content and
    // not from a failed script command.
    EXPECT_EQ(r.exitCode, 1) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 2000);
    // The player sees the error screen in the play scene's place, with Quit and no Back: there
    // has been no menu in this run.
    EXPECT_NE(r.out.find("{\"scene\":\"GamePlay\""), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("{\"text\":\"content/" + c.file + ":"), std::string::npos)
        << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("{\"active\":false}"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("the game refused its content"), std::string::npos)
        << r.out.substr(0, 2000);
    // No message quotes a huge value whole.
    EXPECT_LT(r.out.size(), 8000u) << r.out.substr(0, 2000);
    // Generous: a damaged file is refused as fast as a good one is read, not after minutes.
    EXPECT_LT(r.seconds, 20) << c.what;
  }
}

// Settings are treated more mildly than levels or prefabs: the bad value is still reported with
// its file and place, but the game goes on and exits with 0. No scene is named in the arguments,
// so the run stays in Boot.
TEST_F(BadContentTest, DamagedSettingsKeepTheBootSceneRunningWithBuiltInValues) {
  const fs::path content = Damaged("settings.json", "/menus/loadingDelay", "1e400");
  const GameRun r = RunGame(content, root_ / "data", "", "frames 3\nprint scene\n");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("{\"scene\":\"Boot\",\"loaded\":[\"Boot\"]}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("settings.json: /menus/loadingDelay: the number is out of range"),
            std::string::npos)
      << r.out;
}

// The damaged level goes unnoticed in the menu and comes to light when the play scene loads.
// Because a menu came first, Back is active, and tapping it returns there.
TEST_F(BadContentTest, FromTheMenuTheErrorScreenOffersBackToIt) {
  const fs::path content = Damaged("levels.json", "/levels/0/levelTime", "1e400");
  const GameRun r =
      RunGame(content, root_ / "data", "--scene MenuScene",
              "frames 2\ncall MenuController.LoadScene GamePlay\nwait 3\nprint scene\n"
              "print active ContentErrorScreen.backButton\ntap Canvas/ContentError/BackButton\n"
              "wait 3\nprint scene\n");
  // The run ends in a working menu and still reports failure: a refusal earlier in the run is not
  // forgotten.
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // Searched as one string, so the three answers must follow each other directly and in this
  // order: play scene, active Back button, menu.
  EXPECT_NE(r.out.find("{\"scene\":\"GamePlay\",\"loaded\":[\"GamePlay\"]}\n{\"active\":true}\n"
                       "{\"scene\":\"MenuScene\",\"loaded\":[\"MenuScene\"]}"),
            std::string::npos)
      << r.out;
}

}  // namespace
