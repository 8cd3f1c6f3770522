/*
 * Keeps typed values by key in an in-memory cache, backed where possible by a one-table SQLite
 * file. PrefsStore::Open has PrefsOpener check the file and load its rows into the cache; a
 * damaged file is moved aside and replaced, and one that cannot be written gives a store that
 * works from memory. Reads are answered from the cache, while a write changes the cache first and
 * then steps a prepared statement through Run, both under the store's mutex. Prefs holds the store
 * installed for the process, and makes an empty in-memory one if it is asked before Install.
 */
#include "platform/engine/storage/Prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/engine/core/CharConv.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/SqliteFile.h"

namespace engine {

namespace fs = std::filesystem;

using sqlite::ColumnText;
using sqlite::ErrorText;
using sqlite::Exec;
using sqlite::IsDamage;
using sqlite::Prepare;
using sqlite::Stmt;

namespace {

// With the busy timeout of 2 s each, a write waits up to 20 s for another connection's lock.
constexpr int kBusyAttempts = 10;

// "KCPR": tells our store apart from any other SQLite file that lands at the path.
constexpr int32_t kApplicationId = 0x4B435052;
// There is no upgrade path: TryOpen reports a file with another version as damaged and Open moves
// it aside, so raising this number starts players on an empty store unless a migration is added.
constexpr int32_t kSchemaVersion = 1;
// The pragmas that write them take no parameters, so their SQL spells the numbers out.
static_assert(kApplicationId == 1262702674 && kSchemaVersion == 1);

// STRICT makes SQLite refuse a value of the wrong type, and the CHECK keeps ints in 32 bits, so a
// file that passes the integrity check holds only values the store can give back.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647),"
    " float_value REAL,"
    " string_value TEXT"
    ") STRICT, WITHOUT ROWID";

struct Column {
  std::string_view name, type;
  int notNull, pk;
};
// In table order, because CheckColumns compares row by row. It must agree with kCreateTable, or a
// store just created would be rejected at the next start.
constexpr std::array<Column, 4> kColumns{{{"key", "TEXT", 1, 1},
                                          {"int_value", "INTEGER", 0, 0},
                                          {"float_value", "REAL", 0, 0},
                                          {"string_value", "TEXT", 0, 0}}};

// The length is passed along, so the view needs no terminating zero. SQLITE_TRANSIENT makes SQLite
// take its own copy, so the text need not outlive the call.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The float's shortest text read back as a double, so that 0.1f prints as 0.1, not 0.100000001.
double FloatForJson(float f) {
  char text[64];
  auto [end, ec] = ToChars(text, text + sizeof text, f);
  // If the conversion to text fails, the plainly widened value is returned.
  double d = f;
  if (ec == std::errc()) FromChars(text, end, d);
  return d;
}

// A printed snapshot must never throw on bytes that are not UTF-8; they become U+FFFD.
std::string Utf8Safe(const std::string& s) {
  // Storing the string in a json value does not check its bytes; dump does, replacing the bad
  // ones, and parsing the dump undoes its quotes and escapes.
  nlohmann::json j = s;
  return nlohmann::json::parse(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
      .get<std::string>();
}

}  // namespace

// Prepared once by TryOpen and reused for every save. They belong to the store's connection, and
// Run leaves each one reset and unbound for its next use.
struct PrefsStore::Statements {
  Stmt setInt, setFloat, setString, deleteKey, deleteAll;
};

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
  // The statements go before the connection they were prepared on. A store without a file has a
  // null db_ and nothing to close.
  stmts_.reset();
  if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore());
}

// Opening in steps, each of which tells a damaged file (moved aside) from one that cannot be used
// now (left alone: it may be fine once the folder is writable again or another copy exits).
class PrefsOpener {
 public:
  enum class Outcome { Ok, Damaged, Unusable };
  // The store is set only when the outcome is Ok. A code still at SQLITE_OK beside a failure means
  // that the file's contents were refused, not that an SQLite call failed with a code to pass on.
  struct Result {
    Outcome outcome = Outcome::Ok;
    std::string problem;
    int code = SQLITE_OK;  // of the failure, for telling the player what it means
    std::unique_ptr<PrefsStore> store;
  };

  // `readOnly`: only to read what was saved, from a file that cannot be written; the connection
  // is closed once the rows are in the cache.
  static Result TryOpen(const fs::path& file, bool readOnly = false) {
    Result r;
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    // The single way out for failures: it closes the connection and hands back r. The move has to
    // be spelled out because r is captured by reference and its unique_ptr cannot be copied.
    auto fail = [&](Outcome outcome, std::string problem) {
      r.outcome = outcome;
      r.problem = std::move(problem);
      sqlite::CloseUntouched(db);
      r.store.reset();
      return std::move(r);
    };
    // The message is built before fail runs, while db is still open for ErrorText to use. The code
    // alone decides whether the file counts as damaged or as unusable for now.
    auto failRc = [&](int code, std::string_view doing) {
      r.code = code;
      return fail(IsDamage(code) ? Outcome::Damaged : Outcome::Unusable,
                  fmt::format("{}: {}", doing, ErrorText(db, code)));
    };
    std::string problem;
    bool immutable = false;
    sqlite::Outcome opened = readOnly ? sqlite::OpenForReading(file, &db, &immutable, &problem)
                                      : sqlite::OpenForWriting(file, 2000, &db, &problem, &r.code);
    if (opened != sqlite::Outcome::Ok)
      return fail(opened == sqlite::Outcome::Damaged ? Outcome::Damaged : Outcome::Unusable,
                  problem);
    if (immutable)
      Log::Warning(
          "Preference store {}: read without its write-ahead log, which needs a folder "
          "that can be written; the last moments before the game last ended may be missing",
          file.string());

    // Integrity first: nothing is written to the file before we know it is ours and whole.
    {
      // A sound file gives the single row "ok". Otherwise the rows describe problems, at most 4 of
      // them, and the first is enough to refuse the file.
      Stmt s = Prepare(db, "PRAGMA integrity_check(4)");
      if (!s) return failRc(sqlite3_extended_errcode(db), "cannot check it");
      rc = sqlite3_step(s.get());
      if (rc != SQLITE_ROW) return failRc(rc, "cannot check it");
      std::string verdict(ColumnText(s.get(), 0));
      if (verdict != "ok") {
        // A problem can span several lines; joining them keeps the log message on one.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return fail(Outcome::Damaged, "integrity check failed: " + verdict);
      }
    }

    int32_t appId = 0, version = 0, objects = 0;
    {
      // One query reads all three values. The enclosing braces end the statement before the
      // journal mode is set below, since SQLite will not switch to WAL while another statement is
      // running.
      Stmt s = Prepare(db,
                       "SELECT (SELECT application_id FROM pragma_application_id),"
                       " (SELECT user_version FROM pragma_user_version),"
                       " (SELECT count(*) FROM sqlite_schema)");
      if (!s) return failRc(sqlite3_extended_errcode(db), "cannot read its schema");
      rc = sqlite3_step(s.get());
      if (rc != SQLITE_ROW) return failRc(rc, "cannot read its schema");
      appId = sqlite3_column_int(s.get(), 0);
      version = sqlite3_column_int(s.get(), 1);
      objects = sqlite3_column_int(s.get(), 2);
    }
    // A new or empty file has zeros in all three. Counting objects keeps a foreign database safe
    // from being taken for new: with both ids 0 but 3 tables in it, it goes on to the checks and
    // fails on its application id.
    bool fresh = appId == 0 && version == 0 && objects == 0;
    // Creating the table would be a write, so an empty file has nothing to offer a read-only open.
    if (fresh && readOnly) return fail(Outcome::Unusable, "it holds nothing saved");
    if (!fresh) {
      if (appId != kApplicationId)
        return fail(Outcome::Damaged, "wrong schema: it is not a Kitchen Courier preference store");
      if (version != kSchemaVersion)
        return fail(Outcome::Damaged,
                    fmt::format("wrong schema: version {}, expected {}", version, kSchemaVersion));
      std::string problem = CheckColumns(db);
      if (problem.empty()) problem = CheckObjects(db);
      if (!problem.empty()) return fail(Outcome::Damaged, "wrong schema: " + problem);
    }

    // WAL with synchronous=FULL: a commit is one append to the log plus one fsync, and a kill or a
    // power cut at any point leaves either the whole commit or none of it.
    if (!readOnly) {
      std::string mode;
      if (!sqlite::UseWal(db, "FULL", rc, &mode))
        return failRc(rc,
                      mode.empty() ? "cannot set its journal mode" : "cannot set its sync mode");
      // Some file systems have no shared memory for WAL; the rollback journal with FULL sync is
      // just as durable, only slower.
      if (mode != "wal")
        Log::Warning("Preference store {}: journal mode is {}, not wal", file.string(), mode);
    }
    if (fresh) {
      // One transaction covers the table and both ids, which live in the database header. If the
      // game dies halfway, the file still reads as fresh at the next start, never as a table
      // without its ids.
      if (!Exec(db, "BEGIN IMMEDIATE", rc) || !Exec(db, kCreateTable, rc) ||
          !Exec(db, "PRAGMA application_id = 1262702674", rc) ||
          !Exec(db, "PRAGMA user_version = 1", rc) || !Exec(db, "COMMIT", rc)) {
        return failRc(rc, "cannot create its table");
      }
    }

    std::unique_ptr<PrefsStore> store(new PrefsStore());
    {
      Stmt s = Prepare(db, "SELECT key, int_value, float_value, string_value FROM prefs");
      if (!s) return failRc(sqlite3_extended_errcode(db), "cannot read it");
      // Each row can carry up to three values, because a key may have been saved as an int, a
      // float and a string, each in its own column.
      while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        PrefsStore::Entry e;
        // The type is tested because sqlite3_column_int64 turns NULL into 0, which would make a
        // key that was never saved as an int look like a saved 0.
        if (sqlite3_column_type(s.get(), 1) == SQLITE_INTEGER) {
          sqlite3_int64 v = sqlite3_column_int64(s.get(), 1);
          // Tested at 64 bits, before narrowing: 2147483648 would otherwise come out of the cast
          // as -2147483648.
          if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return fail(Outcome::Damaged, fmt::format("int under '{}' is out of range: {}",
                                                      ColumnText(s.get(), 0), v));
          e.i = static_cast<int32_t>(v);
        }
        if (sqlite3_column_type(s.get(), 2) == SQLITE_FLOAT) {
          // SetFloat stores the float widened to a double, which loses nothing, so narrowing it
          // here gives back exactly the float that was saved.
          const double f = sqlite3_column_double(s.get(), 2);
          // Written before infinities were refused, or by another program: the read names its
          // default instead, and says so.
          if (std::isfinite(f) && std::fabs(f) <= std::numeric_limits<float>::max())
            e.f = static_cast<float>(f);
          else
            Log::Warning(
                "Preference store {}: the float under '{}' is {}, which no game value can be; "
                "reads of it give their default",
                file.string(), Excerpt(ColumnText(s.get(), 0)), f);
        }
        if (sqlite3_column_type(s.get(), 3) == SQLITE_TEXT)
          e.s = std::string(ColumnText(s.get(), 3));
        // The key is the table's primary key, so no row can collide with an earlier one. A row
        // without a usable value is still cached, but HasKey and ToJson treat it as absent.
        store->cache_.emplace(std::string(ColumnText(s.get(), 0)), std::move(e));
      }
      // Any end other than SQLITE_DONE means rows are missing. Going on would give the game
      // defaults in place of values that are still in the file.
      if (rc != SQLITE_DONE) return failRc(rc, "cannot read it");
    }
    if (readOnly) {
      // db_ and stmts_ stay null in this store, so later writes change the cache and go no
      // further.
      sqlite::CloseUntouched(db);
      store->file_ = file;
      store->readOnly_ = true;
      r.store = std::move(store);
      return r;
    }

    auto st = std::make_unique<PrefsStore::Statements>();
    // The upsert touches one column, so the other kinds saved under the key survive, as they do in
    // the cache. INSERT OR REPLACE would set them to NULL.
    st->setInt = Prepare(db,
                         "INSERT INTO prefs (key, int_value) VALUES (?1, ?2)"
                         " ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value");
    st->setFloat = Prepare(db,
                           "INSERT INTO prefs (key, float_value) VALUES (?1, ?2)"
                           " ON CONFLICT (key) DO UPDATE SET float_value = excluded.float_value");
    st->setString =
        Prepare(db,
                "INSERT INTO prefs (key, string_value) VALUES (?1, ?2)"
                " ON CONFLICT (key) DO UPDATE SET string_value = excluded.string_value");
    st->deleteKey = Prepare(db, "DELETE FROM prefs WHERE key = ?1");
    st->deleteAll = Prepare(db, "DELETE FROM prefs");
    // Checked together, so that a store with a connection has all five statements and the setters
    // can use them without a test.
    if (!st->setInt || !st->setFloat || !st->setString || !st->deleteKey || !st->deleteAll)
      return failRc(sqlite3_extended_errcode(db), "cannot prepare its statements");

    sqlite::SyncFolder(file.parent_path());
    store->file_ = file;
    // From here the store owns the connection and closes it in its destructor, so no failure exit
    // may follow this line.
    store->db_ = db;
    store->stmts_ = std::move(st);
    r.store = std::move(store);
    return r;
  }

 private:
  static std::string CheckColumns(sqlite3* db) {
    Stmt s = Prepare(db,
                     "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')"
                     " ORDER BY cid");
    if (!s) return "cannot read the columns of table prefs";
    size_t n = 0;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      // Checked before indexing, so a table with more than four columns cannot read past kColumns.
      if (n >= kColumns.size()) return "table prefs has extra columns";
      // n is advanced here, so the message below counts columns from 1.
      const Column& want = kColumns[n++];
      if (ColumnText(s.get(), 0) != want.name || ColumnText(s.get(), 1) != want.type ||
          sqlite3_column_int(s.get(), 2) != want.notNull ||
          sqlite3_column_int(s.get(), 3) != want.pk)
        return fmt::format("table prefs column {} is not {} {}", n, want.name, want.type);
    }
    if (n == 0) return "no table prefs";
    if (n != kColumns.size()) return "table prefs lacks columns";
    return {};
  }

  // The one object the game makes is its table, as it made it (STRICT, with its checks); a
  // trigger, a view or an index of anyone else's could change what the game writes or reads.
  static std::string CheckObjects(sqlite3* db) {
    // A healthy store gives exactly one row: the primary key of a WITHOUT ROWID table has no index
    // entry of its own in sqlite_schema.
    Stmt s = Prepare(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY rowid");
    if (!s) return "cannot list its objects";
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      const std::string_view type = ColumnText(s.get(), 0), name = ColumnText(s.get(), 1);
      if (type != "table" || name != "prefs")
        return fmt::format("it holds a {} \"{}\" that the game did not make", Excerpt(type, 20),
                           Excerpt(name, 40));
      // SQLite keeps the text of the CREATE statement, and this compares it character for
      // character. Even a changed space in kCreateTable would make existing stores count as
      // damaged.
      if (ColumnText(s.get(), 2) != kCreateTable)
        return "table prefs is not the one the game makes (STRICT, 32-bit ints)";
    }
    return rc == SQLITE_DONE ? std::string() : "cannot list its objects";
  }
};

// Returns a store on every path, never null. An unusable file is left in place and a damaged one
// is moved aside and tried once more; where that fails too, inMemory supplies a store that reads
// what it can and saves nothing.
std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& file, std::string* message) {
  std::string text;
  // Captured by reference in inMemory, so the words for the player follow the latest value. This
  // first one covers a folder that cannot be created, where SQLite is never called.
  int code = SQLITE_CANTOPEN;
  auto inMemory = [&](const std::string& problem) {
    // What was saved is kept when it can at least be read.
    PrefsOpener::Result read = PrefsOpener::TryOpen(file, true);
    const std::string words = sqlite::ProblemInWords(file, code);
    if (read.outcome == PrefsOpener::Outcome::Ok) {
      text = fmt::format(
          "Preference store {} cannot be written: {} ({}); what was saved is read, and "
          "progress from now on will not be saved",
          file.string(), words, problem);
      read.store->saveProblem_ = words;
      Log::Error(text);
      if (message) *message = text;
      return std::move(read.store);
    }
    text = fmt::format("Preference store {} cannot be used: {}; progress will not be saved",
                       file.string(), problem);
    Log::Error(text);
    if (message) *message = text;
    std::unique_ptr<PrefsStore> store = InMemory();
    store->saveProblem_ = words;
    return store;
  };

  std::error_code ec;
  if (file.has_parent_path()) {
    // The return value is no guide, since it is also false when the folder already exists; only ec
    // tells of a failure.
    fs::create_directories(file.parent_path(), ec);
    if (ec)
      return inMemory(
          fmt::format("cannot create folder {}: {}", file.parent_path().string(), ec.message()));
  }

  PrefsOpener::Result r = PrefsOpener::TryOpen(file);
  if (r.code != SQLITE_OK) code = r.code;
  if (r.outcome == PrefsOpener::Outcome::Unusable) return inMemory(r.problem);
  if (r.outcome == PrefsOpener::Outcome::Damaged) {
    std::string moveProblem;
    fs::path aside = sqlite::MoveAside(file, &moveProblem);
    if (aside.empty())
      return inMemory(fmt::format("it is damaged ({}) and {}", r.problem, moveProblem));
    std::string damage = r.problem;
    // The path is free now, so this second attempt is expected to create a new, empty store.
    r = PrefsOpener::TryOpen(file);
    if (r.outcome != PrefsOpener::Outcome::Ok)
      return inMemory(
          fmt::format("it was damaged ({}), was moved aside to {}, and a fresh store "
                      "cannot be made: {}",
                      damage, aside.string(), r.problem));
    text = fmt::format(
        "Preference store {} was damaged ({}); moved it aside to {} and started a "
        "fresh store",
        file.string(), damage, aside.string());
    Log::Error(text);
  }
  // After a clean open the text is empty, which also clears whatever the caller's string held.
  if (message) *message = text;
  return std::move(r.store);
}

// A key saved only as another kind gives the default: after SetFloat("volume", 0.5f),
// GetInt("volume", 7) returns 7. The other getters work the same way.
int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  return it != cache_.end() && it->second.i ? *it->second.i : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  return it != cache_.end() && it->second.f ? *it->second.f : def;
}

// Returns a copy, because a reference into the cache could be changed by another thread once the
// lock is released.
std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  return it != cache_.end() && it->second.s ? *it->second.s : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  // Finding an entry is not enough, as one loaded from a row without usable values holds none of
  // the three.
  return it != cache_.end() && (it->second.i || it->second.f || it->second.s);
}

namespace {
// One hook serves all stores. Being a local static, it is built on first use, whatever the order
// in which other globals start up.
PrefsStore::WrittenHook& WrittenHookSlot() {
  static PrefsStore::WrittenHook hook;
  return hook;
}
}  // namespace

void PrefsStore::SetWrittenHook(WrittenHook hook) {
  WrittenHookSlot() = std::move(hook);
}

// Steps a statement whose parameters the caller has bound, while the caller holds mutex_. SQLite's
// result codes carry detail in their upper bits, so the busy test masks them: 517, a kind of
// SQLITE_BUSY, gives 5 under 0xff. One step and at most nine retries make up kBusyAttempts.
bool PrefsStore::Run(const char* what, std::string_view key, sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  // Another connection's write lock (a tool reading the file, a checkpoint) outlasting the busy
  // timeout: the write waits on rather than being lost.
  for (int attempt = 1;
       ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) && attempt < kBusyAttempts;
       ++attempt) {
    if (attempt == 1)
      Log::Warning("Preference store {}: the file is busy; saving {} '{}' waits for it",
                   file_.string(), what, Excerpt(key));
    // Resetting keeps the bindings, so the retry writes the same key and value.
    sqlite3_reset(stmt);
    rc = sqlite3_step(stmt);
  }
  // Reset on success and failure alike, so the statement holds no lock on the file and can be
  // bound again. Clearing the bindings drops SQLite's copies of the key and value.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) {
    // Runs after the commit and still under the store's mutex, so a hook must not call back into
    // the same store.
    if (const WrittenHook& hook = WrittenHookSlot()) hook(file_);
    return true;
  }
  Log::Error(
      "Preference store {}: cannot save {} '{}': {}; the value lasts only until the game "
      "ends",
      file_.string(), what, key, ErrorText(db_, rc));
  return false;
}

namespace {
template <class Map>
typename Map::iterator Slot(Map& cache, std::string_view key) {
  // Looks the key up by view first, so a std::string is built only for a key that is new.
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::string(key), typename Map::mapped_type{}).first;
  return it;
}
}  // namespace

// The cache is changed before the file, so the game reads the new value even when the save fails
// and this returns false. Without a connection the cache is all there is, and that counts as
// success.
bool PrefsStore::SetInt(std::string_view key, int32_t value) {
  std::lock_guard lock(mutex_);
  Slot(cache_, key)->second.i = value;
  if (!db_) return true;
  sqlite3_stmt* s = stmts_->setInt.get();
  BindText(s, 1, key);
  sqlite3_bind_int(s, 2, value);
  return Run("int", key, s);
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
  // Refused before the cache is touched, so the value saved earlier under the key stays in force.
  if (!std::isfinite(value)) {
    Log::Warning("Preference store: refused to store {} under '{}': only finite numbers are kept",
                 value, Excerpt(key));
    return false;
  }
  std::lock_guard lock(mutex_);
  Slot(cache_, key)->second.f = value;
  if (!db_) return true;
  sqlite3_stmt* s = stmts_->setFloat.get();
  BindText(s, 1, key);
  sqlite3_bind_double(s, 2, value);
  return Run("float", key, s);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  Slot(cache_, key)->second.s = std::string(value);
  if (!db_) return true;
  sqlite3_stmt* s = stmts_->setString.get();
  BindText(s, 1, key);
  BindText(s, 2, value);
  return Run("string", key, s);
}

// Removes the int, float and string under the key together. A key that does not exist is no
// failure, since a DELETE that matches no row still ends in SQLITE_DONE.
bool PrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  if (!db_) return true;
  sqlite3_stmt* s = stmts_->deleteKey.get();
  BindText(s, 1, key);
  return Run("the deletion of", key, s);
}

bool PrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  cache_.clear();
  if (!db_) return true;
  // This statement has no parameters; "every key" is only wording for Run's log messages.
  return Run("the deletion of", "every key", stmts_->deleteAll.get());
}

// Gives an object per key with a member for each kind saved, such as {"volume": {"float": 0.1}}.
// The lock is held throughout, so the snapshot never mixes states from before and after a write.
nlohmann::json PrefsStore::ToJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, e] : cache_) {
    if (!e.i && !e.f && !e.s) continue;
    nlohmann::json v = nlohmann::json::object();
    if (e.i) v["int"] = *e.i;
    if (e.f) v["float"] = FloatForJson(*e.f);
    if (e.s) v["string"] = Utf8Safe(*e.s);
    out[Utf8Safe(key)] = std::move(v);
  }
  return out;
}

namespace {
// The mutex guards owned and changes of store; current repeats the pointer so that Store() can
// usually read it without locking.
struct Installed {
  std::mutex mutex;
  std::unique_ptr<PrefsStore> owned;
  std::atomic<PrefsStore*> current{nullptr};
};
Installed& TheInstalled() {
  static Installed installed;
  return installed;
}
}  // namespace

// Replacing a store destroys the previous one, so references obtained from Store() before this
// call must no longer be used. A null argument installs an empty in-memory store.
void Prefs::Install(std::unique_ptr<PrefsStore> store) {
  Installed& in = TheInstalled();
  std::lock_guard lock(in.mutex);
  in.owned = store ? std::move(store) : PrefsStore::InMemory();
  in.current.store(in.owned.get(), std::memory_order_release);
}

PrefsStore& Prefs::Store() {
  Installed& in = TheInstalled();
  // The acquire load pairs with the release stores, so a thread that sees the pointer also sees
  // the store fully built.
  if (PrefsStore* s = in.current.load(std::memory_order_acquire)) return *s;
  std::lock_guard lock(in.mutex);
  // Tested again under the lock, because another thread may have installed or made a store since
  // the load above.
  if (!in.owned) {
    in.owned = PrefsStore::InMemory();
    in.current.store(in.owned.get(), std::memory_order_release);
  }
  return *in.owned;
}

nlohmann::json Prefs::ToJson() {
  return Store().ToJson();
}

// The first that applies wins: the override, XDG_DATA_HOME, HOME, the user's home in the password
// database, then a folder relative to the working directory. With HOME=/home/sam and nothing
// before it, the result is /home/sam/.local/share/kitchen-courier.
fs::path DefaultDataDir(const std::string& override) {
  if (!override.empty()) return fs::path(override);
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "kitchen-courier";
  const char* home = std::getenv("HOME");
  // Declared outside the block because home may point into it until the end. The password entry's
  // strings live in buffer, which is gone when the block ends.
  std::string fromPasswd;
  if (!home || !*home) {
    std::vector<char> buffer(16384);
    passwd pw{};
    // getpwuid_r also returns 0 when the user has no entry; found staying null is what tells the
    // two apart.
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
      fromPasswd = found->pw_dir;
    home = fromPasswd.c_str();
  }
  if (!*home) return fs::path("kitchen-courier");
  return fs::path(home) / ".local" / "share" / "kitchen-courier";
}

}  // namespace engine
