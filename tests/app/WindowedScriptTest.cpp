// The real program playing a driver script in its window: the frames are drawn, the script's
// screenshots show the scene at that moment, and its prints are the headless run's prints.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  std::string out;  // standard output: the prints
  std::string err;  // standard error: the log
};

class WindowedScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kc-windowed-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  GameRun Game(const std::string& args, const std::vector<std::string>& lines) {
    const fs::path script = dir_ / "run.script";
    std::ofstream s(script);
    for (const std::string& line : lines) s << line << '\n';
    s.close();
    const fs::path errFile = dir_ / "stderr.txt";
    // Appended piece by piece: GCC 12 misreads std::string(literal) + "..." as an overflow.
    std::string cmd = KC_GAME_EXE;
    cmd += " --data-dir " + (dir_ / "data").string();
    cmd += " --script " + script.string() + " " + args + " 2>" + errFile.string();
    const kctest::CommandRun run = kctest::RunCommand(cmd);
    GameRun r;
    r.exitCode = run.exitCode;
    r.out = run.out;
    std::stringstream ss;
    ss << std::ifstream(errFile).rdbuf();
    r.err = ss.str();
    return r;
  }

  // The program's own message when it has no display: fails the test, unless asked to skip.
  static bool HasDisplay(const GameRun& r) {
    if (r.err.find("cannot open the game's window") == std::string::npos) return true;
    NoDisplay(r.err);
    return false;
  }
  static void NoDisplay(const std::string& log) {
    const char* skip = std::getenv("KC_NO_DISPLAY_TESTS");
    if (skip && std::string(skip) == "1") {
      GTEST_SKIP() << "KC_NO_DISPLAY_TESTS=1: " << log;
    } else {
      ADD_FAILURE() << "a windowed scripted run needs a display (run under xvfb-run, or set "
                       "KC_NO_DISPLAY_TESTS=1): "
                    << log;
    }
  }

  fs::path dir_;
};

class Png {
 public:
  explicit Png(const fs::path& path) {
    px_ = stbi_load(path.string().c_str(), &width_, &height_, &channels_, 4);
  }
  ~Png() {
    if (px_) stbi_image_free(px_);
  }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool loaded() const { return px_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // x from the left, y from the top.
  std::array<int, 3> At(int x, int y) const {
    const unsigned char* p =
        px_ + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  unsigned char* px_ = nullptr;
  int width_ = 0, height_ = 0, channels_ = 0;
};

bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 14) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// In a 640x360 window the demo's canvas is at half its reference size: the button spans x
// 245..395 and 18..64 pixels up from the bottom; its middle is (320, 41) in touch pixels.
TEST_F(WindowedScriptTest, TheScriptPlaysInTheWindowAndItsPicturesShowEachMoment) {
  const std::string before = (dir_ / "before.png").string();
  const std::string held = (dir_ / "held.png").string();
  const std::vector<std::string> script = {
      "frames 2",
      "screenshot " + before,
      "touch down 0 320 41",
      "frames 2",
      "screenshot " + held,
      "touch up 0 320 41",
      "frames 1",
      "tap Canvas/Button",
      "print value WindowDemoCounter.clicks",
      "print text WindowDemoCounter.label",
      "print time",
      "quit",
      "print scene",
  };
  const GameRun windowed = Game("--scene WindowDemo --windowed 640x360", script);
  if (!HasDisplay(windowed)) return;
  ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
  // The finger let go over the button, then the tap: two clicks. Each screenshot drew a frame.
  EXPECT_EQ(windowed.out,
            "{\"value\":2}\n"
            "{\"text\":\"Clicks: 2\"}\n"
            "{\"time\":0.116667,\"unscaledTime\":0.116667,\"realtime\":0.116667,\"timeScale\":1,"
            "\"frame\":7}\n");

  const Png first(before), second(held);
  ASSERT_TRUE(first.loaded()) << before << ": " << stbi_failure_reason();
  ASSERT_TRUE(second.loaded()) << held << ": " << stbi_failure_reason();
  EXPECT_EQ(first.width(), 640);
  EXPECT_EQ(first.height(), 360);
  // The cream panel top left, the box's orange in the middle, the button's own red.
  EXPECT_TRUE(Near(first.At(20, 60), {0xff, 0xf4, 0xe0}))
      << testing::PrintToString(first.At(20, 60));
  const auto mid = first.At(320, 180);
  EXPECT_GT(mid[0], mid[1] + 40) << testing::PrintToString(mid);
  EXPECT_GT(mid[1], mid[2]) << testing::PrintToString(mid);
  EXPECT_TRUE(Near(first.At(320, 338), {0xe8, 0x55, 0x3d}))
      << testing::PrintToString(first.At(320, 338));
  // With the finger held on it the button shows its pressed red.
  EXPECT_TRUE(Near(second.At(320, 338), {0xb8, 0x3f, 0x2c}))
      << testing::PrintToString(second.At(320, 338));
}

// A screenshot draws one frame; where the headless run has that frame plainly, every print is the
// same. (No touches here: the headless screen is not the window's size.)
// The first scene is built once the window is open, so its screen-size rules see the window
// and not the default 1920x1080: the play canvas follows the height on wide screens only.
TEST_F(WindowedScriptTest, TheFirstSceneIsBuiltForTheWindowsSize) {
  const struct {
    const char* size;
    const char* match;
  } cases[] = {{"1920x1600", "{\"value\":0}"}, {"2400x1080", "{\"value\":0.8}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const GameRun r = Game(std::string("--scene GamePlay --windowed ") + c.size,
                           {"frames 3", "print value CanvasScaler.matchWidthOrHeight@Canvas"});
    if (!HasDisplay(r)) return;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.match), std::string::npos) << r.out;
  }
}

TEST_F(WindowedScriptTest, ItsPrintsAreTheHeadlessRunsPrints) {
  struct Case {
    const char* args;
    std::string frame;
  };
  const Case cases[] = {
      {"--headless", "frames 1"},
      {"--windowed 320x180", "screenshot " + (dir_ / "shot.png").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const GameRun r = Game(
        std::string("--scene WindowDemo ") + c.args,
        {"frames 2", c.frame, "wait 0.5", "tap Canvas/Button", "set-pref food_coins_earned int 150",
         "print value WindowDemoCounter.clicks", "print scene", "print prefs", "print time"});
    if (!HasDisplay(r)) return;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"value\":1}\n"
              "{\"scene\":\"WindowDemo\",\"loaded\":[\"WindowDemo\"]}\n"
              "{\"prefs\":{\"food_coins_earned\":{\"int\":150}}}\n"
              "{\"time\":0.55,\"unscaledTime\":0.55,\"realtime\":0.55,\"timeScale\":1,"
              "\"frame\":33}\n");
  }
}

// Each case stops the run before anything is printed.
TEST_F(WindowedScriptTest, ScreenshotsThatCannotBeTakenStopTheRunAtTheirLine) {
  const std::string shot = (dir_ / "shot.png").string();
  const std::string unwritable = (dir_ / "no-such-folder" / "shot.png").string();
  struct Case {
    std::string args;
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"--headless", "screenshot " + shot,
       "run.script:2: screenshot: needs a window; run without --headless"},
      {"--windowed 320x180", "screenshot " + unwritable,
       "run.script:2: screenshot: cannot write \"" + unwritable + "\""},
      {"--windowed 320x180", "screenshot", "run.script:2: screenshot expects: screenshot FILE"},
      {"--windowed 320x180", "app background\nscreenshot " + shot,
       "run.script:3: screenshot: the game is in the background"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " / " + c.line);
    const GameRun r = Game("--scene WindowDemo " + c.args, {"frames 1", c.line, "print scene"});
    if (!HasDisplay(r)) return;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(shot));
  }
}

}  // namespace
