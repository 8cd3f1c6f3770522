// The preference store seen from whole runs of the game: a second copy on one data folder, and a
// store that cannot be written.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
};

// Runs the game through the shell and waits for it to end. The prefix goes before the executable,
// to run it under another command, and args may hold shell redirections. Standard error is merged
// into out, so messages can be searched along with the prints.
Result Game(const std::string& args, const std::string& prefix = "") {
  const std::string cmd = fmt::format("{}{} {} 2>&1", prefix, KC_GAME_EXE, args);
  const kctest::CommandRun run = kctest::RunCommand(cmd);
  return {run.exitCode, run.out};
}

class StoreRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-store-run-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    // The folder it makes is open to its owner only.
    dir_ = mkdtemp(pattern.data());
    // Opened to all because the read-only test may run the game as another user, who must be able
    // to enter and write here.
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code forms do not throw, so a failed cleanup cannot hide the test's own result.
    fs::permissions(dir_, fs::perms::all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(StoreRunTest, ASecondCopyOnOneDataFolderIsRefusedAndLeavesTheStoreAlone) {
  const std::string data = " --data-dir " + dir_.string();
  ASSERT_EQ(Game("--headless --script - </dev/null" + data).exitCode, 0);
  // The first copy keeps running, waiting on its script.
  const std::string command =
      fmt::format("{} --headless --script -{} >/dev/null 2>&1", KC_GAME_EXE, data);
  // Mode "w" makes our end of the pipe the game's standard input, so the run lasts until it reads
  // quit or the pipe closes.
  FILE* first = popen(command.c_str(), "w");
  ASSERT_NE(first, nullptr);
  fputs("set-pref food_coins_earned int 150\n", first);
  // Without the flush the line would sit in this process's buffer and the game would not see it
  // while we wait.
  fflush(first);
  const fs::path store = dir_ / "prefs.sqlite";
  std::string before;
  // Polls for up to 5 seconds, 100 times 50 ms. Both files are read because SQLite puts a commit
  // in the write-ahead log first and moves it into the main file later.
  for (int i = 0; i < 100 && before.find("food_coins_earned") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    before = kctest::ReadBytes(store) + kctest::ReadBytes(dir_ / "prefs.sqlite-wal");
  }
  ASSERT_NE(before.find("food_coins_earned"), std::string::npos) << "the first copy did not write";

  const Result second = Game("--headless --script - </dev/null" + data);
  EXPECT_EQ(second.exitCode, 3) << second.out;
  EXPECT_NE(second.out.find("the game is already running with the data folder " + dir_.string()),
            std::string::npos)
      << second.out;
  // Comparing both files also catches a second copy that only moved the log into the main file.
  EXPECT_EQ(kctest::ReadBytes(store) + kctest::ReadBytes(dir_ / "prefs.sqlite-wal"), before)
      << "the second copy touched the store";

  // 300 replaces the 150 saved earlier, so the last print can only come from this write. pclose
  // waits for the game to end and gives its exit status.
  fputs("set-pref food_coins_earned int 300\nquit\n", first);
  EXPECT_EQ(pclose(first), 0);
  // Once the first has ended the folder is free, and its progress is all there.
  const fs::path script = dir_ / "print.script";
  // The unnamed stream closes at the end of the statement, so the script is complete before the
  // game opens it.
  std::ofstream(script) << "print prefs\n";
  const Result after = Game("--headless --script " + script.string() + data);
  EXPECT_EQ(after.exitCode, 0) << after.out;
  EXPECT_NE(after.out.find("\"food_coins_earned\":{\"int\":300}"), std::string::npos) << after.out;
}

TEST_F(StoreRunTest, AStoreThatCannotBeWrittenKeepsTheSavedProgressAndTheFirstScreenSaysWhy) {
  const std::string data = " --data-dir " + dir_.string();
  const fs::path script = dir_ / "save.script";
  std::ofstream(script)
      << "set-pref food_coins_earned int 150\nset-pref food_van1_purchased int 1\n";
  ASSERT_EQ(Game("--headless --script " + script.string() + data).exitCode, 0);
  const fs::path store = dir_ / "prefs.sqlite";
  // Made read-only only after the first run has saved and ended; the bytes taken next are what
  // must survive.
  fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = kctest::ReadBytes(store);

  // The prints come before the 999 is set, so they show what was loaded; the 999 is there to
  // attempt a write.
  std::ofstream(dir_ / "look.script") << "frames 2\nprint text SaveNotice.message\nprint prefs\n"
                                         "set-pref food_coins_earned int 999\n";
  fs::permissions(dir_ / "look.script", fs::perms::all);
  // Root writes any file: the game then runs as a plain user, as a player's does.
  const std::string asPlayer =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const Result r = Game("--headless --script " + (dir_ / "look.script").string() + data, asPlayer);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(
      r.out.find("{\"text\":\"Progress cannot be saved: the save file is read-only. What was saved "
                 "before is kept.\"}"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"food_coins_earned\":{\"int\":150}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"food_van1_purchased\":{\"int\":1}"), std::string::npos) << r.out;
  // The same bytes as before show that the 999 did not reach the save file, although the run
  // itself ended with 0.
  EXPECT_EQ(kctest::ReadBytes(store), before);
}

}  // namespace
