#include "platform/analytics/EventLog.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <system_error>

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

std::string ErrorText(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return fmt::format("{} (SQLite code {})", msg ? msg : "unknown error", rc);
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

enum class Outcome { Ok, Damaged, Unusable };

// Opens and checks the file; on success *db is the connection and the table exists.
Outcome TryOpen(const fs::path& file, sqlite3** out, std::string* problem) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      file.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  auto fail = [&](int code, std::string_view doing) {
    *problem = fmt::format("{}: {}", doing, ErrorText(db, code));
    sqlite3_close_v2(db);
    return IsDamage(code) ? Outcome::Damaged : Outcome::Unusable;
  };
  if (rc != SQLITE_OK) return fail(rc, "cannot open it");
  if (sqlite3_db_readonly(db, "main") == 1) {
    *problem = "it is read-only";
    sqlite3_close_v2(db);
    return Outcome::Unusable;
  }
  // A reading tool may hold the file for a moment.
  sqlite3_busy_timeout(db, 1000);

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
    if (rc == SQLITE_ROW) {
      appId = sqlite3_column_int(s, 0);
      objects = sqlite3_column_int(s, 1);
      hasTable = sqlite3_column_int(s, 2);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return fail(rc, "cannot read its schema");
  }
  const bool fresh = appId == 0 && objects == 0;
  if (!fresh && (appId != kApplicationId || !hasTable)) {
    *problem = "it is a database of something else";
    sqlite3_close_v2(db);
    return Outcome::Unusable;
  }
  // WAL lets the player's tools read while we append; a crash loses at most the last events,
  // which is fine for a log that is not progress.
  rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                    nullptr);
  if (rc != SQLITE_OK) return fail(rc, "cannot set it up");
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
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  Outcome outcome = TryOpen(file, &db, &why);
  if (outcome == Outcome::Damaged) {
    // Kept for whoever wants to look at it; the game carries on with a fresh log.
    fs::path aside = file;
    aside += ".damaged-" + Timestamp();
    fs::rename(file, aside, ec);
    if (ec) {
      why += fmt::format("; moving it aside failed: {}", ec.message());
    } else {
      for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        fs::path sideAside = aside;
        sideAside += suffix;
        fs::rename(side, sideAside, ec);
      }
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

bool EventLog::Exec(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

bool EventLog::Append(const std::vector<Entry>& entries, std::string* problem) {
  if (entries.empty()) return true;
  bool ok = Exec(begin_);
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const Entry& e = entries[i];
    sqlite3_bind_double(insert_, 1, e.unixTime);
    sqlite3_bind_text64(insert_, 2, e.name.data(), e.name.size(), SQLITE_STATIC, SQLITE_UTF8);
    ok = Exec(insert_);
    sqlite3_clear_bindings(insert_);
  }
  if (ok) ok = Exec(commit_);
  if (ok) return true;
  if (problem)
    *problem = fmt::format("writing to the event log \"{}\" failed: {}", file_.string(),
                           ErrorText(db_, sqlite3_extended_errcode(db_)));
  if (!sqlite3_get_autocommit(db_)) Exec(rollback_);
  return false;
}

}  // namespace analytics
