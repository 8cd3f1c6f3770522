/*
 * Keeps an append-only table of events in an SQLite file, over one connection held for the life of
 * the log. Opening checks that the file is new or already an event log, sets it up, and on damage
 * moves it aside and tries once more. The statements prepared at the end of opening are reused by
 * each append, which wraps its rows in a single transaction. Errors travel back as text in the
 * caller's string, not as exceptions.
 */
#include "platform/analytics/EventLog.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <system_error>

#include "platform/engine/storage/SqliteFile.h"

namespace analytics {

namespace fs = std::filesystem;

namespace {

// "KCAN": tells our log apart from any other SQLite file at the path.
constexpr int32_t kApplicationId = 0x4B43414E;
static_assert(kApplicationId == 1262698830);

// AUTOINCREMENT keeps sequence numbers unique even if a tool deletes the newest rows.
constexpr const char* kCreate =
    "PRAGMA application_id = 1262698830;"
    "CREATE TABLE IF NOT EXISTS events ("
    " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time REAL NOT NULL,"
    " name TEXT NOT NULL)";

using engine::sqlite::ErrorText;
using engine::sqlite::Outcome;

// Opens and checks the file; on success *db is the connection and the table exists.
Outcome TryOpen(const fs::path& file, sqlite3** out, std::string* problem) {
  sqlite3* db = nullptr;
  // A reading tool may hold the file for a moment.
  Outcome opened = engine::sqlite::OpenForWriting(file, 1000, &db, problem);
  if (opened != Outcome::Ok) return opened;
  // Shared exit for failures after the open. The message is built first because ErrorText needs
  // the connection that the next call closes.
  auto fail = [&](int code, std::string_view doing) {
    *problem = fmt::format("{}: {}", doing, ErrorText(db, code));
    engine::sqlite::CloseUntouched(db);
    return engine::sqlite::IsDamage(code) ? Outcome::Damaged : Outcome::Unusable;
  };
  int rc = SQLITE_OK;

  int32_t appId = 0, objects = 0, hasTable = 0;
  {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT (SELECT application_id FROM pragma_application_id),"
                            " (SELECT count(*) FROM sqlite_schema),"
                            " (SELECT count(*) FROM sqlite_schema"
                            "  WHERE type = 'table' AND name = 'events')",
                            -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    // A SELECT of three scalar subqueries gives exactly one row, so any other result code,
    // including one from a failed prepare, counts as a read failure below.
    if (rc == SQLITE_ROW) {
      appId = sqlite3_column_int(s, 0);
      objects = sqlite3_column_int(s, 1);
      hasTable = sqlite3_column_int(s, 2);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return fail(rc, "cannot read its schema");
  }
  // A newly created database has application id 0 and an empty schema. An id of 0 with even one
  // table in it belongs to someone else and is refused before anything below writes to it.
  const bool fresh = appId == 0 && objects == 0;
  if (!fresh && (appId != kApplicationId || !hasTable)) {
    *problem = "it is a database of something else";
    engine::sqlite::CloseUntouched(db);
    return Outcome::Unusable;
  }
  // WAL lets the player's tools read while we append; a crash loses at most the last events,
  // which is fine for a log that is not progress.
  std::string mode;
  if (!engine::sqlite::UseWal(db, "NORMAL", rc, &mode)) return fail(rc, "cannot set it up");
  // This runs on each open; IF NOT EXISTS keeps the rows of an existing log.
  rc = sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "cannot create its table");
  *out = db;
  return Outcome::Ok;
}

}  // namespace

std::unique_ptr<EventLog> EventLog::Open(const fs::path& file, std::string* problem) {
  std::string why;
  sqlite3* db = nullptr;
  std::error_code ec;
  // The error code keeps this from throwing and is not read; a folder that could not be made shows
  // up as a failure to open the file.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  Outcome outcome = TryOpen(file, &db, &why);
  // Only damage leads to a move and a second try. An Unusable file, such as another program's
  // database, stays where it is.
  if (outcome == Outcome::Damaged) {
    // Kept for whoever wants to look at it; the game carries on with a fresh log.
    std::string moveProblem;
    fs::path aside = engine::sqlite::MoveAside(file, &moveProblem);
    if (aside.empty()) {
      why += "; moving it aside failed: " + moveProblem;
    } else {
      std::string again;
      outcome = TryOpen(file, &db, &again);
      if (outcome != Outcome::Ok)
        why += "; a fresh log cannot be made either: " + again;
      else
        why = fmt::format("{}; it was moved aside to \"{}\"", why, aside.string());
    }
  }
  if (outcome != Outcome::Ok) {
    if (problem)
      *problem = fmt::format("the event log \"{}\" cannot be used: {}", file.string(), why);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it. Once db_ is set the log owns the
  // connection, and the early return below closes it through the destructor.
  auto log = std::unique_ptr<EventLog>(new EventLog());
  log->db_ = db;
  log->file_ = file;
  int rc = SQLITE_OK;
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {"INSERT INTO events (time, name) VALUES (?1, ?2)", &log->insert_},
      {"BEGIN IMMEDIATE", &log->begin_},
      {"COMMIT", &log->commit_},
      {"ROLLBACK", &log->rollback_},
  };
  for (auto [sql, stmt] : statements) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) break;
  }
  // The error text is read while the log, and so the connection, is still alive. Statements not
  // yet prepared are null, which sqlite3_finalize accepts.
  if (rc != SQLITE_OK) {
    if (problem)
      *problem =
          fmt::format("the event log \"{}\" cannot be used: {}", file.string(), ErrorText(db, rc));
    return nullptr;
  }
  if (problem) {
    problem->clear();
    if (!why.empty())
      *problem = fmt::format("the event log \"{}\" was damaged: {}", file.string(), why);
  }
  return log;
}

EventLog::~EventLog() {
  for (sqlite3_stmt* s : {insert_, begin_, commit_, rollback_}) sqlite3_finalize(s);
  if (db_) sqlite3_close_v2(db_);
}

// For statements that return no rows, so SQLITE_DONE is the only success. The reset makes the
// statement ready for its next use and, after a failure, keeps the error code on the connection
// for Append to report.
bool EventLog::Exec(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

bool EventLog::Append(const std::vector<Entry>& entries, std::string* problem) {
  if (entries.empty()) return true;
  // BEGIN IMMEDIATE takes the write lock up front, so a competing writer is met here and not
  // halfway through the rows.
  bool ok = Exec(begin_);
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const Entry& e = entries[i];
    sqlite3_bind_double(insert_, 1, e.unixTime);
    // SQLITE_STATIC makes SQLite use the string's own bytes without a copy. That holds because the
    // entry outlives the step, and the bindings are cleared before the next entry.
    sqlite3_bind_text64(insert_, 2, e.name.data(), e.name.size(), SQLITE_STATIC, SQLITE_UTF8);
    ok = Exec(insert_);
    sqlite3_clear_bindings(insert_);
  }
  if (ok) ok = Exec(commit_);
  if (ok) return true;
  // The message must be made before the rollback, which would replace the connection's last error
  // with its own result.
  if (problem)
    *problem = fmt::format("writing to the event log \"{}\" failed: {}", file_.string(),
                           ErrorText(db_, sqlite3_extended_errcode(db_)));
  // Autocommit is on when no transaction is open, either because BEGIN failed or because SQLite
  // already rolled back by itself; a ROLLBACK would then be an error.
  if (!sqlite3_get_autocommit(db_)) Exec(rollback_);
  return false;
}

}  // namespace analytics
