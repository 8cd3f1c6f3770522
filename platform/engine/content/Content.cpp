/*
 * Parses JSON text into a ContentDoc and hands out ContentNode handles whose reads record problems
 * instead of throwing. Load reads the bytes and passes them to Parse, which follows the parser's
 * events in a ParsePlace so that a failure can be located. The typed getters look their value up
 * through Field, and what goes wrong travels through Fail into the document's error list, which ok
 * and Report read afterwards. Nodes hold plain pointers to the document and into its tree, so the
 * ContentDoc must outlive every node taken from it.
 */
#include "platform/engine/content/Content.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/core/Log.h"

#ifndef KC_DEFAULT_CONTENT_DIR
#define KC_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {

using nlohmann::json;

std::filesystem::path ContentDir() {
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("KC_CONTENT_DIR"); env && *env) return env;
  return KC_DEFAULT_CONTENT_DIR;
}

namespace {
// Works in a single pass, so the '~' it writes is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string Escape(std::string_view key) {
  // JSON pointer escaping, so a place can always be looked up again.
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

const char* TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a text";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a whole number";
    case json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

// The library's own words without its "[json.exception...]" tag.
std::string LibraryReason(const std::exception& e) {
  // The view points into the exception's own text, so the result is copied out before returning. A
  // message without the tag passes through unchanged.
  std::string_view what = e.what();
  if (what.starts_with("[json.exception.")) {
    size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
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

std::unique_ptr<ContentDoc> ContentDoc::Load(const std::filesystem::path& file,
                                             std::string* error) {
  // Binary mode keeps the bytes as they are on disk, so the parser's offsets match the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = fmt::format("{}: cannot be read", file.string());
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(file.string(), ss.str(), error);
}

namespace {
// Where the parser stands, kept from its events, so that an error it raises in the middle of a
// value (a number too large for a double) can still be named by its JSON pointer.
class ParsePlace {
 public:
  // Thrown out of the parser's callback to stop the parse at once; Parse catches it and words the
  // error.
  struct TooDeep {};

  bool Event(int depth, json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // Counts the new container as an element of its parent, so it must run before the push
        // makes the container's own frame the innermost.
        Count();
        // The depth is checked while parsing, before anything walks the tree by recursion.
        if (depth > kMaxContentDepth) throw TooDeep{};
        frames_.push_back({event == json::parse_event_t::array_start, -1, false, {}});
        counted_ = false;
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // The closed container was counted in its parent when it opened, so only the flag is
        // cleared: the parent's next element is still to come.
        if (!frames_.empty()) frames_.pop_back();
        counted_ = false;
        break;
      case json::parse_event_t::key:
        if (!frames_.empty() && parsed.is_string()) {
          // The key stays until the next one replaces it, so it names the member whose value is
          // being read.
          frames_.back().key = parsed.get<std::string>();
          frames_.back().hasKey = true;
        }
        break;
      case json::parse_event_t::value:
        // This event comes once a plain value is complete, so the flag is cleared straight after
        // counting. A number that is out of range fails before its event and is therefore not
        // counted yet.
        Count();
        counted_ = false;
        break;
    }
    // Returning true keeps the value; false would make the parser drop it from the tree.
    return true;
  }

  // The pointer of the value being read when the parser stopped.
  std::string Pointer() const {
    // Walks from the outermost container inwards. For {"a": [1, 1e400]} the object's frame gives
    // "/a"; the array's index is still 0 from the first element, so the uncounted second one is
    // named as 1 and the result is "/a/1". When the depth check throws, the element has been
    // counted already and its index is used as it is.
    std::string out;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (f.array) {
        // In the innermost array, an element not yet counted is the one after the last.
        const long index = i + 1 == frames_.size() && !counted_ ? f.index + 1 : f.index;
        out += fmt::format("/{}", index);
      } else if (f.hasKey) {
        out += "/" + Escape(f.key);
      }
    }
    return out.empty() ? "/" : out;
  }

 private:
  struct Frame {
    bool array;
    long index;
    bool hasKey;
    std::string key;
  };
  void Count() {
    // A frame's index starts at -1, so its first element becomes 0. Members of an object are named
    // by key and leave the index alone.
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    counted_ = true;
  }
  std::vector<Frame> frames_;
  bool counted_ = false;  // the innermost array's element being read is counted already
};
}  // namespace

std::unique_ptr<ContentDoc> ContentDoc::Parse(std::string name, std::string_view text,
                                              std::string* error) {
  // Declared outside the try block so that the handlers can still ask where the parser stood.
  ParsePlace place;
  try {
    json j = json::parse(text.begin(), text.end(),
                         [&place](int depth, json::parse_event_t event, json& parsed) {
                           return place.Event(depth, event, parsed);
                         });
    // The constructor is private, which std::make_unique could not reach. The name is moved only
    // after parsing has succeeded, as the handlers below still print it.
    return std::unique_ptr<ContentDoc>(new ContentDoc(std::move(name), std::move(j)));
  } catch (const ParsePlace::TooDeep&) {
    *error = fmt::format("{}: {}: nested more than {} levels deep, deeper than any content needs",
                         name, place.Pointer(), kMaxContentDepth);
  } catch (const json::parse_error& e) {
    // The library's message repeats the position in its own words; keep only its reason.
    std::string what = e.what();
    size_t colon = what.rfind(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    *error = fmt::format("{}: {}: not valid JSON: {}", name,
                         LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0), Excerpt(reason, 200));
  } catch (const json::out_of_range& e) {
    // A number beyond what a double holds ("1e400"): the library gives no position of its own.
    *error = fmt::format("{}: {}: the number is out of range ({})", name, place.Pointer(),
                         Excerpt(LibraryReason(e), 200));
  } catch (const std::exception& e) {
    *error =
        fmt::format("{}: {}: cannot be read: {}", name, place.Pointer(), Excerpt(e.what(), 200));
  }
  // Reached from each handler above, after it has filled in the error.
  return nullptr;
}

// With 12 errors and a max of 10, the text holds the first ten lines and then "... and 2 more".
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
  // A default-made node has no document, so its failures are dropped. The root's place is empty
  // and is printed as "/".
  if (doc_)
    doc_->AddError(fmt::format("{}: {}: {}", doc_->name(), place_.empty() ? "/" : place_, what));
}

void ContentNode::Fail(std::string_view key, std::string_view what) const {
  if (doc_) doc_->AddError(fmt::format("{}: {}/{}: {}", doc_->name(), place_, Escape(key), what));
}

bool ContentNode::Has(std::string_view key) const {
  // A key whose value is null counts as present, so a typed read after this reports a mistyped
  // value, not a missing one.
  return json_ && json_->is_object() && json_->contains(key);
}

// The common lookup behind the getters: a pointer into the tree, or null when there is nothing to
// read. `required` decides whether an absence is reported; checking the value's type is left to
// the caller.
const json* ContentNode::Field(std::string_view key, bool required) const {
  if (!json_) return nullptr;  // the parent's absence was reported already
  // Reading an optional field of something that is not an object is quiet too, and the caller
  // falls back to its default.
  if (!json_->is_object()) {
    if (required)
      Fail(fmt::format("expected an object holding \"{}\", found {}", key, TypeName(*json_)));
    return nullptr;
  }
  auto it = json_->find(key);
  if (it == json_->end()) {
    if (required) Fail(key, "missing");
    return nullptr;
  }
  return &*it;
}

// A missing child still gets its place but no JSON. Reads through it then return early in Field,
// so one missing object gives one error and not one more for each of its fields.
ContentNode ContentNode::Child(std::string_view key, bool optional) const {
  const json* j = Field(key, !optional);
  return ContentNode(doc_, j, place_ + "/" + Escape(key));
}

std::vector<ContentNode> ContentNode::Array(std::string_view key, bool optional) const {
  const json* j = Field(key, !optional);
  if (!j) return {};
  // Being optional excuses only an absent field; one that is present with another type is an error
  // either way.
  if (!j->is_array()) {
    Fail(key, fmt::format("expected an array, found {}", TypeName(*j)));
    return {};
  }
  return ContentNode(doc_, j, place_ + "/" + Escape(key)).Elements();
}

std::vector<ContentNode> ContentNode::Elements() const {
  std::vector<ContentNode> out;
  // Quiet when this node is not an array; Array does the reporting for fields.
  if (!json_ || !json_->is_array()) return out;
  for (size_t i = 0; i < json_->size(); ++i)
    out.push_back(ContentNode(doc_, &(*json_)[i], fmt::format("{}/{}", place_, i)));
  return out;
}

std::optional<float> ContentNode::ReadFloat(std::string_view key, bool required) const {
  const json* j = Field(key, required);
  if (!j) return std::nullopt;
  if (!j->is_number()) {
    Fail(key, fmt::format("expected a number, found {}", TypeName(*j)));
    return std::nullopt;
  }
  // Checked as a double before narrowing, because converting a value such as 1e39 to float is
  // undefined behaviour. Whole numbers are accepted too: 3 reads as 3.0.
  double d = j->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) {
    Fail(key, "the number is out of range");
    return std::nullopt;
  }
  return static_cast<float>(d);
}

float ContentNode::Float(std::string_view key) const {
  return ReadFloat(key, true).value_or(0.0f);
}
// A mistyped value also gives `def` here, besides recording its error.
float ContentNode::Float(std::string_view key, float def) const {
  return ReadFloat(key, false).value_or(def);
}

int ContentNode::Int(std::string_view key, int def) const {
  const json* j = Field(key, false);
  if (!j) return def;
  // Once the field is present the required read takes over, so a mistyped value gives 0 and not
  // `def`. The optional Bool, String, Vec3 and Colour reads work the same way, each with its own
  // fallback.
  return Int(key);
}

int ContentNode::Int(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return 0;
  // Goes by how the number is written: 3 is accepted, but 3.0 is parsed as a floating-point value
  // and refused.
  if (!j->is_number_integer() && !j->is_number_unsigned()) {
    Fail(key, fmt::format("expected a whole number, found {}", TypeName(*j)));
    return 0;
  }
  // Unsigned values are compared as unsigned first: read as int64_t, 18446744073709551615 would
  // turn into -1 and pass the range test.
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
  // No conversion takes place: 0, 1 and "true" are errors.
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

namespace {
// A JSON number as a float, when it is one: finite and within what a float holds.
bool AsFloat(const json& v, float* out) {
  // On failure `out` is left untouched, so callers must look at the result before using it.
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
  *out = static_cast<float>(d);
  return true;
}
}  // namespace

Vector3 ContentNode::Vec3(std::string_view key) const {
  const json* j = Field(key, true);
  if (!j) return {};
  // The types are settled before the loop, so a failure inside it can only be about range, and its
  // message can name the axis.
  if (!j->is_array() || j->size() != 3 || !(*j)[0].is_number() || !(*j)[1].is_number() ||
      !(*j)[2].is_number()) {
    Fail(key, "expected three numbers [x, y, z]");
    return {};
  }
  float v[3];
  for (size_t i = 0; i < 3; ++i)
    if (!AsFloat((*j)[i], &v[i])) {
      Fail(key, fmt::format("its {} is beyond what a float holds", "xyz"[i]));
      return {};
    }
  return {v[0], v[1], v[2]};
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
    // Each digit is checked beforehand because strtoul would stop quietly at the first bad one.
    // The cast is needed since isxdigit is undefined for negative char values.
    if (s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        }))
      return Color::Hex(static_cast<unsigned>(std::strtoul(s.c_str() + 1, nullptr, 16)));
  } else if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
    // Alpha starts at 1, so a colour of three numbers is opaque.
    float c[4] = {0, 0, 0, 1};
    bool inRange = true;
    for (size_t i = 0; i < j->size(); ++i)
      inRange = inRange && AsFloat((*j)[i], &c[i]) && c[i] >= 0 && c[i] <= 1;
    if (inRange) return {c[0], c[1], c[2], c[3]};
  }
  // Texts of the wrong form, arrays of the wrong length or range, and other types all end up here.
  Fail(key, "expected a colour: \"#RRGGBB\" or [r, g, b] or [r, g, b, a] in 0..1");
  return Color::white();
}

float ContentNode::FloatIn(std::string_view key, float lo, float hi) const {
  std::optional<float> v = ReadFloat(key, true);
  // Missing or mistyped gives `lo`, keeping the result in range. A value outside is reported and
  // then clamped: 12 in 0 to 10 gives 10. `lo` must not exceed `hi`, which std::clamp requires.
  if (!v) return lo;
  if (*v < lo || *v > hi) {
    Fail(key, fmt::format("{} is outside {} to {}", *v, lo, hi));
    return std::clamp(*v, lo, hi);
  }
  return *v;
}

int ContentNode::IntIn(std::string_view key, int lo, int hi) const {
  if (!Field(key, true)) return lo;
  // Int gives 0 both for a real 0 and for a failure, so a grown error count is what tells them
  // apart. Without this a mistyped value could be reported a second time as out of range.
  size_t before = doc_ ? doc_->errors().size() : 0;
  int v = Int(key);
  if (doc_ && doc_->errors().size() != before) return lo;
  if (v < lo || v > hi) {
    Fail(key, fmt::format("{} is outside {} to {}", v, lo, hi));
    return std::clamp(v, lo, hi);
  }
  return v;
}

// The result is a position in `names`, so callers depend on the order they list them in. An error
// also gives 0, the same as the first name; only the document's errors show the difference.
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
