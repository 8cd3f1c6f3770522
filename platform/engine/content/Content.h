#pragma once
// Reading scene data from content/: JSON documents whose readers name the file, the place and
// what is wrong. A reader never throws; a missing or mistyped value is recorded as an error and a
// safe value is returned, so a builder can read a whole document and then refuse it with every
// problem listed at once.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"

namespace engine {

// Content nested deeper than this is refused while it is parsed: nothing the game reads comes near
// it, and every reader after the parser may walk the tree by recursion.
inline constexpr int kMaxContentDepth = 100;

// The content folder: $KC_CONTENT_DIR when set, else the folder the build was made from.
std::filesystem::path ContentDir();

class ContentDoc;

// A place in a document. Reading through a node that is missing yields defaults and errors.
class ContentNode {
 public:
  ContentNode() = default;

  // Where this node is, as a JSON pointer ("/levels/3/levelTime").
  const std::string& place() const { return place_; }
  bool exists() const { return json_ != nullptr; }
  bool Has(std::string_view key) const;
  bool IsArray() const { return json_ && json_->is_array(); }
  bool IsObject() const { return json_ && json_->is_object(); }
  const nlohmann::json* raw() const { return json_; }

  // A child object or array; a missing one is an error unless `optional`.
  ContentNode Child(std::string_view key, bool optional = false) const;
  // The elements of an array field (an error, and none, when it is not an array).
  std::vector<ContentNode> Array(std::string_view key, bool optional = false) const;
  // The elements of this node when it is an array.
  std::vector<ContentNode> Elements() const;

  // Required values: missing or mistyped is an error and gives the type's zero.
  float Float(std::string_view key) const;
  int Int(std::string_view key) const;
  bool Bool(std::string_view key) const;
  std::string String(std::string_view key) const;
  Vector3 Vec3(std::string_view key) const;
  Color Colour(std::string_view key) const;
  // Optional values: missing gives `def` quietly; present but mistyped is still an error.
  float Float(std::string_view key, float def) const;
  int Int(std::string_view key, int def) const;
  bool Bool(std::string_view key, bool def) const;
  std::string String(std::string_view key, std::string_view def) const;
  Vector3 Vec3(std::string_view key, Vector3 def) const;
  Color Colour(std::string_view key, Color def) const;

  // Range and choice checks on required values.
  float FloatIn(std::string_view key, float lo, float hi) const;
  int IntIn(std::string_view key, int lo, int hi) const;
  // The index of the value among `names`; an error (and 0) for any other text.
  int Choice(std::string_view key, std::initializer_list<std::string_view> names) const;

  // Records an error at this node's place (or at one of its fields).
  void Fail(std::string_view what) const;
  void Fail(std::string_view key, std::string_view what) const;

 private:
  friend class ContentDoc;
  ContentNode(ContentDoc* doc, const nlohmann::json* j, std::string place)
      : doc_(doc), json_(j), place_(std::move(place)) {}
  const nlohmann::json* Field(std::string_view key, bool required) const;
  std::optional<float> ReadFloat(std::string_view key, bool required) const;

  ContentDoc* doc_ = nullptr;
  const nlohmann::json* json_ = nullptr;
  std::string place_;
};

class ContentDoc {
 public:
  // Null, with `error` naming the file and the line and column, when it cannot be read or parsed.
  static std::unique_ptr<ContentDoc> Load(const std::filesystem::path& file, std::string* error);
  static std::unique_ptr<ContentDoc> Parse(std::string name, std::string_view text,
                                           std::string* error);

  ContentNode Root() { return ContentNode(this, &json_, ""); }
  const std::string& name() const { return name_; }
  bool ok() const { return errors_.empty(); }
  // Every problem found so far, each "file: /place: what".
  const std::vector<std::string>& errors() const { return errors_; }
  // The problems as one message, the first few of them.
  std::string Report(size_t max = 10) const;

 private:
  friend class ContentNode;
  ContentDoc(std::string name, nlohmann::json j) : name_(std::move(name)), json_(std::move(j)) {}
  void AddError(std::string e) { errors_.push_back(std::move(e)); }
  std::string name_;
  nlohmann::json json_;
  std::vector<std::string> errors_;
};

}  // namespace engine
