#pragma once
// The persistent preference store: 32-bit ints, floats and strings by key, each read naming its
// default. One key may hold a value of each type at once. Backed by one SQLite file; every write is
// durable when it returns, and reads come from a cache loaded at open.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The store's file inside a data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";

// `override` when not empty (the --data-dir flag), else $XDG_DATA_HOME/kitchen-courier, else
// ~/.local/share/kitchen-courier.
std::filesystem::path DefaultDataDir(const std::string& override);

class PrefsStore {
 public:
  // Never returns null. When `file` cannot be used the store lives in memory (IsPersistent() is
  // false); a damaged file is first moved aside next to itself and replaced by a fresh store.
  // `message`, when given, receives what went wrong, or is cleared when nothing did.
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file,
                                          std::string* message = nullptr);
  static std::unique_ptr<PrefsStore> InMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  bool IsPersistent() const { return db_ != nullptr; }
  // Why progress cannot be saved, in words a player reads ("the disk is full"), or empty. A
  // store that cannot be written but can be read keeps what was saved, read-only.
  const std::string& saveProblem() const { return saveProblem_; }
  bool IsReadOnly() const { return readOnly_; }
  // Empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }

  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  bool HasKey(std::string_view key) const;

  // Each write changes only its own type's value under the key. It returns false when the file
  // could not be written (logged); the value is still kept for the rest of the run. A write that
  // meets another connection's lock is tried again for a while rather than dropped. NaN and
  // infinite floats are refused: SQLite would store NaN as "no value", and an infinity cannot
  // be printed back.
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // {"key":{"int":1,"float":0.5,"string":"x"}}: keys sorted, an inner key only when set.
  nlohmann::json ToJson() const;

  // Called, with the store's file, after every write that reached the file. Where files live in
  // memory until the platform is asked to keep them (a browser's), this is where a write is made
  // to last. It runs with the store locked, so it must not use the store. Null for none.
  using WrittenHook = std::function<void(const std::filesystem::path& file)>;
  static void SetWrittenHook(WrittenHook hook);

 private:
  struct Entry {
    std::optional<int32_t> i;
    std::optional<float> f;
    std::optional<std::string> s;
  };
  struct Statements;

  PrefsStore();
  // Runs one bound write statement, which is its own transaction; called with mutex_ held.
  bool Run(const char* what, std::string_view key, sqlite3_stmt* stmt);

  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> cache_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  std::string saveProblem_;
  std::unique_ptr<Statements> stmts_;

  friend class PrefsOpener;
};

// The store that all game code uses. Until something is installed it is a fresh in-memory store,
// so code that uses preferences runs in unit tests without files.
class Prefs {
 public:
  // Replaces the current store (null installs a fresh in-memory one). Call it at start-up or
  // between tests, not while another thread is using the store.
  static void Install(std::unique_ptr<PrefsStore> store);
  // Valid until the next Install.
  static PrefsStore& Store();

  static int32_t GetInt(std::string_view key, int32_t def = 0) { return Store().GetInt(key, def); }
  static float GetFloat(std::string_view key, float def = 0.f) {
    return Store().GetFloat(key, def);
  }
  static std::string GetString(std::string_view key, std::string_view def = "") {
    return Store().GetString(key, def);
  }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
  }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static nlohmann::json ToJson();
};

}  // namespace engine
