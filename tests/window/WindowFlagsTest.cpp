// The window's flags, and the real program writing a screenshot.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "app/CommandLine.h"
#include "tests/support/RunCommand.h"

namespace app {
namespace {

// Checks the window options in process through ParseCommandLine and ParseWindowSize, then starts
// the built executable and judges its exit code, its output and the PNG it leaves. Parse lays a
// list of strings out as an argv, and RunGame makes a shell command of its argument. The
// screenshot tests work in a directory named after the process id, made before each test and
// removed after it. They ask HasDisplay before they judge the exit code, so a machine without a
// display is reported as that and not as a wrong code.
std::optional<Options> Parse(std::vector<std::string> args, int* exitCode) {
  args.insert(args.begin(), "kitchen-courier");
  std::vector<char*> argv;
  // argv points into the strings of args, which is this function's own copy. Nothing may be added
  // to args after this loop, or the pointers could dangle.
  for (std::string& a : args) argv.push_back(a.data());
  // Keeps the parser's complaints about bad flags out of the test log. The capture is ended right
  // after the call because gtest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  auto o = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), exitCode);
  testing::internal::GetCapturedStderr();
  return o;
}

TEST(WindowFlagsTest, GoodFlagsGiveTheWindowTheyAskFor) {
  int code = -1;
  auto o = Parse({"--windowed", "800x600", "--screenshot", "/tmp/x.png", "--frames", "4"}, &code);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->windowWidth, 800);
  EXPECT_EQ(o->windowHeight, 600);
  EXPECT_FALSE(o->fullscreen);
  EXPECT_EQ(o->screenshot, "/tmp/x.png");
  EXPECT_EQ(o->frames, 4);
  o = Parse({"--fullscreen"}, &code);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->fullscreen);
  // With no flags, frames is 0. The next test has an explicit "--frames 0" refused, so 0 here
  // stands for "not given".
  o = Parse({}, &code);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->windowWidth, 1280);
  EXPECT_EQ(o->windowHeight, 720);
  EXPECT_EQ(o->frames, 0);
}

TEST(WindowFlagsTest, BadWindowFlagsEndTheRunWithExitTwo) {
  // Sizes with a part missing, zero, negative, too large or followed by more text, then pairs of
  // flags that exclude each other: a windowed size with fullscreen, and headless with a screenshot
  // or fullscreen.
  const std::vector<std::vector<std::string>> cases = {
      {"--windowed", "800"},
      {"--windowed", "x600"},
      {"--windowed", "800x"},
      {"--windowed", "0x600"},
      {"--windowed", "800x-6"},
      {"--windowed", "20000x600"},
      {"--windowed", "80a0x600"},
      {"--windowed", "800x600x2"},
      {"--windowed", "800x600", "--fullscreen"},
      {"--frames", "0"},
      {"--headless", "--script", "-", "--screenshot", "a.png"},
      {"--headless", "--script", "-", "--fullscreen"},
  };
  for (const auto& args : cases) {
    // Set afresh for each case, so a 2 must have been written by this very call.
    int code = -1;
    EXPECT_FALSE(Parse(args, &code)) << testing::PrintToString(args);
    EXPECT_EQ(code, 2) << testing::PrintToString(args);
  }
}

TEST(WindowFlagsTest, WindowSizesReadAsWidthByHeight) {
  int w = 0, h = 0;
  EXPECT_TRUE(ParseWindowSize("1920x1080", &w, &h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // A capital X separates as well. 16384 passes as a height here, while 16385 fails as a width in
  // the list below.
  EXPECT_TRUE(ParseWindowSize("1X16384", &w, &h));
  EXPECT_EQ(h, 16384);
  for (const char* bad :
       {"", "x", "1280", "1280x", "x720", "1280x720 ", " 1280x720", "+1280x720", "16385x1"})
    EXPECT_FALSE(ParseWindowSize(bad, &w, &h)) << bad;
}

// What one run of the program left behind; output holds stdout and stderr together.
struct GameRun {
  int exitCode;
  std::string output;
};

// args goes into the command line as it is, so a value with a space in it would need its own
// quotes.
GameRun RunGame(const std::string& args) {
  // Appended piece by piece: GCC 12 misreads std::string(literal) + "..." as an overflow.
  std::string cmd = KC_GAME_EXE;
  // Joins stderr to stdout, so HasDisplay and the tests find a message whichever stream it was
  // written to.
  cmd += " " + args + " 2>&1";
  const kctest::CommandRun run = kctest::RunCommand(cmd);
  return {run.exitCode, run.out};
}

class ScreenshotRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kc-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Set in this process because the program started by RunGame inherits it; the 1 replaces a
    // value already there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The program's own message when it has no display: fails the test, unless asked to skip.
  static bool HasDisplay(const GameRun& r) {
    // True means only that this one message is absent. A run that failed for another reason also
    // passes here and is caught by the caller's check of the exit code.
    if (r.output.find("cannot open the game's window") == std::string::npos) return true;
    NoDisplay(r.output);
    return false;
  }
  // A void function of its own because GTEST_SKIP returns from the function it stands in. It
  // leaves only this one, so HasDisplay goes on to return false and the test must return by
  // itself.
  static void NoDisplay(const std::string& output) {
    const char* skip = std::getenv("KC_NO_DISPLAY_TESTS");
    if (skip && std::string(skip) == "1") {
      GTEST_SKIP() << "KC_NO_DISPLAY_TESTS=1: " << output;
    } else {
      ADD_FAILURE() << "the screenshot run needs a display (run under xvfb-run, or set "
                       "KC_NO_DISPLAY_TESTS=1): "
                    << output;
    }
  }
  std::filesystem::path dir_;
};

TEST_F(ScreenshotRunTest, TheDemoIsDrawnAndWrittenAsPng) {
  const std::filesystem::path png = dir_ / "demo.png";
  const GameRun r = RunGame("--data-dir " + dir_.string() +
                            " --scene WindowDemo --windowed 640x360 --screenshot " + png.string() +
                            " --frames 3");
  if (!HasDisplay(r)) return;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  int w = 0, h = 0, n = 0;
  // The 4 asks for four bytes per pixel whatever the file holds, which at() relies on; n receives
  // the file's own channel count.
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // Rows run from the top. In a picture 640 wide, at(20, 60) starts at byte (60 * 640 + 20) * 4 =
  // 153680; alpha is left out.
  const auto at = [&](int x, int y) {
    const unsigned char* p =
        px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Each channel may be off by tol. For the button's red, 0xe8 = 232 with a tolerance of 14 lets
  // 218 to 246 pass.
  const auto near = [](std::array<int, 3> a, std::array<int, 3> b, int tol) {
    return std::abs(a[0] - b[0]) <= tol && std::abs(a[1] - b[1]) <= tol &&
           std::abs(a[2] - b[2]) <= tol;
  };
  // The cream panel in the top-left corner (scaled to half the reference size), the red
  // button at the bottom middle, and the box's orange in the middle.
  EXPECT_TRUE(near(at(20, 60), {0xff, 0xf4, 0xe0}, 14)) << testing::PrintToString(at(20, 60));
  EXPECT_TRUE(near(at(320, 360 - 22), {0xe8, 0x55, 0x3d}, 14))
      << testing::PrintToString(at(320, 338));
  // Only the order of the channels is tested here, red well over green and green over blue, so the
  // box may be lit brighter or darker.
  const auto mid = at(320, 180);
  EXPECT_GT(mid[0], mid[1] + 40) << testing::PrintToString(mid);
  EXPECT_GT(mid[1], mid[2]) << testing::PrintToString(mid);
  stbi_image_free(px);
}

TEST_F(ScreenshotRunTest, AnUnwritableScreenshotIsNamedAndFailsTheRun) {
  // The fixture does not create missing-folder, and the program is expected not to create it
  // either.
  const std::string png = (dir_ / "missing-folder" / "shot.png").string();
  const GameRun r = RunGame("--data-dir " + dir_.string() +
                            " --scene WindowDemo --windowed 320x180 --screenshot " + png);
  if (!HasDisplay(r)) return;
  // Exit code 1 marks a run that failed, as against 2 for flags that were refused.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find(png), std::string::npos) << r.output;
}

}  // namespace
}  // namespace app
