#pragma once
// What every SQLite file of the game shares: opening it for writing, telling damage from a file
// that merely cannot be used now, the WAL set-up, and moving a damaged file aside with its
// companions. The preference store and the analytics event log both stand on it.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine::sqlite {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// A persistent statement, or null (the error is then on the connection).
Stmt Prepare(sqlite3* db, const char* sql);
// Runs every row of SQL; rc is the last result code. True when it ran to the end.
bool Exec(sqlite3* db, const char* sql, int& rc);

// "message (SQLite code N)", from the connection when there is one.
std::string ErrorText(sqlite3* db, int rc);
// Codes that mean the file itself is damaged, as opposed to busy, locked or not writable.
bool IsDamage(int rc);
std::string_view ColumnText(sqlite3_stmt* s, int col);

enum class Outcome { Ok, Damaged, Unusable };

// Opens FILE read-write, creating it if missing; a file that opens only read-only is Unusable.
// On anything but Ok the connection is closed without touching the file and *problem says why.
// *code, when given, gets the SQLite code of the failure.
Outcome OpenForWriting(const std::filesystem::path& file, int busyTimeoutMs, sqlite3** db,
                       std::string* problem, int* code = nullptr);
// Opens FILE only to read it, for a store that cannot be written. A WAL file in a folder that
// cannot be written has no shared-memory file to read through, so it is then read as an
// immutable file (*immutable set), which sees only what was checkpointed into it.
Outcome OpenForReading(const std::filesystem::path& file, sqlite3** db, bool* immutable,
                       std::string* problem);

// What a store's problem means to a player, in words: "the disk is full", "the save file is
// read-only"... from the SQLite code and the state of the file and its folder.
std::string ProblemInWords(const std::filesystem::path& file, int rc);

// Closes a connection without checkpointing its WAL into the main file: used on a file being
// given up, so that the file and its log stay as they were, to be moved aside together.
void CloseUntouched(sqlite3* db);

// Sets WAL with the given synchronous level ("FULL", "NORMAL"). *mode gets the journal mode in
// effect, which some file systems (no shared memory) keep at "delete".
bool UseWal(sqlite3* db, std::string_view synchronous, int& rc, std::string* mode);

// Moves FILE and its -wal, -shm and -journal companions to `FILE.damaged-<time>[-n]`, keeping
// their suffixes so that SQLite tools still open the set. Returns the new name of the main file,
// or empty with *problem set (then whatever could not be moved is still in place).
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* problem);

// A rename or a newly created file is durable only once its folder is synced.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace engine::sqlite
