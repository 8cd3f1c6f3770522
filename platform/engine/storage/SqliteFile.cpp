/*
 * Opens SQLite files for writing or reading, tells damage from a file that cannot be used now, and
 * sets damaged files aside. The open functions hand over a connection only on Ok; on failure they
 * build the error text and then close it, leaving the caller nothing to free. A damaged file's
 * connection is closed with its log left in place, so that MoveAside can rename both as one set.
 */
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

// Rows are stepped over and dropped, and only SQLITE_DONE counts as success. Prepare discards the
// tail of the text, so only its first statement runs.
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

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// The view points into the statement's memory and ends with its next step, reset or finalize.
// Asking for the text before the byte count makes the length that of the UTF-8 form; NULL gives an
// empty view.
std::string_view ColumnText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, col)))
              : std::string_view();
}

void CloseUntouched(sqlite3* db) {
  if (!db) return;
  // The last connection to close a WAL file normally checkpoints the log into it and deletes the
  // log; this switch stops that.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

Outcome OpenForWriting(const fs::path& file, int busyTimeoutMs, sqlite3** out, std::string* problem,
                       int* code) {
  *out = nullptr;
  int ignored = 0;
  if (!code) code = &ignored;
  *code = SQLITE_OK;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      file.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  // A failed open can still hand back a connection, which holds the message, so the text is made
  // before the close.
  if (rc != SQLITE_OK) {
    *code = rc;
    *problem = fmt::format("cannot open it: {}", ErrorText(db, rc));
    CloseUntouched(db);
    return IsDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
  }
  // SQLite may fall back to a read-only connection and still report success.
  if (sqlite3_db_readonly(db, "main") == 1) {
    *code = SQLITE_READONLY;
    *problem = "it is read-only (SQLite code 8)";
    CloseUntouched(db);
    return Outcome::Unusable;
  }
  // Set before the connection is handed out, so its statements wait this long for a lock before
  // they fail as busy. With NOMUTEX, callers must keep two threads from using the connection at
  // once.
  sqlite3_busy_timeout(db, busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  // Nothing in a file the game opens may run code of the file's own (triggers, views calling
  // functions): a crafted file must not act on the game's writes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  *out = db;
  return Outcome::Ok;
}

Outcome OpenForReading(const fs::path& file, sqlite3** out, bool* immutable, std::string* problem) {
  *out = nullptr;
  *immutable = false;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    *problem = "there is no save file to read";
    return Outcome::Unusable;
  }
  auto tryOpen = [&](const std::string& name, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
      sqlite3_extended_result_codes(db, 1);
      // Opening is lazy: the first read tells whether the file can be read so.
      rc = Exec(db, "SELECT count(*) FROM sqlite_schema", rc) ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) {
      *problem = fmt::format("cannot read it: {}", ErrorText(db, rc));
      CloseUntouched(db);
      return IsDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
    }
    *out = db;
    return Outcome::Ok;
  };
  Outcome o = tryOpen(file.string(), SQLITE_OPEN_READONLY);
  // Ok and Damaged are final; only Unusable leads to the second try, as an immutable file, which
  // needs no locks or shared memory.
  if (o != Outcome::Unusable) return o;
  std::string uri = "file:";
  // These three characters have a meaning in a URI, so a#b is written a%23b.
  for (char c : fs::absolute(file, ec).string()) {
    if (c == '?' || c == '#' || c == '%')
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      uri += c;
  }
  uri += "?immutable=1";
  o = tryOpen(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (o == Outcome::Ok) *immutable = true;
  return o;
}

// The order decides the answer: permissions are tested before the busy codes, so a locked file
// that is also read-only is reported as read-only.
std::string ProblemInWords(const fs::path& file, int rc) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return "a folder stands where the save file should be";
  if (file.has_parent_path() && fs::exists(file.parent_path(), ec) &&
      !fs::is_directory(file.parent_path(), ec))
    return "a file stands where the data folder should be";
  if ((rc & 0xff) == SQLITE_FULL) return "the disk is full";
  if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
    return "the save file is read-only";
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (::access(folder.c_str(), W_OK) != 0) return "the data folder cannot be written";
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    return "another program holds the save file";
  return "the save file cannot be written";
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
  // The time counts whole seconds, so a second move within one takes base-2, then base-3. A name
  // is taken when it exists with any of the suffixes, which keeps two sets from mixing.
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  for (auto suffix : kSuffixes) {
    fs::path from = file.string() + std::string(suffix);
    std::error_code ec;
    // Companions may be missing; the main file is not checked, so its absence makes the rename
    // fail.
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
