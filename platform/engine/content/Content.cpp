#include "platform/engine/content/Content.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef KC_DEFAULT_CONTENT_DIR
#define KC_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {

using nlohmann::json;

std::filesystem::path ContentDir() {
  if (const char* env = std::getenv("KC_CONTENT_DIR"); env && *env) return env;
  return KC_DEFAULT_CONTENT_DIR;
}

namespace {
std::string Escape(std::string_view key) {
  // JSON pointer escaping, so a place can always be looked up again.
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

const char* TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "a whole number";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// nlohmann reports a byte offset; people look for a line and a column.
std::string LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return fmt::format("line {}, column {}", line, col);
}
}  // namespace

std::unique_ptr<ContentDoc> ContentDoc::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = fmt::format("{}: cannot be read", file.string());
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(file.string(), ss.str(), error);
}

std::unique_ptr<ContentDoc> ContentDoc::Parse(std::string name, std::string_view text, std::string* error) {
  try {
    json j = json::parse(text.begin(), text.end());
    return std::unique_ptr<ContentDoc>(new ContentDoc(std::move(name), std::move(j)));
  } catch (const json::parse_error& e) {
    // The library's message repeats the position in its own words; keep only its reason.
    std::string what = e.what();
    size_t colon = what.rfind(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    *error = fmt::format("{}: {}: not valid JSON: {}", name, LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0),
                         reason);
    return nullptr;
  }
}

std::string ContentDoc::Report(size_t max) const {
  std::string out;
  for (size_t i = 0; i < errors_.size() && i < max; ++i) {
    if (i) out += '\n';
    out += errors_[i];
  }
  if (errors_.size() > max) out += fmt::format("\n... and {} more", errors_.size() - max);
  return out;
}

// ---------------------------------------------------------------- nodes

void ContentNode::Fail(std::string_view what) const {
  if (doc_) doc_->AddError(fmt::format("{}: {}: {}", doc_->name(), place_.empty() ? "/" : place_, what));
}

void ContentNode::Fail(std::string_view key, std::string_view what) const {
  if (doc_) doc_->AddError(fmt::format("{}: {}/{}: {}", doc_->name(), place_, Escape(key), what));
}

bool ContentNode::Has(std::string_view key) const {
  return json_ && json_->is_object() && json_->contains(key);
}

const json* ContentNode::Field(std::string_view key, bool required) const {
  if (!json_) return nullptr;  // the parent's absence was reported already
  if (!json_->is_object()) {
    if (required) Fail(fmt::format("expected an object holding \"{}\", found {}", key, TypeName(*json_)));
    return nullptr;
  }
  auto it = json_->find(key);
  if (it == json_->end()) {
    if (required) Fail(key, "missing");
    return nullptr;
  }
  return &*it;
}

ContentNode ContentNode::Child(std::string_view key, bool optional) const {
  const json* j = Field(key, !optional);
  return ContentNode(doc_, j, place_ + "/" + Escape(key));
}

std::vector<ContentNode> ContentNode::Array(std::string_view key, bool optional) const {
  const json* j = Field(key, !optional);
  if (!j) return {};
  if (!j->is_array()) {
    Fail(key, fmt::format("expected an array, found {}", TypeName(*j)));
    return {};
  }
  return ContentNode(doc_, j, place_ + "/" + Escape(key)).Elements();
}

std::vector<ContentNode> ContentNode::Elements() const {
  std::vector<ContentNode> out;
  if (!json_ || !json_->is_array()) return out;
  for (size_t i = 0; i < json_->size(); ++i) out.push_back(ContentNode(doc_, &(*json_)[i], fmt::format("{}/{}", place_, i)));
  return out;
}

std::optional<float> ContentNode::ReadFloat(std::string_view key, bool required) const {
  const json* j = Field(key, required);
  if (!j) return std::nullopt;
  if (!j->is_number()) {
    Fail(key, fmt::format("expected a number, found {}", TypeName(*j)));
    return std::nullopt;
  }
  double d = j->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) {
    Fail(key, "the number is out of range");
    return std::nullopt;
  }
  return static_cast<float>(d);
}

float ContentNode::Float(std::string_view key) const { return ReadFloat(key, true).value_or(0.0f); }
float ContentNode::Float(std::string_view key, float def) const { return ReadFloat(key, false).value_or(def); }

int ContentNode::Int(std::string_view key, int def) const {
  const json* j = Field(key, false);
  if (!j) return def;
  return Int(key);
}

int ContentNode::Int(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return 0;
  if (!j->is_number_integer() && !j->is_number_unsigned()) {
    Fail(key, fmt::format("expected a whole number, found {}", TypeName(*j)));
    return 0;
  }
  if (j->is_number_unsigned() ? j->get<uint64_t>() > INT32_MAX
                              : (j->get<int64_t>() < INT32_MIN || j->get<int64_t>() > INT32_MAX)) {
    Fail(key, "the number does not fit in 32 bits");
    return 0;
  }
  return static_cast<int>(j->get<int64_t>());
}

bool ContentNode::Bool(std::string_view key, bool def) const {
  if (!Field(key, false)) return def;
  return Bool(key);
}

bool ContentNode::Bool(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return false;
  if (!j->is_boolean()) {
    Fail(key, fmt::format("expected true or false, found {}", TypeName(*j)));
    return false;
  }
  return j->get<bool>();
}

std::string ContentNode::String(std::string_view key, std::string_view def) const {
  if (!Field(key, false)) return std::string(def);
  return String(key);
}

std::string ContentNode::String(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return {};
  if (!j->is_string()) {
    Fail(key, fmt::format("expected a text, found {}", TypeName(*j)));
    return {};
  }
  return j->get<std::string>();
}

Vector3 ContentNode::Vec3(std::string_view key, Vector3 def) const {
  if (!Field(key, false)) return def;
  return Vec3(key);
}

Vector3 ContentNode::Vec3(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return {};
  if (!j->is_array() || j->size() != 3 || !(*j)[0].is_number() || !(*j)[1].is_number() || !(*j)[2].is_number()) {
    Fail(key, "expected three numbers [x, y, z]");
    return {};
  }
  return {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()};
}

Color ContentNode::Colour(std::string_view key, Color def) const {
  if (!Field(key, false)) return def;
  return Colour(key);
}

Color ContentNode::Colour(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return Color::white();
  if (j->is_string()) {
    const std::string s = j->get<std::string>();
    if (s.size() == 7 && s[0] == '#') {
      char* end = nullptr;
      unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
      if (end == s.c_str() + 7) return Color::Hex(static_cast<unsigned>(v));
    }
  } else if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
    bool numbers = true;
    for (auto& v : *j) numbers = numbers && v.is_number();
    if (numbers)
      return {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
              j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
  }
  Fail(key, "expected a colour: \"#RRGGBB\" or [r, g, b] or [r, g, b, a] in 0..1");
  return Color::white();
}

float ContentNode::FloatIn(std::string_view key, float lo, float hi) const {
  std::optional<float> v = ReadFloat(key, true);
  if (!v) return lo;
  if (*v < lo || *v > hi) {
    Fail(key, fmt::format("{} is outside {} to {}", *v, lo, hi));
    return std::clamp(*v, lo, hi);
  }
  return *v;
}

int ContentNode::IntIn(std::string_view key, int lo, int hi) const {
  if (!Field(key, true)) return lo;
  size_t before = doc_ ? doc_->errors().size() : 0;
  int v = Int(key);
  if (doc_ && doc_->errors().size() != before) return lo;
  if (v < lo || v > hi) {
    Fail(key, fmt::format("{} is outside {} to {}", v, lo, hi));
    return std::clamp(v, lo, hi);
  }
  return v;
}

int ContentNode::Choice(std::string_view key, std::initializer_list<std::string_view> names) const {
  const json* j = Field(key, true);
  if (!j) return 0;
  if (j->is_string()) {
    const std::string s = j->get<std::string>();
    int i = 0;
    for (std::string_view n : names) {
      if (n == s) return i;
      ++i;
    }
  }
  std::string list;
  for (std::string_view n : names) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", n);
  Fail(key, fmt::format("expected one of {}", list));
  return 0;
}

}  // namespace engine
