/*
 * Tests scripted commands at two levels. DriverTest loads the small scene in this process and
 * hands commands to a ScriptDriver, whose RunLine returns an empty string or a message, while Run
 * reads a whole stream, logs a failure with the script's name and line, and returns 0 or 1.
 * ProgramTest starts the built game as a child process and checks its exit code and its combined
 * output. Printed values are JSON lines in the stream given to the driver. Tests of commands for
 * touches, keys, ads, consent, analytics and the like call AddPlatformCommands first.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/DriverCommands.h"
#include "app/ScriptDriver.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/joystick/Joystick.h"
#include "tests/app/DriverTestScene.h"
#include "tests/support/LogLines.h"
#include "tests/support/RunCommand.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing golden file shows
// up as a text mismatch.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::filesystem::path kScripts = std::filesystem::path(KC_SOURCE_DIR) / "tests/app/scripts";

// The driver is built from engine_ and out_, so it must stay declared after them: members are
// built in declaration order and destroyed in reverse. Each test gets a new fixture, and so starts
// with a newly loaded scene, a count of 0 and an empty output.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Install(nullptr);
    // Registration comes first because LoadScene finds the scene by this name; the builder then
    // runs as part of the load.
    engine_.RegisterScene("DriverTest", 0, apptest::BuildDriverTestScene);
    engine_.LoadScene("DriverTest");
  }
  kctest::LogLines log_;
  engine::Engine engine_;
  std::ostringstream out_;
  app::ScriptDriver driver_{engine_, 1.0 / 60.0, out_};
};

TEST_F(DriverTest, ScriptPrintsTheGoldenLines) {
  std::ifstream script(kScripts / "basic.script");
  ASSERT_TRUE(script) << "missing basic.script";
  EXPECT_EQ(driver_.Run(script, "basic.script"), 0)
      << (log_.Errors().empty() ? "" : log_.Errors().front());
  EXPECT_EQ(out_.str(), ReadFile(kScripts / "basic.expected"));
  EXPECT_TRUE(driver_.quitRequested());
}

// Each bad line stops the run with its line number and a message naming what is wrong.
TEST_F(DriverTest, BadLinesStopTheRunAndNameTheProblem) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each message is a fragment that must appear in the logged error. Some values look valid and
  // are still refused: 99999999999 is all digits but above 2147483647, the largest 32-bit integer,
  // and "nan" is a word that many number parsers accept.
  const Case cases[] = {
      {"jump 3", "unknown command \"jump\""},
      {"frames -1", "frames expects"},
      {"frames 2.5", "frames expects"},
      {"frames", "frames expects"},
      {"wait soon", "wait expects"},
      {"call TestCounter", "call expects"},
      {"call Oven.Bake", "unknown type \"Oven\""},
      {"call TestCounter.Bake", "TestCounter has no operation Bake"},
      {"call TestCounter.Add", "takes 1 argument(s), got 0"},
      {"call TestCounter.Add three", "argument 1: \"three\" is not a 32-bit integer"},
      {"call TestCounter.Add 99999999999", "is not a 32-bit integer"},
      {"call TestCounter.SetFlag maybe", "is not a bool"},
      {"call TestCounter.SetRatio nan", "is not a number"},
      {"tap Canvas/Nothing", "no object at \"Canvas/Nothing\""},
      {"tap Canvas/Panel", "has no button"},
      {"set-pref coins bool 1", "the type must be int, float or string"},
      {"set-pref coins int 1.5", "is not a 32-bit integer"},
      {"set-pref coins int", "set-pref expects"},
      {"print", "print expects"},
      {"print weather", "unknown target \"weather\""},
      {"print value TestCounter.nothing", "TestCounter has no field \"nothing\""},
      {"print value TestCounter.panel", "refers to an object"},
      {"print active TestCounter.count", "is not an object field"},
      {"print active TestCounter.missing", "refers to nothing"},
      {"print text TestCounter.count", "does not refer to a label"},
      {"print value TestCounter", "expected Type.field"},
      {"call TestCounter.Rename \"Big Oven", "double quote is not closed"},
      {"quit now", "quit expects"},
  };
  for (const Case& c : cases) {
    // The log is shared by the whole loop, so it is emptied here to let the check for exactly one
    // error hold for each case.
    log_.Clear();
    std::istringstream script(std::string("frames 1\n# a comment\n") + c.line + "\nprint scene\n");
    std::ostringstream out;
    // The driver and its output are new for each case, but the engine and its scene are shared, so
    // a case added here must not depend on an untouched scene.
    app::ScriptDriver driver(engine_, 1.0 / 60.0, out);
    EXPECT_EQ(driver.Run(script, "bad.script"), 1) << c.line;
    ASSERT_EQ(log_.Errors().size(), 1u) << c.line;
    EXPECT_NE(log_.Errors()[0].find("bad.script:3: "), std::string::npos) << log_.Errors()[0];
    EXPECT_NE(log_.Errors()[0].find(c.message), std::string::npos)
        << c.line << " gave: " << log_.Errors()[0];
    EXPECT_EQ(out.str(), "") << "the run must stop at the bad line: " << c.line;
  }
}

// Objects by their hierarchy path, as tap takes it, and a component on a given object.
TEST_F(DriverTest, PrintsReadObjectsByPath) {
  // Controller was created without a parent, so its path is just its own name.
  engine::GameObject* controller = engine_.FindByPath("Controller");
  ASSERT_NE(controller, nullptr);
  controller->transform().SetPosition({10, 0, 5.5f});
  controller->transform().SetEulerAngles({0, 90, 0});
  engine::GameObject* bar =
      engine_.CreateGameObject("Bar", &engine_.FindByPath("Canvas")->transform());
  auto* slider = bar->AddComponent<engine::Slider>();
  // With a range of 0 to 5 and a value of 4, the expected print is 4, the slider's own value and
  // not the filled fraction of 0.8.
  slider->SetRange(0, 5);
  slider->SetValue(4);
  // The order matters, since all cases act on one scene. HidePanel has to follow the reads that
  // expect an active panel, and the last case then finds the button inactive through its parent. A
  // null printed text marks a command whose output is not checked.
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"print active Canvas/Panel", "{\"active\":true}"},
      {"print text Canvas/Panel/Label", "{\"text\":\"Level Objective\"}"},
      {"print value Canvas/Bar", "{\"value\":4}"},
      {"print position Controller", "{\"position\":[10,0,5.5],\"yaw\":90}"},
      {"print value TestCounter.count@Controller", "{\"value\":0}"},
      {"print text TestLabel.text@Canvas/Panel/Label", "{\"text\":\"Level Objective\"}"},
      {"call TestCounter.HidePanel", nullptr},
      {"print active Canvas/Panel/PlayButton", "{\"active\":false}"},
  };
  for (const auto& c : cases) {
    // The driver appends to this stream, so without emptying it the exact comparison would also
    // see the lines of earlier cases.
    out_.str("");
    ASSERT_EQ(driver_.RunLine(c.line), "") << c.line;
    if (c.printed) {
      EXPECT_EQ(out_.str(), std::string(c.printed) + "\n") << c.line;
    }
  }
  // These run after the panel was hidden, so the "has no text" and "has no TestCounter" messages
  // for Canvas/Panel also show that a path still finds an inactive object.
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"print active Canvas/Nothing", "no object at \"Canvas/Nothing\""},
      {"print position Canvas/Panel/Gone", "no object at \"Canvas/Panel/Gone\""},
      {"print position", "print position expects"},
      {"print text Canvas/Panel", "\"Canvas/Panel\" has no text"},
      {"print value Canvas/Panel", "has no slider or image fill"},
      {"print value TestCounter.count@Canvas/Panel", "\"Canvas/Panel\" has no TestCounter"},
      {"print value TestCounter.count@Nowhere", "no object at \"Nowhere\""},
      {"print value Oven.heat@Controller", "unknown type \"Oven\""},
  };
  for (const auto& c : bad) {
    std::string err = driver_.RunLine(c.line);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.line << " gave: " << err;
  }
}

// Hiding the parent panel is what makes the button refuse the tap. The count is read afterwards
// because a message alone would not prove that Press was never called; a press would have made it
// 1.
TEST_F(DriverTest, TappingAnInactiveButtonIsRefused) {
  ASSERT_EQ(driver_.RunLine("call TestCounter.HidePanel"), "");
  std::string err = driver_.RunLine("tap Canvas/Panel/PlayButton");
  EXPECT_NE(err.find("is not active"), std::string::npos) << err;
  ASSERT_EQ(driver_.RunLine("print value TestCounter.count"), "");
  EXPECT_EQ(out_.str(), "{\"value\":0}\n");
}

// Tokenize fills the word list and returns an error text that is empty on success. A quoted part
// must be a whole word: a quote inside a word, as in a"b, or text right after the closing quote,
// as in "a"b, is refused. An empty pair of quotes still counts as a word, and a # within quotes
// does not start a comment.
TEST(Tokenize, QuotesGroupAndCommentsEnd) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    bool ok;
  };
  const Case cases[] = {
      {"set-pref \"Small Oven\" int 1", {"set-pref", "Small Oven", "int", "1"}, true},
      {"  frames   3  # three frames", {"frames", "3"}, true},
      {"call X.Y \"\"", {"call", "X.Y", ""}, true},
      {"print \"a # b\"", {"print", "a # b"}, true},
      {"# only a comment", {}, true},
      {"tap \"Root", {}, false},
      {"tap a\"b", {}, false},
      {"tap \"a\"b", {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string err = app::Tokenize(c.line, &words);
    EXPECT_EQ(err.empty(), c.ok) << c.line;
    // The words are compared only on success, so nothing is required of the list after an error.
    if (c.ok) {
      EXPECT_EQ(words, c.words) << c.line;
    }
  }
}

// The real program: flags and a script run end to end in a child process.
struct ProgramResult {
  int exitCode;
  std::string out;
};

// Standard error is joined to standard output, so log messages and printed JSON arrive in one
// string. The arguments are not quoted, which lets a case add a redirection such as "</dev/null"
// but means that paths in them must not contain spaces.
ProgramResult RunProgram(const std::string& args) {
  std::string cmd = std::string(KC_GAME_EXE) + " " + args + " 2>&1";
  const kctest::CommandRun run = kctest::RunCommand(cmd);
  return {run.exitCode, run.out};
}

// Each test works in its own folder, named after the process id and the test, so that tests
// running side by side do not share scripts or stored preferences. The folder is emptied before
// the test as well as after it, because a process that died earlier may have left one with the
// same name.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kc-program-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Every call writes the same run.script, so a second call in a test replaces the first script.
  // Error messages are expected to start with that file name.
  std::string WriteScript(const std::string& text) {
    auto p = dir_ / "run.script";
    std::ofstream(p) << text;
    return p.string();
  }
  std::filesystem::path dir_;
};

TEST_F(ProgramTest, HelpAndVersionAnswer) {
  ProgramResult help = RunProgram("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
  ProgramResult version = RunProgram("--version");
  EXPECT_EQ(version.exitCode, 0);
  // KC_VERSION is joined to the text before it at compile time, so the build has to define it as a
  // string literal.
  EXPECT_NE(version.out.find("kitchen-courier " KC_VERSION), std::string::npos) << version.out;
}

TEST_F(ProgramTest, BadFlagsAreRefusedWithAMessage) {
  struct Case {
    std::string args;
    std::string message;
  };
  // These are all refused with exit code 2, while a script that starts and then fails at a line
  // gives 1. The script name "-" stands for standard input, and the redirection from /dev/null
  // makes that an empty script, so the child does not wait for typing.
  const Case cases[] = {
      {"--headless", "--headless needs --script"},
      {"--step 0 --headless --script -", "--step"},
      {"--bogus", "bogus"},
      {"--headless --script /nonexistent/run.script --data-dir " + dir_.string(),
       "cannot read the script"},
      {"--headless --scene Nowhere --script - --data-dir " + dir_.string() + " </dev/null",
       "no scene named \"Nowhere\""},
      // A script ends the run itself and takes its own pictures.
      {"--script - --frames 3", "--script does not go with --screenshot or --frames"},
      {"--script - --screenshot shot.png", "--script does not go with --screenshot or --frames"},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << " gave: " << r.out;
  }
}

TEST_F(ProgramTest, UnreadableScriptsBadLinesAndBadStepsAreRefusedNamingTheLine) {
  const std::string data = " --data-dir " + dir_.string();
  // Writes one input file and returns its path. It is called while the table below is being built,
  // so all the files exist before the first run. Binary mode keeps the bytes exactly as given.
  auto script = [&](const std::string& name, const std::string& bytes) {
    const auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  };
  std::filesystem::create_directories(dir_ / "folder");
  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  };
  // The NUL bytes are made with a count, because a string built from a literal would end at the
  // first one. The 10,000 character word stays under the limit of 16384, so it gets as far as the
  // command lookup and fails there, while the line of 10,000,000 characters is stopped by the
  // limit. The value 1e39 is refused because the largest float is about 3.4e38. Exit code 2 goes
  // with a script or flag refused at the start, and 1 with a script line.
  const Case cases[] = {
      {"--headless --script " + (dir_ / "folder").string() + data, 2, "it is a folder"},
      // No line break ever comes: the line limit ends it instead of a line that grows for ever.
      {"--headless --script /dev/zero" + data, 1,
       "/dev/zero:1: the line is longer than 16384 characters"},
      {"--headless --script " + script("nul.script", std::string(8, '\0') + "\n") + data, 1,
       "nul.script:1: the line holds the control character \\x00"},
      {"--headless --script " + script("esc.script", "frames 1\nfly \x1b[31maway\n") + data, 1,
       "esc.script:2: the line holds the control character \\x1b"},
      {"--headless --script " + script("long.script", std::string(10'000'000, 'x') + "\n") + data,
       1, "long.script:1: the line is longer than"},
      {"--headless --script " +
           script("word.script", "frames 1\n" + std::string(10'000, 'y') + "\n") + data,
       1, "word.script:2: unknown command \"yyyy"},
      {"--headless --script " + script("float.script", "set-pref gamecompleted float 1e39\n") +
           data,
       1, "float.script:1: set-pref: 1e39 is beyond what a float holds"},
      {"--headless --step nan --script -" + data + " </dev/null", 2, "--step"},
      {"--headless --step inf --script -" + data + " </dev/null", 2, "--step"},
      {"--headless --step -0.01 --script -" + data + " </dev/null", 2, "--step"},
      {"--headless --step 0 --script -" + data + " </dev/null", 2, "--step"},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.substr(0, 200) << " gave: " << r.out.substr(0, 500);
    EXPECT_NE(r.out.find(c.message), std::string::npos)
        << c.args.substr(0, 200) << " gave: " << r.out.substr(0, 500);
    // Every message is short, and raw control characters never reach the log.
    EXPECT_LT(r.out.size(), 2000u) << c.args.substr(0, 200);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.args.substr(0, 200);
    EXPECT_EQ(r.out.find('\0'), std::string::npos) << c.args.substr(0, 200);
  }
}

TEST_F(ProgramTest, AByteOrderMarkBeforeTheFirstCommandIsNotPartOfIt) {
  const auto p = dir_ / "bom.script";
  // The three bytes are the UTF-8 byte order mark. The last escape ends at the "p" because that is
  // not a hex digit; a command starting with a letter from a to f would be read into the escape,
  // and the literal would have to be split.
  std::ofstream(p, std::ios::binary) << "\xEF\xBB\xBFprint scene\n";
  ProgramResult r =
      RunProgram("--headless --data-dir " + dir_.string() + " --script " + p.string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("{\"scene\":\"Boot\""), std::string::npos) << r.out;
}

TEST_F(ProgramTest, HeadlessScriptPrintsJsonAndKeepsPrefsAcrossRuns) {
  // Both runs get the same data folder, and that is the only thing that carries the coins over:
  // the second run is a new process with a new script. A different folder for either one would
  // lose the value.
  std::string data = " --data-dir " + dir_.string();
  ProgramResult first =
      RunProgram("--headless --script " +
                 WriteScript("set-pref food_coins_earned int 150\nframes 2\nprint time\n") + data);
  EXPECT_EQ(first.exitCode, 0) << first.out;
  // The boot scene stops the game clock while it asks for consent; real time and frames go on.
  EXPECT_NE(first.out.find("\"unscaledTime\":0.033333,\"realtime\":0.033333,"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("\"frame\":2}"), std::string::npos) << first.out;
  ProgramResult second = RunProgram("--headless --script " + WriteScript("print prefs\n") + data);
  EXPECT_EQ(second.exitCode, 0) << second.out;
  EXPECT_NE(second.out.find("\"food_coins_earned\":{\"int\":150}"), std::string::npos)
      << second.out;
}

TEST_F(ProgramTest, BadScriptLineExitsNonZeroAndNamesTheLine) {
  ProgramResult r = RunProgram("--headless --data-dir " + dir_.string() + " --script " +
                               WriteScript("frames 1\nprint scene\nfly away\nprint time\n"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("run.script:3: unknown command \"fly\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"scene\":\"Boot\",\"loaded\":[\"Boot\"]}"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"time\""), std::string::npos) << "nothing after the bad line may run";
}

}  // namespace

namespace {

TEST_F(DriverTest, AnalyticsSettingsAndReceivedEvents) {
  app::AddPlatformCommands(driver_);
  // The empty list first shows that loading the test scene records no event, so the two names
  // printed later can come only from the calls below, in the order they were made.
  ASSERT_EQ(driver_.RunLine("print events"), "");
  EXPECT_EQ(out_.str(), "{\"events\":[]}\n");
  analytics::LogEvent("GPGamePaused");
  analytics::LogEvent("GPLevelStarted_Level_0");
  out_.str("");
  ASSERT_EQ(driver_.RunLine("print events"), "");
  EXPECT_EQ(out_.str(), "{\"events\":[\"GPGamePaused\",\"GPLevelStarted_Level_0\"]}\n");

  EXPECT_EQ(driver_.RunLine("analytics latency 0.5"), "");
  // Two kinds of refusal are told apart here: an unknown setting is answered with a message naming
  // it, while a setting without a value gets the command's own "analytics expects" usage text.
  std::string err = driver_.RunLine("analytics weather sunny");
  EXPECT_NE(err.find("analytics: "), std::string::npos) << err;
  EXPECT_NE(err.find("weather"), std::string::npos) << err;
  EXPECT_NE(driver_.RunLine("analytics latency").find("analytics expects"), std::string::npos);
}

}  // namespace

namespace {

// Records what a component sees of the platform. Pause calls are kept in order, the touch count is
// that of the latest Update, and back presses add up. The last two change only when a frame runs,
// so a test must run frames before it reads them.
class PauseProbe : public engine::Behaviour {
  KC_TYPE(PauseProbe)
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
  void Update() override {
    touches = engine::Input::touchCount();
    if (engine::Input::GetBackDown()) ++backs;
  }
  std::vector<bool> calls;
  int touches = 0;
  int backs = 0;
};

TEST_F(DriverTest, BackgroundHoldsFramesAndTellsComponents) {
  app::AddPlatformCommands(driver_);
  auto* probe = engine_.CreateGameObject("Probe")->AddComponent<PauseProbe>();
  // At 1/60 second a frame, the first 10 frames give 0.166667. In the background the 30 frames add
  // 0.5 and the wait adds 1 to real time only, making 1.666667 with the frame number still at 10.
  // Five more frames after that make 15/60 = 0.25 of game time and 1.75 of real time.
  for (const char* line : {"frames 10", "app background", "frames 30", "wait 1", "print time",
                           "app foreground", "frames 5", "print time"})
    ASSERT_EQ(driver_.RunLine(line), "") << line;
  // In the background no frame runs, yet real time goes on.
  EXPECT_EQ(
      out_.str(),
      "{\"time\":0.166667,\"unscaledTime\":0.166667,\"realtime\":1.666667,\"timeScale\":1,"
      "\"frame\":10}\n"
      "{\"time\":0.25,\"unscaledTime\":0.25,\"realtime\":1.75,\"timeScale\":1,\"frame\":15}\n");
  // One call for each change is expected, with none repeated by the frames in between. The
  // parentheses are needed because the macro would otherwise split its arguments at the comma
  // inside the braces.
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(driver_.RunLine("app sideways"), "app expects: app background|foreground");
}

// A window runs the frames of a windowed run; when it stops (closed), the rest of the script
// does not run. In the background nobody is asked to run a frame.
TEST_F(DriverTest, AFrameRunnerRunsTheFramesUntilItSaysStop) {
  app::AddPlatformCommands(driver_);
  std::vector<double> steps;
  // The runner returns true to go on and false to stop. The first call comes from "frames 1", the
  // background frames make none, and "frames 5" makes the second and the third, which returns
  // false. That leaves three recorded steps, and "print time" is never reached.
  driver_.SetFrameRunner([&](double step) {
    steps.push_back(step);
    return steps.size() < 3;
  });
  std::istringstream script(
      "frames 1\napp background\nframes 4\napp foreground\nframes 5\nprint time\n");
  // A stop asked for by the runner counts as a normal end, so the result is 0 and a quit is
  // requested, with no script error.
  EXPECT_EQ(driver_.Run(script, "closed.script"), 0)
      << (log_.Errors().empty() ? "" : log_.Errors().front());
  EXPECT_EQ(steps, std::vector<double>(3, 1.0 / 60.0));
  EXPECT_TRUE(driver_.quitRequested());
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(engine_.frameCount(), 0u) << "the runner, not the driver, steps the engine";
}

TEST_F(DriverTest, TouchesReachTheInputOfTheNextFrame) {
  app::AddPlatformCommands(driver_);
  auto* probe = engine_.CreateGameObject("Probe")->AddComponent<PauseProbe>();
  // The numbers are the finger and then its position. The command only queues the touch for the
  // input; the probe sees it when the next frame runs Update.
  ASSERT_EQ(driver_.RunLine("touch down 1 100 200"), "");
  ASSERT_EQ(driver_.RunLine("frames 1"), "");
  EXPECT_EQ(probe->touches, 1);
  ASSERT_EQ(driver_.RunLine("touch up 1 100 200"), "");
  // The count is read after the second frame following the release, so this does not settle
  // whether a touch still counts in the frame where it ends.
  ASSERT_EQ(driver_.RunLine("frames 2"), "");
  EXPECT_EQ(probe->touches, 0);
  // In turn: an unknown action, a finger that is not a number, a missing coordinate, and a finger
  // number that is refused although the line is complete.
  for (const char* bad :
       {"touch press 1 0 0", "touch down one 0 0", "touch down 1 0", "touch down 12 0 0"})
    EXPECT_NE(driver_.RunLine(bad), "") << bad;
}

// The back key pressed and let go is one back press, seen in the next frame.
TEST_F(DriverTest, KeysReachTheInputOfTheNextFrame) {
  app::AddPlatformCommands(driver_);
  auto* probe = engine_.CreateGameObject("Probe")->AddComponent<PauseProbe>();
  // Escape and Back both act as the back key. Escape stays down for two frames, yet the total over
  // all six frames is 2, one for each press, so holding a key does not repeat it.
  for (const char* line : {"key down Escape", "frames 2", "key up Escape", "frames 2",
                           "key down Back", "frames 1", "key up Back", "frames 1"})
    ASSERT_EQ(driver_.RunLine(line), "") << line;
  EXPECT_EQ(probe->backs, 2);
  EXPECT_EQ(driver_.RunLine("key down Esc"), "key: \"Esc\" is not a key name");
  for (const char* bad : {"key press Escape", "key down", "key Escape", "key down Escape W"})
    EXPECT_NE(driver_.RunLine(bad), "") << bad;
}

}  // namespace

namespace {

TEST_F(DriverTest, JoystickHoldsAndLetsGo) {
  app::AddPlatformCommands(driver_);
  // This has to come before the stick is created, because the command looks for an active joystick
  // in the loaded scenes each time it runs.
  EXPECT_EQ(driver_.RunLine("joystick 0.5 0"),
            "joystick: there is no active joystick in the loaded scenes");
  engine::GameObject* canvas = engine_.CreateGameObject("HUD");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  joystick::Joystick* stick = joystick::Joystick::Create(canvas->transform(), {200, 200});
  ASSERT_NE(stick, nullptr);
  // The two values are the horizontal and vertical positions, and the full deflection of -1 is
  // accepted while 2 is refused below. A frame runs before they are read, so the test does not
  // rely on the stick changing at once.
  ASSERT_EQ(driver_.RunLine("joystick 0.5 -1"), "");
  ASSERT_EQ(driver_.RunLine("frames 1"), "");
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick->Vertical(), -1.0f);
  // Zero on both axes lets go of the stick. Without this command the earlier position would be
  // held, as frames alone do not release it.
  ASSERT_EQ(driver_.RunLine("joystick 0 0"), "");
  ASSERT_EQ(driver_.RunLine("frames 1"), "");
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
  for (const char* bad : {"joystick 2 0", "joystick left 0", "joystick 0.5"})
    EXPECT_NE(driver_.RunLine(bad).find("joystick expects"), std::string::npos) << bad;
}

}  // namespace

namespace {

TEST_F(DriverTest, AdsSettingsReachTheHouseNetwork) {
  app::AddPlatformCommands(driver_);
  EXPECT_EQ(driver_.RunLine("ads rewarded.fill 0"), "");
  EXPECT_EQ(driver_.RunLine("ads latency 1.5"), "");
  // The layers' messages carry their own name once, never "ads: ads".
  const std::pair<const char*, const char*> named[] = {
      {"ads fill lots", "ads fill: \"lots\" is not a fill rate"},
      {"ads weather sunny", "ads: unknown"},
      {"consent weather sunny", "consent: unknown setting \"weather\""},
      {"analytics weather sunny", "analytics: unknown setting \"weather\""},
  };
  for (const auto& [line, says] : named) {
    std::string err = driver_.RunLine(line);
    // The match is required at the start of the message, because a plain search would also accept
    // a text with a second prefix in front of it.
    EXPECT_EQ(err.rfind(says, 0), 0u) << line << " gave: " << err;
    EXPECT_EQ(err.find("ads: ads"), std::string::npos) << err;
    EXPECT_EQ(err.find("consent: consent"), std::string::npos) << err;
    EXPECT_EQ(err.find("analytics: analytics"), std::string::npos) << err;
  }
  // The word "now" is valid, so this fails only because no ad is open. "later" fails earlier, on
  // the form of the command, and gets the usage text instead.
  EXPECT_EQ(driver_.RunLine("ads close now"), "ads close: no full-screen ad is showing");
  EXPECT_EQ(driver_.RunLine("ads close later"), "ads expects: ads close now");
}

}  // namespace

namespace {

TEST_F(DriverTest, ConsentSettingsReachTheConsentLayer) {
  app::AddPlatformCommands(driver_);
  // The three results a setting can have: an empty string when it is accepted, a message starting
  // with "consent: " when its value is refused, and the "consent expects" usage text when the
  // value is left out.
  EXPECT_EQ(driver_.RunLine("consent form reject"), "");
  EXPECT_EQ(driver_.RunLine("consent updateError none"), "");
  std::string err = driver_.RunLine("consent form maybe");
  EXPECT_EQ(err.rfind("consent: ", 0), 0u) << err;
  EXPECT_NE(driver_.RunLine("consent region").find("consent expects"), std::string::npos);
}

}  // namespace

namespace {

// A run started past the boot scene still has the services the boot scene would have started:
// the level's first analytics event reaches the analytics service, and the kept objects stay.
TEST_F(ProgramTest, AStartedSceneHasTheKeptServicesRunning) {
  // The wait gives the level time to start and record its events before they are printed. The
  // scene line lists GamePlay as the only loaded scene, so the events do not depend on Boot being
  // loaded beside it.
  ProgramResult r = RunProgram("--headless --scene GamePlay --data-dir " + dir_.string() +
                               " --script " + WriteScript("wait 2\nprint scene\nprint events\n"));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("{\"scene\":\"GamePlay\",\"loaded\":[\"GamePlay\"]}"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"GPLevelStarted_Level_0\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Ads_RewardedRequested\""), std::string::npos) << r.out;
}

}  // namespace
