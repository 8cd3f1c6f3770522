#include "platform/engine/storage/SqliteFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <system_error>

namespace engine::sqlite {

namespace fs = std::filesystem;

Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  return Stmt(s);
}

bool Exec(sqlite3* db, const char* sql, int& rc) {
  Stmt s = Prepare(db, sql);
  if (!s) {
    rc = sqlite3_extended_errcode(db);
    return false;
  }
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

std::string ErrorText(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return fmt::format("{} (SQLite code {})", msg ? msg : "unknown error", rc);
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string_view ColumnText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, col)))
              : std::string_view();
}

void CloseUntouched(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

Outcome OpenForWriting(const fs::path& file, int busyTimeoutMs, sqlite3** out,
                       std::string* problem) {
  *out = nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      file.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  if (rc != SQLITE_OK) {
    *problem = fmt::format("cannot open it: {}", ErrorText(db, rc));
    CloseUntouched(db);
    return IsDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    *problem = "it is read-only";
    CloseUntouched(db);
    return Outcome::Unusable;
  }
  sqlite3_busy_timeout(db, busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  *out = db;
  return Outcome::Ok;
}

bool UseWal(sqlite3* db, std::string_view synchronous, int& rc, std::string* mode) {
  {
    Stmt s = Prepare(db, "PRAGMA journal_mode = WAL");
    rc = s ? sqlite3_step(s.get()) : sqlite3_extended_errcode(db);
    if (rc != SQLITE_ROW) return false;
    *mode = std::string(ColumnText(s.get(), 0));
  }
  const std::string sync = fmt::format("PRAGMA synchronous = {}", synchronous);
  return Exec(db, sync.c_str(), rc);
}

namespace {

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

fs::path MoveAside(const fs::path& file, std::string* problem) {
  std::string base = file.string() + ".damaged-" + Timestamp();
  static constexpr std::array<std::string_view, 4> kSuffixes{"", "-wal", "-shm", "-journal"};
  auto taken = [&](const std::string& candidate) {
    std::error_code ec;
    for (auto suffix : kSuffixes)
      if (fs::exists(candidate + std::string(suffix), ec) || ec) return true;
    return false;
  };
  std::string target = base;
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  for (auto suffix : kSuffixes) {
    fs::path from = file.string() + std::string(suffix);
    std::error_code ec;
    if (!suffix.empty() && !fs::exists(from, ec)) continue;
    fs::rename(from, target + std::string(suffix), ec);
    if (ec) {
      // A stale log or journal left beside a fresh file would be replayed into it.
      *problem = fmt::format("cannot move {} aside: {}", from.string(), ec.message());
      return {};
    }
  }
  SyncFolder(file.parent_path());
  return target;
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace engine::sqlite
