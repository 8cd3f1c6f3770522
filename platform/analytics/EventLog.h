#pragma once
// The analytics event log: one SQLite file in the player's data folder that the player's tools
// can read while the game runs. Table `events`: `sequence` (grows by one per event, never
// reused), `time` (seconds since 1970, UTC) and `name`.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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

  // False, with `problem` saying why, when the row could not be written.
  bool Append(double unixTime, std::string_view name, std::string* problem);
  const std::filesystem::path& File() const { return file_; }

 private:
  EventLog() = default;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::filesystem::path file_;
};

}  // namespace analytics
