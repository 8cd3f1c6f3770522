/*
 * Plays a text script against the engine, one command a line. Run reads a line, RunLine splits it
 * with Tokenize and looks its first word up in commands_; print looks further in prints_, and Emit
 * writes the result as one line of JSON. Handlers return an empty string for success or the error
 * text, and the first error ends the run with 1. The frames and wait commands move the game on
 * through RunFrames, which stops early once quit_ is set. Commands and prints from other layers
 * must be added before Run reaches a line that uses them.
 */
#include "app/ScriptDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "platform/engine/core/Application.h"
#include "platform/engine/core/CharConv.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/storage/Prefs.h"

namespace app {

using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::Registry;
using engine::TypeInfo;
using engine::Value;
using json = nlohmann::ordered_json;

namespace {
constexpr long kMaxFrames = 10'000'000;  // about two days of play at 60 frames a second

std::string Usage(std::string_view cmd, std::string_view form) {
  return fmt::format("{} expects: {}", cmd, form);
}

// The whole word must be the number: "12x" stops at the x and is refused, as are an empty word, a
// leading plus and a value too large for long.
bool ParseLong(std::string_view s, long* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Infinity and nan are refused here because nan would slip through a caller's range test: nan < 0
// and nan > limit are both false.
bool ParseDouble(std::string_view s, double* out) {
  auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(*out);
}

// A component stands for the object it sits on. A null pointer gives null, since dynamic_cast
// passes null through, and so does an Object of another kind.
GameObject* AsGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
  return nullptr;
}

// The text a label shows: a component with a "text" field, on the object or the component itself.
bool LabelText(Object* o, std::string* text) {
  // Reads through the registry, so a label type needs no mention here. A "text" field that holds
  // something other than a string does not count, and the search goes on.
  auto readFrom = [&](Component& c) {
    const TypeInfo* t = Registry::Find(c.TypeName());
    const engine::FieldInfo* f = t ? t->FindField("text") : nullptr;
    if (!f) return false;
    Value v = f->read(c);
    if (auto* s = std::get_if<std::string>(&v)) {
      *text = *s;
      return true;
    }
    return false;
  };
  // The component itself comes before its neighbours, so a reference to one label prints that
  // label even when its object carries several.
  if (auto* c = dynamic_cast<Component*>(o); c && readFrom(*c)) return true;
  if (GameObject* go = AsGameObject(o))
    for (auto& c : go->components())
      if (readFrom(*c)) return true;
  return false;
}
}  // namespace

// Whole numbers print without a fraction (3.0 gives 3), and others are rounded to six decimals, so
// a 32-bit 0.1, which widens to 0.10000000149, prints as 0.1. The 1e15 bound keeps the cast well
// inside int64_t; nan and infinity fail that test and stay doubles.
json JsonNumber(double v) {
  if (std::fabs(v) < 1e15 && v == std::floor(v)) return static_cast<int64_t>(v);
  return std::round(v * 1e6) / 1e6;
}

// Splits on spaces, tabs and carriage returns, the last so that files with CRLF line ends work.
// After an error, words may still hold the arguments found before it, so the caller must drop
// them.
std::string Tokenize(std::string_view line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Seen only where a word would start, so a # inside a word is kept: a#b is one argument.
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      size_t end = line.find('"', i + 1);
      // There are no escapes: the next double quote ends the argument, so an argument cannot
      // contain one.
      if (end == std::string_view::npos) return "a double quote is not closed";
      // An empty pair of quotes gives an empty argument, which is how set-pref can store an empty
      // string.
      word = std::string(line.substr(i + 1, end - i - 1));
      i = end + 1;
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        return "a closing double quote must end its argument";
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
        if (line[end] == '"') return "a double quote may only start an argument";
        ++end;
      }
      word = std::string(line.substr(i, end - i));
      i = end;
    }
    words->push_back(std::move(word));
  }
  return {};
}

// The handlers capture this, so the driver must stay at its address for as long as they can be
// called.
ScriptDriver::ScriptDriver(engine::Engine& engine, double step, std::ostream& out)
    : engine_(engine), step_(step), out_(out) {
  AddCommand("frames", [this](auto& a) { return Frames(a); });
  AddCommand("wait", [this](auto& a) { return Wait(a); });
  AddCommand("call", [this](auto& a) { return Call(a); });
  AddCommand("tap", [this](auto& a) { return Tap(a); });
  AddCommand("set-pref", [this](auto& a) { return SetPref(a); });
  AddCommand("print", [this](auto& a) { return DoPrint(a); });
  // Only raises the flag. The loop in Run sees it once this command has returned and reads no
  // further line, but the checks after the loop still decide the exit code.
  AddCommand("quit", [this](auto& a) -> std::string {
    if (!a.empty()) return Usage("quit", "quit");
    quit_ = true;
    return {};
  });

  AddPrint("scene", [this](auto& a, json* j) -> std::string {
    if (!a.empty()) return Usage("print scene", "print scene");
    json loaded = json::array();
    for (auto* s : engine_.loadedScenes()) loaded.push_back(s->name());
    *j = {{"scene", engine_.activeScene() ? engine_.activeScene()->name() : ""},
          {"loaded", loaded}};
    return {};
  });
  AddPrint("time", [this](auto& a, json* j) -> std::string {
    if (!a.empty()) return Usage("print time", "print time");
    *j = json::object();
    (*j)["time"] = JsonNumber(engine_.time());
    (*j)["unscaledTime"] = JsonNumber(engine_.unscaledTime());
    (*j)["realtime"] = JsonNumber(engine_.realtimeSinceStartup());
    (*j)["timeScale"] = JsonNumber(engine_.timeScale());
    (*j)["frame"] = engine_.frameCount();
    return {};
  });
  AddPrint("prefs", [](auto& a, json* j) -> std::string {
    if (!a.empty()) return Usage("print prefs", "print prefs");
    // Going through text gives a separate ordered_json copy, so the rounding below changes what is
    // printed and not what is stored.
    json prefs = json::parse(engine::Prefs::ToJson().dump());
    // Stored floats are 32-bit; print them as a person would read them back.
    for (auto& [key, entry] : prefs.items())
      if (entry.contains("float")) entry["float"] = JsonNumber(static_cast<double>(entry["float"]));
    *j = {{"prefs", prefs}};
    return {};
  });
  // The lambda keeps the bare pointer, which is fine because string literals live as long as the
  // program.
  for (const char* kind : {"text", "active", "value"}) {
    AddPrint(kind, [this, kind](auto& a, json* j) -> std::string {
      if (a.size() != 1)
        return Usage(fmt::format("print {}", kind),
                     fmt::format("print {} Type.field, Type.field@PATH or PATH", kind));
      return PrintField(kind, a[0], j);
    });
  }
  AddPrint("position", [this](auto& a, json* j) -> std::string {
    if (a.size() != 1) return Usage("print position", "print position PATH");
    GameObject* go = engine_.FindByPath(a[0]);
    if (!go) return fmt::format("print position: no object at \"{}\"", a[0]);
    const engine::Vector3 p = go->transform().position();
    *j = {{"position", {JsonNumber(p.x), JsonNumber(p.y), JsonNumber(p.z)}},
          {"yaw", JsonNumber(go->transform().eulerAngles().y)}};
    return {};
  });
}

// A name that is already there is replaced, so a later registration wins over a built-in command.
void ScriptDriver::AddCommand(std::string name, Command command) {
  commands_[std::move(name)] = std::move(command);
}
void ScriptDriver::AddPrint(std::string what, Print print) {
  prints_[std::move(what)] = std::move(print);
}

namespace {
// TooLong is kept apart from End so that Run reports it as an error instead of taking it for the
// end of the script.
enum class LineRead { Line, End, TooLong };

// One line, at most kMaxLineLength bytes: a stream without line breaks (/dev/zero) must not grow
// a line without end.
LineRead ReadLine(std::istream& in, std::string* line) {
  line->clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf) return LineRead::End;
  for (;;) {
    const int c = buf->sbumpc();
    // A last line without a line break is still handed out; the next call then finds nothing and
    // returns End.
    if (c == std::char_traits<char>::eof()) return line->empty() ? LineRead::End : LineRead::Line;
    if (c == '\n') return LineRead::Line;
    // Tested before the byte is added, so a line of exactly kMaxLineLength bytes followed by a
    // line break is accepted.
    if (line->size() >= kMaxLineLength) return LineRead::TooLong;
    line->push_back(static_cast<char>(c));
  }
}
}  // namespace

// Returns 0 when the script ran to its end or to quit, and 1 otherwise. Lines are counted from 1
// with blank and comment lines included, so the number in a message matches an editor's.
int ScriptDriver::Run(std::istream& script, std::string_view sourceName) {
  std::string line;
  int number = 0;
  while (!quit_) {
    const LineRead read = ReadLine(script, &line);
    if (read == LineRead::End) break;
    ++number;
    std::string err;
    if (read == LineRead::TooLong) {
      err =
          fmt::format("the line is longer than {} characters; a script is one short command a line",
                      kMaxLineLength);
    } else {
      // A byte-order mark that an editor put before the first command is not part of it.
      std::string_view text(line);
      if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
      // The cast to unsigned matters where char is signed: bytes of UTF-8 text from 0x80 up would
      // otherwise be negative and count as below 0x20. Tab and carriage return pass because
      // Tokenize treats them as blanks.
      const auto control = std::find_if(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\r') || u == 0x7f;
      });
      if (control != text.end())
        err = fmt::format("the line holds the control character \\x{:02x}; a script is plain text",
                          static_cast<unsigned char>(*control));
      else
        err = RunLine(text);
    }
    if (!err.empty()) {
      // Whatever the line held, the message is one readable line of sane length.
      engine::Log::Error("{}:{}: {}", sourceName, number, engine::Excerpt(err, 300));
      return 1;
    }
  }
  if (script.bad()) {
    engine::Log::Error("{}:{}: the script cannot be read on", sourceName, number + 1);
    return 1;
  }
  // Reached after quit too, so a script whose commands all succeeded still fails when content was
  // refused. Without a line break in the report, find gives npos and substr takes the whole text.
  if (const std::string& refused = engine::Application::refusedContent(); !refused.empty()) {
    // The whole report was logged when it happened; its first problem is enough here.
    engine::Log::Error(
        "{}: the script ran, but the game refused its content: {}", sourceName,
        engine::Excerpt(std::string_view(refused).substr(0, refused.find('\n')), 300));
    return 1;
  }
  return 0;
}

// A blank line or a lone comment has no words and counts as success.
std::string ScriptDriver::RunLine(std::string_view line) {
  std::vector<std::string> words;
  if (std::string err = Tokenize(line, &words); !err.empty()) return err;
  if (words.empty()) return {};
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) return fmt::format("unknown command \"{}\"", words[0]);
  std::vector<std::string> args(words.begin() + 1, words.end());
  // An exception from a handler becomes this line's error, so it is reported with the source and
  // line number like any other and ends the run in the ordinary way.
  try {
    return it->second(args);
  } catch (const std::exception& e) {
    return fmt::format("{} failed: {}", words[0], e.what());
  }
}

// The one place where script time passes. quit_ is looked at before each frame, so a quit in the
// middle of "frames 600" drops the remaining ones.
void ScriptDriver::RunFrames(long frames) {
  for (long i = 0; i < frames && !quit_; ++i) {
    // While the game is in the background the step goes to the engine as real time only. Each pass
    // still counts as one of the requested frames.
    if (suspended_) {
      engine_.PassRealTimeWithoutFrames(step_);
      continue;
    }
    bool goOn = true;
    // A runner, when set, takes the place of the plain engine step, and its false ends the script
    // just as the game's own quit request does.
    if (runner_) {
      goOn = runner_(step_);
    } else {
      engine_.Step(step_);
    }
    if (!goOn || engine::Application::quitRequested()) quit_ = true;
  }
}

std::string ScriptDriver::Frames(const std::vector<std::string>& a) {
  long n = 0;
  if (a.size() != 1 || !ParseLong(a[0], &n) || n < 0 || n > kMaxFrames)
    return Usage("frames", fmt::format("frames N, with N a whole number from 0 to {}", kMaxFrames));
  RunFrames(n);
  return {};
}

std::string ScriptDriver::Wait(const std::vector<std::string>& a) {
  double s = 0;
  // Bounds the wait by the frames it would take: at a step of 1/60, 10,000,000 frames allow about
  // 166,666 seconds.
  if (a.size() != 1 || !ParseDouble(a[0], &s) || s < 0 || s / step_ > kMaxFrames)
    return Usage("wait", "wait S, with S seconds (0 or more)");
  const double until = engine_.realtimeSinceStartup() + s;
  long guard = 0;
  // The small slack absorbs rounding: sixty steps of 1/60 can add up to slightly less than 1, and
  // "wait 1" would then run a 61st frame. The guard ends the loop even if the clock does not
  // advance.
  while (!quit_ && engine_.realtimeSinceStartup() + 1e-9 < until && guard++ < kMaxFrames)
    RunFrames(1);
  return {};
}

// On an error *type may be set while *target is null, so callers use neither unless the returned
// text is empty.
std::string ScriptDriver::FindTarget(std::string_view typeName, Component** target,
                                     const TypeInfo** type) {
  *type = Registry::Find(typeName);
  if (!*type) return fmt::format("unknown type \"{}\"", typeName);
  *target = engine_.FindComponentOfType(**type);
  if (!*target) return fmt::format("no active {} in the loaded scenes", typeName);
  return {};
}

std::string ScriptDriver::Call(const std::vector<std::string>& a) {
  if (a.empty()) return Usage("call", "call Type.Operation [ARG...]");
  size_t dot = a[0].find('.');
  // The first dot splits the word, and both sides must be non-empty. "A.b.c" means type A and
  // operation "b.c".
  if (dot == std::string::npos || dot == 0 || dot + 1 == a[0].size())
    return Usage("call", "call Type.Operation [ARG...]");
  Component* target = nullptr;
  const TypeInfo* type = nullptr;
  if (std::string err = FindTarget(std::string_view(a[0]).substr(0, dot), &target, &type);
      !err.empty())
    return err;
  std::vector<std::string> args(a.begin() + 1, a.end());
  // The arguments go on as plain words; their number and form are not checked here, and whatever
  // text Invoke returns becomes the command's result.
  return Registry::Invoke(*target, *type, std::string_view(a[0]).substr(dot + 1), args);
}

std::string ScriptDriver::Tap(const std::vector<std::string>& a) {
  if (a.size() != 1) return Usage("tap", "tap Root/Child/Button");
  GameObject* obj = engine_.FindByPath(a[0]);
  if (!obj) return fmt::format("no object at \"{}\"", a[0]);
  // Checked on the whole hierarchy, so a button under a hidden parent is refused as well.
  if (!obj->activeInHierarchy())
    return fmt::format("\"{}\" is not active, so it cannot be tapped", a[0]);
  // Anything whose registered type has a Press operation counts as a button, and the first such
  // component gets the call. No screen position is involved.
  for (auto& c : obj->components()) {
    const TypeInfo* t = Registry::Find(c->TypeName());
    if (t && t->FindOperation("Press")) return Registry::Invoke(*c, *t, "Press", {});
  }
  return fmt::format("\"{}\" has no button", a[0]);
}

std::string ScriptDriver::SetPref(const std::vector<std::string>& a) {
  const char* form = "set-pref KEY int|float|string VALUE";
  if (a.size() != 3) return Usage("set-pref", form);
  const std::string& key = a[0];
  if (key.empty()) return "set-pref: the key is empty";
  if (a[1] == "int") {
    Value v;
    if (std::string err = engine::ParseArg(engine::ArgKind::Int, a[2], &v); !err.empty())
      return "set-pref: " + err;
    engine::Prefs::SetInt(key, static_cast<int32_t>(std::get<int64_t>(v)));
  } else if (a[1] == "float") {
    Value v;
    if (std::string err = engine::ParseArg(engine::ArgKind::Float, a[2], &v); !err.empty())
      return "set-pref: " + err;
    const auto f = static_cast<float>(std::get<double>(v));
    // A number can be finite as a double and still too large once narrowed: 1e39 becomes infinity,
    // as a float ends near 3.4e38.
    if (!std::isfinite(f)) return fmt::format("set-pref: {} is beyond what a float holds", a[2]);
    engine::Prefs::SetFloat(key, f);
  } else if (a[1] == "string") {
    engine::Prefs::SetString(key, a[2]);
  } else {
    return fmt::format("set-pref: the type must be int, float or string, not \"{}\"", a[1]);
  }
  return {};
}

std::string ScriptDriver::DoPrint(const std::vector<std::string>& a) {
  if (a.empty())
    return Usage("print", "print scene|time|prefs|events|text T.f|active T.f|value T.f");
  auto it = prints_.find(a[0]);
  if (it == prints_.end()) return fmt::format("print: unknown target \"{}\"", a[0]);
  json j;
  std::vector<std::string> rest(a.begin() + 1, a.end());
  // The JSON is written only after the print succeeded, so a failing print leaves nothing on the
  // output.
  if (std::string err = it->second(rest, &j); !err.empty()) return err;
  Emit(j);
  return {};
}

// Handles the bare path form of print text, active and value. Any kind other than the first two
// falls through to the value search.
std::string ScriptDriver::PrintObject(std::string_view kind, std::string_view path, json* out) {
  GameObject* go = engine_.FindByPath(path);
  if (!go) return fmt::format("print {}: no object at \"{}\"", kind, path);
  if (kind == "active") {
    *out = {{"active", go->activeInHierarchy()}};
    return {};
  }
  if (kind == "text") {
    std::string text;
    if (!LabelText(go, &text)) return fmt::format("print text: \"{}\" has no text", path);
    *out = {{"text", text}};
    return {};
  }
  // value: a slider's value, else an image's fill.
  for (const char* name : {"value", "fillAmount"})
    for (auto& c : go->components()) {
      // Names are the outer loop, so a "value" on any component wins over a "fillAmount", whatever
      // order the components are in. A field of that name that is not a double is passed over.
      const TypeInfo* t = Registry::Find(c->TypeName());
      const engine::FieldInfo* f = t ? t->FindField(name) : nullptr;
      if (!f) continue;
      Value v = f->read(*c);
      if (auto* d = std::get_if<double>(&v)) {
        *out = {{"value", JsonNumber(*d)}};
        return {};
      }
    }
  return fmt::format("print value: \"{}\" has no slider or image fill", path);
}

std::string ScriptDriver::PrintField(std::string_view kind, std::string_view typeDotField,
                                     json* out) {
  // Type.field@PATH: the component of that type on the object at PATH.
  std::string_view path;
  if (size_t at = typeDotField.find('@'); at != std::string_view::npos) {
    path = typeDotField.substr(at + 1);
    typeDotField = typeDotField.substr(0, at);
    if (path.empty())
      return fmt::format("print {}: nothing after @ in \"{}@\"", kind, typeDotField);
  }
  // Without a dot this is npos, and substr then takes the whole text as the type name. "HUD/Score"
  // thus reaches the path test below in one piece.
  size_t dot = typeDotField.find('.');
  const std::string_view typeName = typeDotField.substr(0, dot);
  // Not Type.field (no registered type before the dot): a hierarchy path, as tap takes.
  if (path.empty() && (typeName.find('/') != std::string_view::npos || !Registry::Find(typeName)))
    return PrintObject(kind, typeDotField, out);
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == typeDotField.size())
    return fmt::format("print {}: expected Type.field, got \"{}\"", kind, typeDotField);
  Component* target = nullptr;
  const TypeInfo* type = nullptr;
  if (path.empty()) {
    if (std::string err = FindTarget(typeName, &target, &type); !err.empty()) return err;
  } else {
    type = Registry::Find(typeName);
    if (!type) return fmt::format("unknown type \"{}\"", typeName);
    GameObject* go = engine_.FindByPath(path);
    if (!go) return fmt::format("print {}: no object at \"{}\"", kind, path);
    // Compares exact registered names, so a component of a derived type does not match. If the
    // object has several of the type, the last one is used.
    for (auto& c : go->components())
      if (c->TypeName() == type->name) target = c.get();
    if (!target) return fmt::format("print {}: \"{}\" has no {}", kind, path, typeName);
  }
  std::string_view fieldName = typeDotField.substr(dot + 1);
  const engine::FieldInfo* field = type->FindField(fieldName);
  if (!field) return fmt::format("{} has no field \"{}\"", type->name, fieldName);
  Value v = field->read(*target);

  if (kind == "value") {
    // One overload for each kind of value a field can hold. An object reference has no plain JSON
    // form, so it reports through err, which is tested before the result is used.
    struct V {
      std::string* err;
      json operator()(std::monostate) const { return nullptr; }
      json operator()(bool b) const { return b; }
      json operator()(int64_t i) const { return i; }
      json operator()(double d) const { return JsonNumber(d); }
      json operator()(const std::string& s) const { return s; }
      json operator()(Object*) const {
        *err = "refers to an object; use print active or print text";
        return nullptr;
      }
    };
    std::string err;
    json j = std::visit(V{&err}, v);
    if (!err.empty()) return fmt::format("{}: {}", typeDotField, err);
    *out = {{"value", j}};
    return {};
  }

  // Two levels of null: obj is null when the field is not an object reference at all, and *obj is
  // null when it is one that points at nothing. The messages below keep these apart.
  Object* const* obj = std::get_if<Object*>(&v);
  if (kind == "text") {
    // A string field prints its own content; any other field must refer to an object that shows
    // text.
    if (auto* s = std::get_if<std::string>(&v)) {
      *out = {{"text", *s}};
      return {};
    }
    std::string text;
    if (!obj || !*obj) return fmt::format("{} does not refer to a label", typeDotField);
    if (!LabelText(*obj, &text))
      return fmt::format("{} refers to an object with no text", typeDotField);
    *out = {{"text", text}};
    return {};
  }
  // active
  if (!obj) return fmt::format("{} is not an object field", typeDotField);
  if (!*obj) return fmt::format("{} refers to nothing (unset or destroyed)", typeDotField);
  GameObject* go = AsGameObject(*obj);
  if (!go) return fmt::format("{} is not a scene object", typeDotField);
  *out = {{"active", go->activeInHierarchy()}};
  return {};
}

// dump without an indent gives a single line, with line breaks inside strings escaped, and the
// flush lets a program reading the pipe see each result at once. Text that is not valid UTF-8
// makes dump throw before anything is written, and RunLine turns that into the line's error.
void ScriptDriver::Emit(const json& j) {
  out_ << j.dump() << '\n';
  out_.flush();
}

}  // namespace app
