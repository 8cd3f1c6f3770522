#pragma once
// The scripted driver, headless or in a window: one command a line, run against the live engine.
// Every print is one JSON object on one line of `out`; errors name the line and stop the run.

#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Engine;
class Component;
struct TypeInfo;
}  // namespace engine

namespace app {

// Longer lines are refused: no command needs more, and a stream without line breaks must end.
inline constexpr size_t kMaxLineLength = 16 * 1024;

// Splits a script line into words: spaces separate, double quotes group, '#' outside quotes
// starts a comment. Returns an error text (an unterminated quote), empty on success.
std::string Tokenize(std::string_view line, std::vector<std::string>* words);

class ScriptDriver {
 public:
  // A command gets its arguments (without its own name) and returns an error text, or empty.
  using Command = std::function<std::string(const std::vector<std::string>& args)>;
  // A print target gets its arguments and fills the JSON object to print, or returns an error.
  using Print =
      std::function<std::string(const std::vector<std::string>& args, nlohmann::ordered_json* out)>;

  ScriptDriver(engine::Engine& engine, double step, std::ostream& out);

  // Later layers add their commands (touch, joystick, app, ads, consent, analytics) and prints
  // (events) here; a name given twice replaces the earlier one.
  void AddCommand(std::string name, Command command);
  void AddPrint(std::string what, Print print);

  // Runs a whole script. Returns 0 when every line ran (or a quit ended it), 1 on the first bad
  // line (also one too long, or holding control characters), after writing "NAME:LINE: message"
  // to the log, and 1 when a scene refused its content during the run.
  int Run(std::istream& script, std::string_view sourceName);
  // One line; an error text, or empty. Blank lines and comments do nothing.
  std::string RunLine(std::string_view line);
  bool quitRequested() const { return quit_; }

  // Runs one frame of `step` seconds; false when the run must end (its window was closed).
  using FrameRunner = std::function<bool(double step)>;

  // Frames at the driver's step. While suspended (the game in the background) real time passes
  // but no frame runs, as on a phone.
  void RunFrames(long frames);
  // Who runs a frame: the engine on its own (also when given an empty one) unless a window does
  // it and draws it.
  void SetFrameRunner(FrameRunner runner) { runner_ = std::move(runner); }
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }
  engine::Engine& engine() { return engine_; }

 private:
  std::string Frames(const std::vector<std::string>& a);
  std::string Wait(const std::vector<std::string>& a);
  std::string Call(const std::vector<std::string>& a);
  std::string Tap(const std::vector<std::string>& a);
  std::string SetPref(const std::vector<std::string>& a);
  std::string DoPrint(const std::vector<std::string>& a);
  std::string PrintObject(std::string_view kind, std::string_view path,
                          nlohmann::ordered_json* out);
  std::string PrintField(std::string_view kind, std::string_view typeDotField,
                         nlohmann::ordered_json* out);
  // The first active component of a registered type; error text when there is none.
  std::string FindTarget(std::string_view typeName, engine::Component** target,
                         const engine::TypeInfo** type);
  void Emit(const nlohmann::ordered_json& j);

  engine::Engine& engine_;
  double step_;
  std::ostream& out_;
  std::map<std::string, Command, std::less<>> commands_;
  std::map<std::string, Print, std::less<>> prints_;
  FrameRunner runner_;
  bool quit_ = false;
  bool suspended_ = false;
};

// JSON numbers as a person reads them: whole values without a fraction, others rounded to
// microseconds so that 75 frames of 1/60 s print as 1.25.
nlohmann::ordered_json JsonNumber(double v);

}  // namespace app
