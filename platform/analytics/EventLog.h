#pragma once
// The analytics event log: one SQLite file in the player's data folder that the player's tools
// can read while the game runs. Table `events`: `sequence` (grows by one per event, never
// reused), `time` (seconds since 1970, UTC) and `name`.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace analytics {

inline constexpr std::string_view kEventLogFileName = "analytics.sqlite";

class EventLog {
 public:
  // Null, with `problem` saying why, when the file cannot be used. A damaged file is first moved
  // aside next to itself and replaced by a fresh log (the log is returned and `problem` tells of
  // the move); a database that is not an event log is left alone.
  static std::unique_ptr<EventLog> Open(const std::filesystem::path& file, std::string* problem);

  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  struct Entry {
    double unixTime;
    std::string name;
  };
  // Appends the entries in order, in one transaction: all of them or, on failure, none, with
  // `problem` saying why.
  bool Append(const std::vector<Entry>& entries, std::string* problem);
  const std::filesystem::path& File() const { return file_; }

 private:
  EventLog() = default;
  bool Exec(sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::filesystem::path file_;
};

}  // namespace analytics
