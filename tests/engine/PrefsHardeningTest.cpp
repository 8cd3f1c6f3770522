// The preference store against files it did not leave that way: values no game value can be, a
// schema someone else changed, another connection's lock, and a file or folder that cannot be
// written. Each case runs against a real file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "platform/engine/storage/Prefs.h"
#include "platform/engine/storage/SqliteFile.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// SQL run on the file directly, as another program would.
void Sql(const fs::path& file, const char* sql) {
  // Opened without the create flag, so a wrong path fails here instead of leaving a new empty
  // database. A failed ASSERT returns from this helper only; the calling test goes on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n"
                                                                      << sql;
  // The error text is allocated by SQLite and must go back through its own free, which accepts
  // null when there was no error.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Looks beside the store's file for names that begin with, for example, "prefs.sqlite.damaged-".
// Files such as a log moved along with the copy match too, so this tells whether something was
// kept, not how many copies there are.
bool HasDamagedCopy(const fs::path& file) {
  for (auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
      return true;
  return false;
}

class PrefsHardeningTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir_.path() / "prefs.sqlite"; }
  // A store as the game leaves it, with 150 coins.
  void Saved() {
    // The store is closed when this function returns, so the SQL run afterwards does not compete
    // with it for the file.
    auto store = PrefsStore::Open(File());
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("food_coins_earned", 150);
  }
  kctest::TempDir dir_{"prefs-hard"};
};

TEST_F(PrefsHardeningTest, NonFiniteFloatsAreRefusedAndAStoredOneReadsAsItsDefaultWithAWarning) {
  {
    auto store = PrefsStore::Open(File());
    // Capturing starts after Open, so the count of 3 below covers just the three refused writes
    // and the reads between them.
    kctest::LogLines log;
    for (float bad :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
      EXPECT_FALSE(store->SetFloat("gamecompleted", bad)) << bad;
      EXPECT_EQ(store->GetFloat("gamecompleted", 0.5f), 0.5f) << bad;
    }
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 3u);
    // A finite value has to be stored first: the UPDATE below changes an existing row and would
    // match nothing without it.
    ASSERT_TRUE(store->SetFloat("gamecompleted", 0.25f));
  }
  // Written by an older game or another program: 9e999 is how SQL spells an infinity.
  Sql(File(), "UPDATE prefs SET float_value = 9e999 WHERE key = 'gamecompleted'");
  kctest::LogLines log;
  auto store = PrefsStore::Open(File());
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetFloat("gamecompleted", 0.5f), 0.5f);
  EXPECT_THAT(log.At(LogLevel::Warning),
              ::testing::ElementsAre(HasSubstr("the float under 'gamecompleted' is inf")));
  // The row was set to infinity, so the whole-store export is asked as well as the single read. It
  // comes after the warnings were compared, so nothing it logs can disturb that list.
  EXPECT_NO_THROW(store->ToJson().dump());
}

TEST_F(PrefsHardeningTest, SchemaObjectsTheGameDidNotMakeAreRefusedAndTheFileKeptAside) {
  // The sql field is the change made to a saved store, says is a part of the message expected for
  // it, and what labels a failure.
  struct Case {
    const char* what;
    const char* sql;
    const char* says;
  };
  // The last case keeps the table's name and its columns and differs in the definition alone, so
  // looking for a table called prefs would not be enough to notice it.
  const Case cases[] = {
      {"a trigger that deletes rows on a coin write",
       "CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END",
       "it holds a trigger \"wipe\" that the game did not make"},
      {"a view", "CREATE VIEW coins AS SELECT int_value FROM prefs", "it holds a view \"coins\""},
      {"an index", "CREATE INDEX by_int ON prefs (int_value)", "it holds a index \"by_int\""},
      {"another table", "CREATE TABLE notes (x)", "it holds a table \"notes\""},
      {"the table made again without STRICT",
       "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
       "float_value REAL, string_value TEXT) WITHOUT ROWID; INSERT INTO prefs (key, int_value) "
       "VALUES ('food_coins_earned', 150)",
       "table prefs is not the one the game makes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from an empty folder; otherwise the damaged copy from the round before
    // would satisfy HasDamagedCopy.
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    Saved();
    Sql(File(), c.sql);
    std::string message;
    auto store = PrefsStore::Open(File(), &message);
    EXPECT_THAT(message, HasSubstr(c.says));
    EXPECT_THAT(message, HasSubstr("moved it aside"));
    EXPECT_TRUE(HasDamagedCopy(File()));
    // The fresh store the game goes on with works, and the trigger ran on nothing.
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->SetInt("food_coins_earned", 10));
  }
}

TEST_F(PrefsHardeningTest, AWriteThatMeetsAnotherConnectionsLockWaitsInsteadOfBeingLost) {
  Saved();
  auto store = PrefsStore::Open(File());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(File().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
  // and the store would meet no lock.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Held past the store's busy timeout of 2 s, as the write that was lost met it.
  std::thread release([other] {
    // A single wait of 2000 ms ends about 1000 ms before the lock is released, so the write
    // succeeds only if the store keeps trying after its timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  kctest::LogLines log;
  EXPECT_TRUE(store->SetInt("food_coins_earned", 300));
  // The thread may still be inside its COMMIT when SetInt returns, so it is joined before the
  // connection it uses is closed.
  release.join();
  sqlite3_close(other);
  EXPECT_THAT(log.At(LogLevel::Warning), ::testing::ElementsAre(HasSubstr("waits for it")));
  // The store is closed first so that the 300 is read from the file by a new store, not from
  // values the old one holds.
  store.reset();
  EXPECT_EQ(PrefsStore::Open(File())->GetInt("food_coins_earned"), 300);
}

// A file or folder that cannot be written: as root every file can be, so the store is opened by
// a child that has given root up.
template <class F>
void AsPlainUser(F check) {
  // Without root the permission bits already apply, so the check runs in this process. With root
  // it runs in a forked child whose exit code is all that comes back: 0 for passed, 1 for a failed
  // check, 2 when root could not be given up.
  if (::geteuid() != 0) {
    check();
    return;
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit on both paths, so it never returns into the test runner and
  // runs no destructors or exit handlers that belong to the parent.
  if (pid == 0) {
    // The group goes first: once the user id has changed, the process no longer has the right to
    // change its group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    check();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WIFEXITED is asked first because a child ended by a signal has no exit status to read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the check failed in the child (see above)";
}

TEST_F(PrefsHardeningTest, AStoreThatCannotBeWrittenIsReadSoTheSavedProgressStays) {
  struct Case {
    const char* what;
    fs::perms folder, file;
    const char* says;
  };
  // In octal, the first case is a 0444 file in a 0777 folder and the second a 0666 file in a 0555
  // folder. The second file is writable itself, but SQLite cannot create its journal or log beside
  // it. The execute bits stay on so that the file can still be reached.
  const Case cases[] = {
      {"a read-only save file", fs::perms::all,
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       "the save file is read-only"},
      {"a folder that cannot be written",
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
       "the data folder cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries can only be removed from a folder that is writable, so this comes before remove_all.
    fs::permissions(dir_.path(), fs::perms::all);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    {
      auto store = PrefsStore::Open(File());
      store->SetInt("food_coins_earned", 150);
      store->SetInt("food_van1_purchased", 1);
      store->SetString("npa", "0");
    }
    // Read after the block above has closed the store, so that nothing the store writes on closing
    // shows up as a difference later.
    const std::string before = kctest::ReadBytes(File());
    fs::permissions(File(), c.file);
    fs::permissions(dir_.path(), c.folder);
    // The 200 set in here lives in the store's memory. The parent then compares the bytes on disk
    // with those taken before, which still hold 150.
    AsPlainUser([&] {
      std::string message;
      auto store = PrefsStore::Open(File(), &message);
      EXPECT_TRUE(store->IsReadOnly()) << message;
      EXPECT_EQ(store->GetInt("food_coins_earned"), 150);
      EXPECT_EQ(store->GetInt("food_van1_purchased"), 1);
      EXPECT_EQ(store->GetString("npa", "none"), "0");
      EXPECT_EQ(store->saveProblem(), c.says) << message;
      EXPECT_THAT(message, HasSubstr("progress from now on will not be saved"));
      // Play goes on with the values in memory.
      EXPECT_TRUE(store->SetInt("food_coins_earned", 200));
      EXPECT_EQ(store->GetInt("food_coins_earned"), 200);
    });
    // Done here as well as at the top of the loop, since after the last round no further one would
    // give the permission back.
    fs::permissions(dir_.path(), fs::perms::all);
    EXPECT_EQ(kctest::ReadBytes(File()), before) << "the file on disk stays as it was";
    EXPECT_FALSE(HasDamagedCopy(File()));
  }
}

TEST(PrefsProblemWordsTest, EachCauseIsToldInWords) {
  kctest::TempDir dir{"prefs-hard"};
  fs::create_directories(dir.path() / "folder" / "prefs.sqlite");
  std::ofstream(dir.path() / "plain") << "x";
  // SQLITE_CANTOPEN appears twice with different words expected, so the answer must depend on what
  // stands at the path as well as on the code. For the full and busy cases nothing exists at the
  // path. Rows are matched to says by index.
  const std::pair<fs::path, int> cases[] = {
      {dir.path() / "prefs.sqlite", SQLITE_FULL},
      {dir.path() / "folder" / "prefs.sqlite", SQLITE_CANTOPEN},
      {dir.path() / "plain" / "prefs.sqlite", SQLITE_CANTOPEN},
      {dir.path() / "prefs.sqlite", SQLITE_BUSY},
  };
  const char* says[] = {"the disk is full", "a folder stands where the save file should be",
                        "a file stands where the data folder should be",
                        "another program holds the save file"};
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sqlite::ProblemInWords(cases[i].first, cases[i].second), says[i]);
}

}  // namespace
}  // namespace engine
